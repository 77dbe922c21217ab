#include "toolkit/recorded_frame.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace toolkit {

void RecordedFrame::Begin(int width, int height, uint64_t extra) {
  previous_ = hash_;
  hash_ = 1469598103934665603ull;  // FNV-1a
  width_ = width;
  height_ = height;
  calls_.clear();
  held_.clear();
  vertices_.clear();
  indices_.clear();
  Mix(&width, sizeof width);
  Mix(&height, sizeof height);
  Mix(&extra, sizeof extra);
}

void RecordedFrame::Mix(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ bytes[i]) * 1099511628211ull;
}

void RecordedFrame::DrawTriangles(const Bitmap* bitmap, const Vertex* vertices, int vertexCount,
                                  const int* indices, int indexCount) {
  if (vertexCount <= 0 || indexCount <= 0) return;
  float top = vertices[0].pos.y, bottom = top;
  for (int i = 1; i < vertexCount; ++i)
    top = std::min(top, vertices[i].pos.y), bottom = std::max(bottom, vertices[i].pos.y);
  calls_.push_back({Kind::Triangles,
                    bitmap,
                    static_cast<uint32_t>(vertices_.size()),
                    static_cast<uint32_t>(vertexCount),
                    static_cast<uint32_t>(indices_.size()),
                    static_cast<uint32_t>(indexCount),
                    {0, top, 0, bottom - top}});
  vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
  indices_.insert(indices_.end(), indices, indices + indexCount);
  if (bitmap)
    if (auto shared = bitmap->weak_from_this().lock()) held_.push_back(std::move(shared));
  const uint64_t id = bitmap ? bitmap->id() : 0;
  Mix(&id, sizeof id);
  for (int i = 0; i < vertexCount; ++i) {
    const Vertex& v = vertices[i];
    const float values[4] = {v.pos.x, v.pos.y, v.uv.x, v.uv.y};
    Mix(values, sizeof values);
    Mix(&v.color, sizeof v.color);
  }
  Mix(indices, sizeof(int) * static_cast<size_t>(indexCount));
}

void RecordedFrame::PushClip(const Rect& pixels) {
  calls_.push_back({Kind::PushClip, nullptr, 0, 0, 0, 0, pixels});
  const uint8_t mark = 1;
  Mix(&mark, 1);
  const float values[4] = {pixels.x, pixels.y, pixels.w, pixels.h};
  Mix(values, sizeof values);
}

void RecordedFrame::PopClip() {
  calls_.push_back({Kind::PopClip, nullptr, 0, 0, 0, 0, {}});
  const uint8_t mark = 2;
  Mix(&mark, 1);
}

bool RecordedFrame::Paints(const Call& c, int top, int bottom) const {
  const auto [left, right] = OpaqueColumns(c, top, bottom);
  return left == 0 && right == width_ && width_ > 0;
}

