#pragma once

#include "toolkit/bitmap.h"
#include "toolkit/ui_object.h"

namespace toolkit {

// A bright band that sweeps across an image now and then, the shine of a button: the band runs at
// `angle` degrees (0 along x, 90 along y, y downwards), is `width` of the sweep wide, crosses the
// image in `loopTime` seconds and rests `interval` seconds before the next crossing. Only the
// image's own pixels shine: the band is masked by the image's alpha.
struct Flash {
  float angle = 135;
  float width = 0.05f;
  float loopTime = 3.3f;
  float interval = 3;
  Color flashColor{255, 255, 255, 255};  // outside the band the image keeps its own colours
};

// Where the band's centre stands at `clock` seconds: its share of the crossing from 0 to 1, or
// a negative number while it rests.
float FlashPhase(const Flash& flash, float clock);

// The band over `r` (local design units) under `world`, at `clock`, masked by `mask` (a white copy
// of the image's bitmap, see WhiteCopy).
void DrawFlash(DrawContext& ctx, const Matrix& world, const Bitmap& mask, Rect r, const Flash& flash,
               float clock, float alpha);

// A copy of a bitmap in white with its alpha: the mask of a flash.
BitmapPtr WhiteCopy(const Bitmap& source);

}  // namespace toolkit
