#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "toolkit/canvas.h"

namespace toolkit {

// A frame's drawing kept instead of drawn: what the tree draws is recorded, told apart from the
// previous frame's by a signature of every call (bitmaps by id, corners, colours, clips), and
// drawn onto the real canvas only when it differs. A screen where nothing moves is not drawn
// again. The frame holds on to the shared bitmaps it recorded until the next one begins (a cache
// may let one go while the frame is drawn); others must outlive it.
class RecordedFrame final : public Canvas {
 public:
  RecordedFrame(int width, int height) : width_(width), height_(height) {}

  // Starts a new frame of `width` x `height` pixels; `extra` (anything else that changes the
  // picture, such as an overlay) joins the signature.
  void Begin(int width, int height, uint64_t extra);
  // The frame's signature, and whether it differs from the one before it.
  uint64_t signature() const { return hash_; }
  bool changed() const { return hash_ != previous_; }
  // Draws the recorded frame onto `target`, from the last call that paints the whole target
  // opaquely outside any clip: what lies under it would not show.
  void Replay(Canvas& target) const;
  // The same, band by band of `rows` pixel rows from the top, each band drawn whole before the
  // next: on a target in memory, the pixels of a band stay in the processor's cache while every
  // layer lands on them. Each band starts at the last call that paints the band whole; each pixel
  // gets the calls that show in it in the same order as in Replay; a call that a later one covers
  // opaquely across the band (a window's panel over the board) is left out of that band.
  void ReplayInBands(Canvas& target, int rows) const;
  // Bands of this many rows (of 720 pixels, 180 KB) stay in a core's cache.
  static constexpr int kCachedRows = 64;
  // Whether a call paints every pixel of the target opaquely, so clearing it first is pointless.
  bool coversTarget() const;

  void DrawTriangles(const Bitmap* bitmap, const Vertex* vertices, int vertexCount, const int* indices,
                     int indexCount) override;
  void PushClip(const Rect& pixels) override;
  void PopClip() override;
  int width() const override { return width_; }
  int height() const override { return height_; }

 private:
  void Mix(const void* data, size_t size);

  enum class Kind : uint8_t { Triangles, PushClip, PopClip };
  struct Call {
    Kind kind;
    const Bitmap* bitmap;
    uint32_t firstVertex, vertexCount, firstIndex, indexCount;
    Rect clip;  // of a clip; of triangles, the rows they reach: clip.y to clip.y + clip.h
  };
  // Whether the call paints every pixel of target rows [top, bottom) opaquely.
  bool Paints(const Call& c, int top, int bottom) const;
  // The last call outside any clip that paints rows [top, bottom) whole (0 when none does).
  size_t FirstShown(int top, int bottom) const;
  // The target columns [first, second) that call `c` paints opaquely in every row of
  // [top, bottom); an empty range when it paints no such columns for sure.
  std::pair<int, int> OpaqueColumns(const Call& c, int top, int bottom) const;
  // Replays the calls from `first` on, leaving out triangles that reach no row in [top, bottom)
  // and, with `cull`, those that a later call outside any clip covers opaquely in those rows.
  void ReplayCalls(Canvas& target, size_t first, float top, float bottom, bool cull = false) const;

  int width_, height_;
  std::vector<Call> calls_;
  std::vector<Vertex> vertices_;
  std::vector<int> indices_;
  std::vector<std::shared_ptr<const Bitmap>> held_;
  mutable std::vector<std::pair<int, int>> uncut_;  // rows no band edge may pass through
  struct Cover {
    size_t call;
    int left, right;  // the columns it paints opaquely across the band
  };
  mutable std::vector<Cover> covers_;
  uint64_t hash_ = 0, previous_ = 0;
};

}  // namespace toolkit