std::pair<int, int> RecordedFrame::OpaqueColumns(const Call& c, int top, int bottom) const {
  constexpr std::pair<int, int> kNone{0, 0};
  if (c.kind != Kind::Triangles) return kNone;
  const Vertex* v = vertices_.data() + c.firstVertex;
  if (!IsUprightQuad(v, static_cast<int>(c.vertexCount), indices_.data() + c.firstIndex,
                     static_cast<int>(c.indexCount)))
    return kNone;
  for (int i = 0; i < 4; ++i) {
    if (v[i].color.a != 255) return kNone;
    if (c.bitmap && !(v[i].uv.x >= 0 && v[i].uv.x <= 1 && v[i].uv.y >= 0 && v[i].uv.y <= 1)) return kNone;
  }
  const float x0 = v[0].pos.x, y0 = v[0].pos.y, x1 = v[2].pos.x, y1 = v[2].pos.y;
  if (!(y0 <= static_cast<float>(top) && y1 >= static_cast<float>(bottom) && x0 < x1)) return kNone;
  // The whole pixels inside the quad: a renderer paints at least those.
  const int left = static_cast<int>(std::max(0.0f, std::ceil(x0)));
  const int right = static_cast<int>(std::min(static_cast<float>(width_), std::floor(x1)));
  if (left >= right) return kNone;
  if (!c.bitmap || c.bitmap->facts().opaque) return {left, right};
  // A bitmap copied pixel for pixel: the columns opaque in each of the rows.
  const Bitmap& b = *c.bitmap;
  const PixelFacts& facts = b.facts();
  const bool oneToOne = x0 == std::floor(x0) && y0 == std::floor(y0) &&
                        x1 - x0 == static_cast<float>(b.width()) &&
                        y1 - y0 == static_cast<float>(b.height()) && v[0].uv.x == 0 && v[0].uv.y == 0 &&
                        v[2].uv.x == 1 && v[2].uv.y == 1;
  if (!oneToOne || facts.rowStarts.size() != static_cast<size_t>(b.height()) + 1) return kNone;
  const int shift = static_cast<int>(x0), above = static_cast<int>(y0);
  int from = left - shift, to = right - shift;  // in the bitmap's columns
  for (int y = std::max(top, 0); y < bottom && from < to; ++y) {
    // The row's longest run of opaque stretches, cut to what the rows above left.
    int best = 0, bestFrom = 0, run = -1, runEnd = -1;
    const int r = y - above;
    for (uint32_t i = facts.rowStarts[static_cast<size_t>(r)];
         i < facts.rowStarts[static_cast<size_t>(r) + 1]; ++i) {
      const PixelSpan& sp = facts.spans[i];
      const bool solid =
          sp.kind == PixelSpan::Kind::Opaque || (sp.kind == PixelSpan::Kind::Colour && sp.colour.a == 255);
      if (!solid) {
        run = -1;
        continue;
      }
      if (run < 0 || sp.begin != runEnd) run = sp.begin;
      runEnd = sp.end;
      const int a = std::max(run, from), e = std::min(runEnd, to);
      if (e - a > best) best = e - a, bestFrom = a;
    }
    from = bestFrom;
    to = bestFrom + best;
  }
  if (from >= to) return kNone;
  return {from + shift, to + shift};
}

size_t RecordedFrame::FirstShown(int top, int bottom) const {
  size_t first = 0;
  int depth = 0;
  for (size_t i = 0; i < calls_.size(); ++i) {
    const Call& c = calls_[i];
    if (c.kind == Kind::PushClip)
      ++depth;
    else if (c.kind == Kind::PopClip)
      --depth;
    else if (depth == 0 && c.clip.y <= static_cast<float>(top) &&
             c.clip.y + c.clip.h >= static_cast<float>(bottom) && Paints(c, top, bottom))
      first = i;
  }
  return first;
}

bool RecordedFrame::coversTarget() const {
  return !calls_.empty() && Paints(calls_[FirstShown(0, height_)], 0, height_);
}

