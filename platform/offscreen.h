#pragma once

#include <string>

#include "toolkit/recorded_frame.h"
#include "toolkit/ui_root.h"

// Draws the UI into a surface without any display and writes it as PNG: the driver's screenshots
// and the tests that look at pixels.
class Offscreen {
 public:
  // Drawn in bands of `bandRows` rows, which a core's cache holds while every layer of the frame
  // lands on them; 0 draws the whole surface at once.
  Offscreen(int width, int height, int bandRows = toolkit::RecordedFrame::kCachedRows);
  ~Offscreen();
  Offscreen(const Offscreen&) = delete;
  Offscreen& operator=(const Offscreen&) = delete;

  // Clears to the background and draws the root at `pixelScale`.
  void Render(toolkit::UiRoot& root, float pixelScale);
  // As the desktop window draws: a frame the same as the one the surface shows is recorded but not
  // drawn again, and one that differs only in some calls is drawn again only in the rows and
  // columns they reach. Off by default: every Render draws the whole frame.
  void SkipUnchangedFrames(bool on);
  bool SavePng(const std::string& file, std::string& error);
  toolkit::Color Pixel(int x, int y) const;
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  struct Impl;
  Impl* impl_;
  int width_, height_, bandRows_;
};
