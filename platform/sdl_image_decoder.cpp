#include "platform/sdl_image_decoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets.h"
#include "engine/decimal_text.h"
#include "engine/threads.h"
#include "platform/svg_root.h"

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

SDL_Surface* LoadSvg(const std::string& text, int width, int height) {
  SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
  if (!rw) return nullptr;
  SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, width, height);
  SDL_RWclose(rw);
  return surface;
}

// The view box of a document whose root element is plain, with its size (if given) the view
// box's: such a document can be cut into strips of rows by narrowing the view box.
struct PlainSvg {
  float x = 0, y = 0, w = 0, h = 0;
  size_t body = 0;
};

std::optional<PlainSvg> PlainSvgOf(const std::string& text) {
  const std::optional<SvgRoot> root = ReadSvgRoot(text, nullptr);
  if (!root || !root->plain) return std::nullopt;
  PlainSvg svg;
  svg.body = root->body;
  if (const auto& box = root->box) {
    svg.x = (*box)[0], svg.y = (*box)[1], svg.w = (*box)[2], svg.h = (*box)[3];
    if ((root->width && std::fabs(*root->width - svg.w) > 1e-3f) ||
        (root->height && std::fabs(*root->height - svg.h) > 1e-3f))
      return std::nullopt;
  } else if (root->width && root->height) {
    svg.w = *root->width, svg.h = *root->height;
  } else {
    return std::nullopt;
  }
  if (!(svg.w > 0 && svg.h > 0)) return std::nullopt;
  return svg;
}

// A large SVG rasterised in strips of rows, one thread each: the document again with its view
// box narrowed to a strip's rows (the rasteriser's time grows with the area it covers). The strips
// are always the same four, so every machine draws the same pixels; they match the whole
// document's within a few levels of a channel along the strips' edges. Null when the document or the size
// does not allow it (the whole document is then rasterised at once).
toolkit::BitmapPtr RasteriseInStrips(const std::string& text, int width, int height) {
  constexpr int kStrips = 4;
  constexpr long kLeastArea = 512 * 512;
  if (static_cast<long>(width) * height < kLeastArea || height < kStrips * 8) return nullptr;
  const std::optional<PlainSvg> svg = PlainSvgOf(text);
  if (!svg) return nullptr;
  // Only at the document's own shape: the rasteriser scales it evenly by the smaller factor.
  const float sx = static_cast<float>(width) / svg->w, sy = static_cast<float>(height) / svg->h;
  const float scale = std::min(sx, sy);
  if (std::fabs(sx - sy) > 0.01f * scale) return nullptr;
  auto bitmap = std::make_shared<toolkit::Bitmap>(width, height);
  const std::string body = text.substr(svg->body);
  uint8_t* const out = bitmap->pixels().data();  // each strip writes its own rows
  std::array<bool, kStrips> done{};
  auto strip = [&](int k) {
    const int y0 = height * k / kStrips, y1 = height * (k + 1) / kStrips;
    const float top = svg->y + static_cast<float>(y0) / scale, rows = static_cast<float>(y1 - y0) / scale;
    const std::string doc = PlainSvgTag({svg->x, top, svg->w, rows}) + body;
    SDL_Surface* surface = LoadSvg(doc, width, y1 - y0);
    SDL_Surface* rgba = surface ? SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (surface) SDL_FreeSurface(surface);
    if (!rgba) return;
    if (rgba->w >= width && rgba->h >= y1 - y0) {
      SDL_LockSurface(rgba);
      for (int y = y0; y < y1; ++y)
        std::memcpy(out + static_cast<size_t>(y) * static_cast<size_t>(width) * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y - y0) * rgba->pitch,
                    static_cast<size_t>(width) * 4);
      SDL_UnlockSurface(rgba);
      done[static_cast<size_t>(k)] = true;
    }
    SDL_FreeSurface(rgba);
  };
  std::vector<std::thread> helpers;
  for (int k = 1; k < kStrips; ++k) {
    if (engine::kThreadsAvailable)
      helpers.emplace_back(strip, k);
    else
      strip(k);  // a build without threads draws every strip here, in the same order
  }
  strip(0);
  for (std::thread& t : helpers) t.join();
  for (bool d : done)
    if (!d) return nullptr;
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
    const std::optional<std::string> text = engine::ReadFile(path);
    if (text) {
      if (toolkit::BitmapPtr strips = RasteriseInStrips(*text, pixelWidth, pixelHeight)) return strips;
      surface = LoadSvg(*text, pixelWidth, pixelHeight);
    } else {
      SDL_SetError("cannot read %s", path);
    }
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
    const std::optional<std::string> text = engine::ReadFile(path);
    const std::optional<SvgRoot> root = text ? ReadSvgRoot(*text, nullptr) : std::nullopt;
    return root && SvgNaturalSize(*root, width, height);
  }
  SDL_Surface* surface = IMG_Load(path);
  if (!surface) return false;
  width = surface->w;
  height = surface->h;
  SDL_FreeSurface(surface);
  return true;
}
