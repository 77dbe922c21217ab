#include "platform/sdl_canvas.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// A vertex while it is cut: every attribute as a float, so that a cut interpolates them all.
struct Corner {
  std::array<float, 8> a;  // x, y, r, g, b, a, u, v
};

Corner CornerOf(const SDL_Vertex& v) {
  return {{v.position.x, v.position.y, static_cast<float>(v.color.r), static_cast<float>(v.color.g),
           static_cast<float>(v.color.b), static_cast<float>(v.color.a), v.tex_coord.x, v.tex_coord.y}};
}

SDL_Vertex VertexOf(const Corner& c) {
  const auto channel = [](float f) { return static_cast<Uint8>(std::clamp(std::lround(f), 0L, 255L)); };
  return {{c.a[0], c.a[1]},
          {channel(c.a[2]), channel(c.a[3]), channel(c.a[4]), channel(c.a[5])},
          {c.a[6], c.a[7]}};
}

// Cuts the convex polygon `poly` to the side of one edge of the target where `distance` is not
// negative; what lies across is replaced by the points where the polygon's edges meet the border.
template <class Distance>
void CutAt(std::vector<Corner>& poly, std::vector<Corner>& out, Distance distance) {
  out.clear();
  for (size_t i = 0; i < poly.size(); ++i) {
    const Corner& p = poly[i];
    const Corner& q = poly[(i + 1) % poly.size()];
    const float dp = distance(p), dq = distance(q);
    if (dp >= 0) out.push_back(p);
    if ((dp >= 0) != (dq >= 0)) {
      const float t = dp / (dp - dq);
      Corner cut;
      for (size_t k = 0; k < cut.a.size(); ++k) cut.a[k] = p.a[k] + (q.a[k] - p.a[k]) * t;
      out.push_back(cut);
    }
  }
  poly.swap(out);
}

// The triangles cut to the target of `width` x `height` pixels, as a fan of each triangle's
// remains. Attributes vary linearly over a triangle on screen, so what is drawn stays the same.
void CutToTarget(const SDL_Vertex* vertices, const int* indices, int indexCount, float width, float height,
                 std::vector<SDL_Vertex>& outVertices, std::vector<int>& outIndices) {
  outVertices.clear();
  outIndices.clear();
  std::vector<Corner> poly, scratch;
  for (int t = 0; t + 2 < indexCount; t += 3) {
    poly.clear();
    bool finite = true;
    for (int k = 0; k < 3; ++k) {
      const SDL_Vertex& v = vertices[indices[t + k]];
      finite = finite && std::isfinite(v.position.x) && std::isfinite(v.position.y);
      poly.push_back(CornerOf(v));
    }
    if (!finite) continue;  // nothing sensible to draw
    CutAt(poly, scratch, [](const Corner& c) { return c.a[0]; });
    CutAt(poly, scratch, [width](const Corner& c) { return width - c.a[0]; });
    CutAt(poly, scratch, [](const Corner& c) { return c.a[1]; });
    CutAt(poly, scratch, [height](const Corner& c) { return height - c.a[1]; });
    if (poly.size() < 3) continue;
    const int first = static_cast<int>(outVertices.size());
    for (const Corner& c : poly) outVertices.push_back(VertexOf(c));
    for (int k = 1; k + 1 < static_cast<int>(poly.size()); ++k)
      outIndices.insert(outIndices.end(), {first, first + k, first + k + 1});
  }
}

}  // namespace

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
  // The software renderer sets aside memory for the whole bounding box of a textured triangle, and
  // its fixed-point edges overflow far off the target: triangles reaching further than one target
  // size beyond an edge are cut to the target first. Anything nearer is drawn as it is.
  const float w = static_cast<float>(width()), h = static_cast<float>(height());
  bool near = true;
  for (int i = 0; i < vertexCount && near; ++i)
    near = out[i].position.x >= -w && out[i].position.x <= 2 * w && out[i].position.y >= -h &&
           out[i].position.y <= 2 * h;
  if (near) {
    SDL_RenderGeometry(renderer_, texture, out, vertexCount, indices, indexCount);
    return;
  }
  thread_local std::vector<SDL_Vertex> cutVertices;
  thread_local std::vector<int> cutIndices;
  CutToTarget(out, indices, indexCount, w, h, cutVertices, cutIndices);
  if (cutIndices.empty()) return;
  SDL_RenderGeometry(renderer_, texture, cutVertices.data(), static_cast<int>(cutVertices.size()),
                     cutIndices.data(), static_cast<int>(cutIndices.size()));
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
