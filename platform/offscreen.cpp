/*
 * Draws a UI tree into an SDL surface in memory and gives the result back as a PNG file or as
 * single pixels. Each render records the tree's drawing into a frame first, then replays that
 * frame through a canvas onto a software renderer bound to the surface. Saving and pixel reads
 * take the surface's memory directly, so they show the last completed render. If the surface or
 * renderer could not be created, rendering does nothing.
 */
#include "platform/offscreen.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/sdl_canvas.h"
#include "toolkit/recorded_frame.h"

namespace {

// The PNG of a surface, encoded into memory: SDL_image's file writer does not report a write that
// fails when its buffer is flushed (a full disk), so the file is written here, every step checked.
bool EncodePng(SDL_Surface* surface, std::vector<unsigned char>& png, std::string& error) {
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) {
    error = SDL_GetError();
    return false;
  }
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = &png;
  // Size and seek answer -1, for unknown and unsupported: the bytes can only be appended in order.
  rw->size = [](SDL_RWops*) -> Sint64 { return -1; };
  rw->seek = [](SDL_RWops*, Sint64, int) -> Sint64 { return -1; };
  rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  rw->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
    auto* out = static_cast<std::vector<unsigned char>*>(self->hidden.unknown.data1);
    const auto* bytes = static_cast<const unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + size * count);
    // SDL counts objects here, not bytes: size 4 and count 10 append 40 bytes and return 10.
    return count;
  };
  rw->close = [](SDL_RWops* self) -> int {
    SDL_FreeRW(self);
    return 0;
  };
  // The final 1 hands the stream over: SDL_image closes it, which runs the close callback and
  // frees it, so it isn't freed here.
  if (IMG_SavePNG_RW(surface, rw, 1) != 0) {
    error = IMG_GetError();
    return false;
  }
  return true;
}

bool WriteFile(const std::string& file, const std::vector<unsigned char>& bytes, std::string& error) {
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) {
    error = file + ": " + std::strerror(errno);
    return false;
  }
  const bool written =
      std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0;
  // Kept now because fclose may overwrite errno; the message below uses this value for a failed
  // write and the current errno for a failed close.
  const int writeErrno = errno;
  const bool closed = std::fclose(out) == 0;
  if (written && closed) return true;
  error = file + ": " + std::strerror(written ? errno : writeErrno);
  return false;
}

}  // namespace

struct Offscreen::Impl {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<SdlCanvas> canvas;
  std::unique_ptr<toolkit::RecordedFrame> frame;  // the tree's drawing, replayed onto the canvas
  bool skipUnchanged = false;
  bool drawn = false;  // the surface shows the frame recorded last
};

Offscreen::Offscreen(int width, int height, int bandRows)
    : impl_(new Impl), width_(width), height_(height), bandRows_(bandRows) {
  impl_->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (impl_->surface) impl_->renderer = SDL_CreateSoftwareRenderer(impl_->surface);
  if (impl_->renderer) impl_->canvas = std::make_unique<SdlCanvas>(impl_->renderer, impl_->surface);
  impl_->frame = std::make_unique<toolkit::RecordedFrame>(width, height);
}

Offscreen::~Offscreen() {
  // The canvas holds the renderer and surface, and the renderer draws into the surface, so they go
  // in this order.
  impl_->canvas.reset();
  if (impl_->renderer) SDL_DestroyRenderer(impl_->renderer);
  if (impl_->surface) SDL_FreeSurface(impl_->surface);
  delete impl_;
}

void Offscreen::Render(toolkit::UiRoot& root, float pixelScale) {
  if (!impl_->renderer) return;
  // Recorded first, so that nothing under a picture covering the whole surface is drawn.
  toolkit::RecordedFrame& frame = *impl_->frame;
  frame.Begin(width_, height_, 0);
  root.Render(frame, pixelScale, {0, 0});
  int top = 0, bottom = height_, left = 0, right = width_;
  if (impl_->skipUnchanged && impl_->drawn) {
    if (!frame.changed()) return;
    if (!frame.ChangedRows(top, bottom, left, right)) top = 0, bottom = height_, left = 0, right = width_;
    // An empty range leaves nothing to redraw, so the surface already shows this frame.
    if (top >= bottom || left >= right) return;
  }
  impl_->drawn = true;
  if (!frame.coversTarget()) {
    SDL_SetRenderDrawColor(impl_->renderer, 0, 0, 0, 255);
    // Bottom and right are exclusive: rows 10 to 30 give a height of 20.
    const SDL_Rect changed{left, top, right - left, bottom - top};
    SDL_SetRenderDrawBlendMode(impl_->renderer, SDL_BLENDMODE_NONE);
    SDL_RenderFillRect(impl_->renderer, &changed);
    SDL_SetRenderDrawBlendMode(impl_->renderer, SDL_BLENDMODE_BLEND);
  }
  frame.ReplayInBands(*impl_->canvas, bandRows_, top, bottom, left, right);
  // SDL may queue draw calls; flushing puts them into the surface before its memory is read.
  SDL_RenderFlush(impl_->renderer);
}

void Offscreen::SkipUnchangedFrames(bool on) {
  impl_->skipUnchanged = on;
}

bool Offscreen::SavePng(const std::string& file, std::string& error) {
  if (!impl_->surface) {
    error = "no surface";
    return false;
  }
  std::vector<unsigned char> png;
  return EncodePng(impl_->surface, png, error) && WriteFile(file, png, error);
}

toolkit::Color Offscreen::Pixel(int x, int y) const {
  if (!impl_->surface || x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  // RGBA32 is red, green, blue, alpha in byte order on any machine. With a pitch of 400, pixel (3,
  // 2) starts at byte 2 * 400 + 3 * 4 = 812.
  const auto* p = static_cast<const uint8_t*>(impl_->surface->pixels) + y * impl_->surface->pitch + x * 4;
  return {p[0], p[1], p[2], p[3]};
}
