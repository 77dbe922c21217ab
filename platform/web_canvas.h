#pragma once

struct SDL_Surface;

// Shows a frame drawn by our own canvas (RGBA32, opaque, rows without padding) on the page's
// canvas in one copy: the browser's image takes the pixels straight from the module's memory, where
// SDL's window surface would blend them onto a surface of its own and then set every pixel's alpha
// in script. False when the surface has another form or the canvas has no 2D context (it was
// given to WebGL); the caller then shows it through SDL's window surface.
bool ShowOnPageCanvas(const SDL_Surface& frame);
