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
  // opaquely across the band (a window's panel over the board) is left out of that band. With
  // `top` and `bottom`, only
  // the bands from row `top` to row `bottom` (widened so that no band edge passes where Replay
  // would draw otherwise; see DrawnRows).
  // With `left` and `right` too, only those columns of the bands.
  void ReplayInBands(Canvas& target, int rows) const { ReplayInBands(target, rows, 0, height_); }
  void ReplayInBands(Canvas& target, int rows, int top, int bottom, int left = 0, int right = 1 << 30) const;
  // The rows [top, bottom) whose pixels may differ from the previous frame's (a target that still
  // holds the previous frame needs only these drawn again), widened where a band edge may not
  // pass. False when the whole target may differ: the calls are not the previous
  // frame's one for one, a clip differs, or the frame's size or `extra` does.
  // `left` and `right` bound the columns the changed calls reach (all of them where a call that a
  // band's clip may not cut reaches the rows).
  bool ChangedRows(int& top, int& bottom, int& left, int& right) const;
  // Bands of this many rows (of 720 pixels, 180 KB) stay in a core's cache.
  static constexpr int kCachedRows = 64;
  // Whether a call paints every pixel of the target opaquely, so clearing it first is pointless.
  bool coversTarget() const;

  void DrawTriangles(const Bitmap* bitmap, const Vertex* vertices, int vertexCount, const int* indices,
                     int indexCount) override;
  void PushClip(const Rect& pixels) override;
  void PopClip() override;
  // The calls of `drawing` join this frame as they are, and its signature joins this one's (and
  // its calls are compared one for one with the previous frame's, as this frame's own are); the
  // frame holds the drawing (and the bitmaps it holds) until the next one begins, and it must not
  // change meanwhile.
  void DrawRecorded(const std::shared_ptr<const RecordedFrame>& drawing) override;
  // Draws every recorded call onto `target`, in order.
  void ReplayAll(Canvas& target) const;
  int width() const override { return width_; }
  int height() const override { return height_; }

 private:
  void Mix(const void* data, size_t size);

  enum class Kind : uint8_t { Triangles, PushClip, PopClip, Drawing };
  struct Call {
    Kind kind;
    const Bitmap* bitmap;
    uint32_t firstVertex, vertexCount, firstIndex, indexCount;  // of a drawing, firstVertex: its index
    Rect clip;  // of a clip; of triangles, the rows they reach: clip.y to clip.y + clip.h
  };
  // Rows [top, bottom) within the target, widened so that no band edge passes through a call
  // that is not a pixel copy (uncut_ holds those calls' rows).
  // Columns [left, right) become the whole width where such a call reaches the rows.
  void Widen(int& top, int& bottom, int& left, int& right) const;
  // Whether a clip may change how the call is drawn (see ReplayInBands).
  bool Uncut(const Call& c) const;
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
  // Adds the rows that no band edge may pass through (see ReplayInBands) to uncut.
  void FindUncut(std::vector<std::pair<int, int>>& uncut) const;

  // A hash of one call, and the rows it reaches, to tell it apart from the previous frame's.
  struct Seen {
    uint64_t hash;
    float top, bottom, left, right;
    bool clip;
  };

  int width_, height_;
  std::vector<Call> calls_;
  std::vector<Seen> seen_, previousSeen_;
  uint64_t frameKey_ = 0, previousKey_ = 0;  // the size and `extra` of this frame and the previous one
  std::vector<Vertex> vertices_;
  std::vector<int> indices_;
  std::vector<std::shared_ptr<const Bitmap>> held_;
  std::vector<std::shared_ptr<const RecordedFrame>> heldDrawings_;
  mutable std::vector<std::pair<int, int>> uncut_;  // rows no band edge may pass through
  struct Cover {
    size_t call;
    int left, right;  // the columns it paints opaquely across the band
  };
  mutable std::vector<Cover> covers_;
  uint64_t hash_ = 0, previous_ = 0;
};

}  // namespace toolkit
