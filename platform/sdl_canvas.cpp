#include "platform/sdl_canvas.h"

#include <SDL.h>

#include <algorithm>

SdlCanvas::SdlCanvas(SDL_Renderer* renderer) : renderer_(renderer) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SdlCanvas::~SdlCanvas() {
  for (auto& [id, c] : textures_) SDL_DestroyTexture(c.texture);
}

SDL_Texture* SdlCanvas::TextureOf(const toolkit::Bitmap& bitmap) {
  if (auto it = textures_.find(bitmap.id()); it != textures_.end()) {
    it->second.lastUsed = frame_;
    return it->second.texture;
  }
  SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                     bitmap.width(), bitmap.height());
  if (!t) return nullptr;
  SDL_UpdateTexture(t, nullptr, bitmap.pixels().data(), bitmap.width() * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  textures_[bitmap.id()] = {t, frame_};
  return t;
}

void SdlCanvas::DrawTriangles(const toolkit::Bitmap* bitmap, const toolkit::Vertex* vertices, int vertexCount,
                              const int* indices, int indexCount) {
  SDL_Texture* texture = nullptr;
  if (bitmap) {
    if (bitmap->width() == 0 || bitmap->height() == 0) return;
    texture = TextureOf(*bitmap);
    if (!texture) return;
  }
  scratch_.resize(sizeof(SDL_Vertex) * static_cast<size_t>(vertexCount));
  auto* out = reinterpret_cast<SDL_Vertex*>(scratch_.data());
  for (int i = 0; i < vertexCount; ++i) {
    const toolkit::Vertex& v = vertices[i];
    out[i].position = {v.pos.x, v.pos.y};
    out[i].color = {v.color.r, v.color.g, v.color.b, v.color.a};
    out[i].tex_coord = {v.uv.x, v.uv.y};
  }
  SDL_RenderGeometry(renderer_, texture, out, vertexCount, indices, indexCount);
}

void SdlCanvas::ApplyClip() {
  if (clips_.empty()) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  const toolkit::Rect& r = clips_.back();
  const SDL_Rect rect{static_cast<int>(r.x), static_cast<int>(r.y),
                      std::max(0, static_cast<int>(r.w + 0.999f)),
                      std::max(0, static_cast<int>(r.h + 0.999f))};
  SDL_RenderSetClipRect(renderer_, &rect);
}

void SdlCanvas::PushClip(const toolkit::Rect& r) {
  toolkit::Rect clip = r;
  if (!clips_.empty()) {
    const toolkit::Rect& o = clips_.back();
    const float x0 = std::max(o.x, r.x), y0 = std::max(o.y, r.y);
    const float x1 = std::min(o.x + o.w, r.x + r.w), y1 = std::min(o.y + o.h, r.y + r.h);
    clip = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  }
  clips_.push_back(clip);
  ApplyClip();
}

void SdlCanvas::PopClip() {
  if (!clips_.empty()) clips_.pop_back();
  ApplyClip();
}

int SdlCanvas::width() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return w;
}

int SdlCanvas::height() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return h;
}

void SdlCanvas::EndFrame() {
  ++frame_;
  if (frame_ % 120 != 0) return;
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (frame_ - it->second.lastUsed > 600) {
      SDL_DestroyTexture(it->second.texture);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}
