#include "platform/sdl_image_decoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <string>

#include "engine/assets.h"

namespace {

bool IsSvg(const char* path) {
  const size_t n = std::strlen(path);
  return n > 4 && (std::strcmp(path + n - 4, ".svg") == 0 || std::strcmp(path + n - 4, ".SVG") == 0);
}

toolkit::BitmapPtr ToBitmap(SDL_Surface* surface) {
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  if (!rgba) return nullptr;
  auto bitmap = std::make_shared<toolkit::Bitmap>(rgba->w, rgba->h);
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(
        bitmap->pixels().data() + static_cast<size_t>(y) * static_cast<size_t>(rgba->w) * 4,
        static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch),
        static_cast<size_t>(rgba->w) * 4);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return bitmap;
}

}  // namespace

SdlImageDecoder::SdlImageDecoder() {
  IMG_Init(IMG_INIT_PNG);
}

SdlImageDecoder::~SdlImageDecoder() {
  IMG_Quit();
}

toolkit::BitmapPtr SdlImageDecoder::Decode(const char* path, int pixelWidth, int pixelHeight,
                                           std::string* error) {
  SDL_Surface* surface = nullptr;
  if (IsSvg(path)) {
    SDL_RWops* rw = SDL_RWFromFile(path, "rb");
    if (rw) surface = IMG_LoadSizedSVG_RW(rw, pixelWidth, pixelHeight);
    if (rw) SDL_RWclose(rw);
  } else {
    surface = IMG_Load(path);
  }
  if (!surface) {
    if (error) *error = IMG_GetError();
    return nullptr;
  }
  toolkit::BitmapPtr bitmap = ToBitmap(surface);
  SDL_FreeSurface(surface);
  return bitmap;
}

bool SdlImageDecoder::NaturalSize(const char* path, int& width, int& height) {
  if (IsSvg(path)) {
    // The root element's width and height (or its view box) give the size without rasterising.
    auto text = engine::ReadFile(path);
    if (!text) return false;
    const std::string head = text->substr(0, std::min<size_t>(text->size(), 4096));
    static const std::regex svgTag(R"(<svg[^>]*>)");
    std::smatch tag;
    if (!std::regex_search(head, tag, svgTag)) return false;
    const std::string t = tag.str();
    static const std::regex w(R"re(\swidth\s*=\s*"([0-9.]+)(px)?")re"),
        h(R"re(\sheight\s*=\s*"([0-9.]+)(px)?")re");
    static const std::regex box(
        R"re(viewBox\s*=\s*"\s*[-0-9.]+[\s,]+[-0-9.]+[\s,]+([0-9.]+)[\s,]+([0-9.]+)\s*")re");
    std::smatch mw, mh, mb;
    if (std::regex_search(t, mw, w) && std::regex_search(t, mh, h)) {
      width = static_cast<int>(std::stof(mw[1]) + 0.5f);
      height = static_cast<int>(std::stof(mh[1]) + 0.5f);
      return width > 0 && height > 0;
    }
    if (std::regex_search(t, mb, box)) {
      width = static_cast<int>(std::stof(mb[1]) + 0.5f);
      height = static_cast<int>(std::stof(mb[2]) + 0.5f);
      return width > 0 && height > 0;
    }
    return false;
  }
  SDL_Surface* surface = IMG_Load(path);
  if (!surface) return false;
  width = surface->w;
  height = surface->h;
  SDL_FreeSurface(surface);
  return true;
}