void RecordedFrame::ReplayCalls(Canvas& target, size_t first, float top, float bottom, bool cull) const {
  // What later calls outside any clip paint opaquely across the rows, wide enough to matter.
  constexpr int kWidestCover = 8;  // the covers kept: the widest few do the work
  constexpr int kNarrowest = 32;
  covers_.clear();
  if (cull) {
    int depth = 0;
    for (size_t i = first; i < calls_.size(); ++i) {
      const Call& c = calls_[i];
      if (c.kind == Kind::PushClip)
        ++depth;
      else if (c.kind == Kind::PopClip)
        --depth;
      else if (depth == 0 && c.clip.y <= top && c.clip.y + c.clip.h >= bottom) {
        const auto [l, r] = OpaqueColumns(c, static_cast<int>(top), static_cast<int>(bottom));
        if (r - l >= kNarrowest) covers_.push_back({i, l, r});
      }
    }
    if (covers_.size() > kWidestCover) {
      std::partial_sort(covers_.begin(), covers_.begin() + kWidestCover, covers_.end(),
                        [](const Cover& a, const Cover& b) { return a.right - a.left > b.right - b.left; });
      covers_.resize(kWidestCover);
    }
  }
  // The part of call `i` that no later cover hides: all of it, nothing (a hidden call), or, for a
  // picture copied pixel for pixel, what lies beside the cover that hides most of it.
  struct Shown {
    bool all = true;
    int pieces = 0;
    int from[2] = {0, 0}, to[2] = {0, 0};  // columns
  };
  const auto shown = [this](size_t i, const Call& c) {
    Shown s;
    if (covers_.empty()) return s;
    const Vertex* v = vertices_.data() + c.firstVertex;
    float x0 = v[0].pos.x, x1 = x0;
    for (uint32_t k = 1; k < c.vertexCount; ++k) x0 = std::min(x0, v[k].pos.x), x1 = std::max(x1, v[k].pos.x);
    // Every pixel the call may touch lies in columns [floor(x0), ceil(x1)).
    const float fl = std::floor(x0), fr = std::ceil(x1);
    if (!(fl > -1e7f && fr < 1e7f)) return s;
    const int left = std::max(0, static_cast<int>(fl)), right = std::min(width_, static_cast<int>(fr));
    const Cover* best = nullptr;
    int most = 0;
    for (const Cover& cover : covers_) {
      if (cover.call <= i) continue;
      if (cover.left <= left && right <= cover.right) return Shown{false, 0, {}, {}};
      const int overlap = std::min(right, cover.right) - std::max(left, cover.left);
      if (overlap > most) most = overlap, best = &cover;
    }
    // A pixel copy lays each pixel by itself, so one cut by a clip lays the same pixels beside it.
    int px = 0, py = 0;
    if (!best || most < kNarrowest || !c.bitmap ||
        !PixelCopyPlacement(*c.bitmap, v, static_cast<int>(c.vertexCount), indices_.data() + c.firstIndex,
                            static_cast<int>(c.indexCount), px, py))
      return s;
    s.all = false;
    if (left < best->left) s.from[s.pieces] = left, s.to[s.pieces++] = best->left;
    if (best->right < right) s.from[s.pieces] = best->right, s.to[s.pieces++] = right;
    return s;
  };
  for (size_t i = first; i < calls_.size(); ++i) switch (const Call& c = calls_[i]; c.kind) {
      case Kind::Triangles: {
        // Triangles reaching no pixel row in [top, bottom) are left out (a pixel's row is drawn when
        // its centre is covered, so a row between y and y + 1 has its centre at y + 0.5).
        if (c.clip.y + c.clip.h <= top || c.clip.y >= bottom) break;
        const Vertex* v = vertices_.data() + c.firstVertex;
        const int* ix = indices_.data() + c.firstIndex;
        const Shown s = shown(i, c);
        if (s.all) {
          target.DrawTriangles(c.bitmap, v, static_cast<int>(c.vertexCount), ix,
                               static_cast<int>(c.indexCount));
          break;
        }
        for (int k = 0; k < s.pieces; ++k) {
          target.PushClip(
              {static_cast<float>(s.from[k]), top, static_cast<float>(s.to[k] - s.from[k]), bottom - top});
          target.DrawTriangles(c.bitmap, v, static_cast<int>(c.vertexCount), ix,
                               static_cast<int>(c.indexCount));
          target.PopClip();
        }
        break;
      }
      case Kind::PushClip:
        target.PushClip(c.clip);
        break;
      case Kind::PopClip:
        target.PopClip();
        break;
    }
}

void RecordedFrame::Replay(Canvas& target) const {
  ReplayCalls(target, FirstShown(0, height_), -std::numeric_limits<float>::infinity(),
              std::numeric_limits<float>::infinity());
}

void RecordedFrame::ReplayInBands(Canvas& target, int rows) const {
  if (rows <= 0 || rows >= height_) return Replay(target);
  // A renderer may draw triangles that are not a pixel copy a little differently when a clip cuts
  // them, so no band edge passes through the rows such a call reaches.
  uncut_.clear();
  for (const Call& c : calls_) {
    int left = 0, top = 0;
    if (c.kind != Kind::Triangles ||
        (c.bitmap &&
         PixelCopyPlacement(*c.bitmap, vertices_.data() + c.firstVertex, static_cast<int>(c.vertexCount),
                            indices_.data() + c.firstIndex, static_cast<int>(c.indexCount), left, top)))
      continue;
    const float from = std::floor(c.clip.y), to = std::ceil(c.clip.y + c.clip.h);
    if (to - from > 1)
      uncut_.push_back({static_cast<int>(std::max(from, -1.0f)), static_cast<int>(std::min(to, 1e7f))});
  }
  for (int y = 0, end = 0; y < height_; y = end) {
    end = std::min(y + rows, height_);
    for (bool moved = true; moved;) {
      moved = false;
      for (const auto& [from, to] : uncut_)
        if (from < end && end < to) end = to, moved = true;
    }
    end = std::min(end, height_);
    const float top = static_cast<float>(y), bottom = static_cast<float>(end);
    // Each band from the last call that paints it whole.
    const size_t first = FirstShown(y, end);
    target.PushClip({0, top, static_cast<float>(width_), bottom - top});
    ReplayCalls(target, first, top, bottom, true);
    target.PopClip();
  }
}

}  // namespace toolkit
