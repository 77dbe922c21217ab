#include "platform/web_canvas.h"

#include <SDL.h>
#include <emscripten.h>

bool ShowOnPageCanvas(const SDL_Surface& frame) {
  if (frame.format->format != SDL_PIXELFORMAT_RGBA32 || frame.pitch != frame.w * 4 || frame.w <= 0 ||
      frame.h <= 0)
    return false;
  // The image is a view of the module's memory, made again when the memory grows (its buffer is
  // then another) or the frame moves; putImageData copies it onto the canvas.
  // clang-format off
  return EM_ASM_INT({
    const canvas = Module.canvas;
    let shown = Module.pelmoraShown;
    if (!shown || shown.canvas !== canvas) {
      const context = canvas.getContext("2d");
      if (!context) return 0;
      shown = Module.pelmoraShown = ({canvas: canvas, context: context, image: null});
    }
    const image = shown.image;
    if (!image || image.data.buffer !== HEAPU8.buffer || image.data.byteOffset !== $0 ||
        image.width !== $1 || image.height !== $2)
      shown.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, $0, $1 * $2 * 4), $1, $2);
    shown.context.putImageData(shown.image, 0, 0);
    return 1;
  }, frame.pixels, frame.w, frame.h) != 0;
  // clang-format on
}
