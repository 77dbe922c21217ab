#include "platform/offscreen.h"

#include <SDL.h>
#include <SDL_image.h>

#include <memory>

#include "platform/sdl_canvas.h"

struct Offscreen::Impl {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<SdlCanvas> canvas;
};

Offscreen::Offscreen(int width, int height) : impl_(new Impl), width_(width), height_(height) {
  impl_->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (impl_->surface) impl_->renderer = SDL_CreateSoftwareRenderer(impl_->surface);
  if (impl_->renderer) impl_->canvas = std::make_unique<SdlCanvas>(impl_->renderer);
}

Offscreen::~Offscreen() {
  impl_->canvas.reset();
  if (impl_->renderer) SDL_DestroyRenderer(impl_->renderer);
  if (impl_->surface) SDL_FreeSurface(impl_->surface);
  delete impl_;
}

void Offscreen::Render(toolkit::UiRoot& root, float pixelScale) {
  if (!impl_->renderer) return;
  SDL_SetRenderDrawColor(impl_->renderer, 0, 0, 0, 255);
  SDL_RenderClear(impl_->renderer);
  root.Render(*impl_->canvas, pixelScale, {0, 0});
  SDL_RenderFlush(impl_->renderer);
}

bool Offscreen::SavePng(const std::string& file, std::string& error) {
  if (!impl_->surface) {
    error = "no surface";
    return false;
  }
  if (IMG_SavePNG(impl_->surface, file.c_str()) != 0) {
    error = IMG_GetError();
    return false;
  }
  return true;
}

toolkit::Color Offscreen::Pixel(int x, int y) const {
  if (!impl_->surface || x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  const auto* p = static_cast<const uint8_t*>(impl_->surface->pixels) + y * impl_->surface->pitch + x * 4;
  return {p[0], p[1], p[2], p[3]};
}
