#pragma once

#include <cstdint>

#include "toolkit/canvas.h"

// Pixels in memory (RGBA, 4 bytes a pixel) and the part of them a draw may touch: columns
// [left, right) of rows [top, bottom).
struct PixelTarget {
  uint8_t* pixels;
  int pitch;  // bytes from one row to the next
  int width, height;
  int left, top, right, bottom;
};

// Lays textured triangles onto `target` by the game's own drawing, pixel for pixel as SDL's
// software renderer lays each triangle that it does not take for a rectangle: corners cut to
// whole pixels, a pixel drawn when its centre is inside (edges shared by two triangles go to one
// of them), the texel nearest the interpolated coordinate, tinted by the corners' colours and
// blended with the renderer's rounding. The clip only bounds what is drawn; it changes no pixel.
//
// False, with nothing drawn, where the renderer would draw otherwise: a pair of triangles it
// takes for a rectangle (any triangle with a horizontal and a vertical edge), texture coordinates
// outside the bitmap, or corners so far off the target that its arithmetic would overflow.
//
// Each texel is tinted first and then laid over its pixel by `lay`, a row of `n` pixels at a
// time: the renderer's blend, a pixel's channels weighed by its alpha and the target's by the rest,
// each out of 255 and rounded down.
using LayRow = void (*)(const uint8_t* from, uint8_t* to, int n);
bool DrawOwnTriangles(const PixelTarget& target, const toolkit::Bitmap& bitmap,
                      const toolkit::Vertex* vertices, int vertexCount, const int* indices, int indexCount,
                      LayRow lay);
