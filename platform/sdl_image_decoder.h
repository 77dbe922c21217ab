#pragma once

#include "toolkit/canvas.h"

// Decodes PNG and SVG files with SDL_image; SVG files are rasterised at the size asked for.
// Needs no window: the headless game decodes images for its screenshots too.
class SdlImageDecoder final : public toolkit::ImageDecoder {
 public:
  SdlImageDecoder();
  ~SdlImageDecoder() override;
  toolkit::BitmapPtr Decode(const char* path, int pixelWidth, int pixelHeight, std::string* error) override;
  bool NaturalSize(const char* path, int& width, int& height) override;
};
