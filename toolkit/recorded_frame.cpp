#include "toolkit/recorded_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace toolkit {

void RecordedFrame::Begin(int width, int height, uint64_t extra) {
  previous_ = hash_;
  hash_ = 1469598103934665603ull;  // FNV-1a
  width_ = width;
  height_ = height;
  calls_.clear();
  previousSeen_.swap(seen_);
  seen_.clear();
  previousKey_ = frameKey_;
  held_.clear();
  heldDrawings_.clear();
  vertices_.clear();
  indices_.clear();
  Mix(&width, sizeof width);
  Mix(&height, sizeof height);
  Mix(&extra, sizeof extra);
  frameKey_ = hash_;
}

bool RecordedFrame::Uncut(const Call& c) const {
  if (c.kind != Kind::Triangles) return false;
  if (!c.bitmap) return true;
  const Vertex* v = vertices_.data() + c.firstVertex;
  const int n = static_cast<int>(c.vertexCount);
  int left = 0, above = 0;
  if (PixelCopyPlacement(*c.bitmap, v, n, indices_.data() + c.firstIndex, static_cast<int>(c.indexCount),
                         left, above))
    return false;
  // A stretched upright quad of one colour is laid by the canvas's own stretch, whose pixels do not
  // depend on the clip.
  if (!IsUprightQuad(v, n, indices_.data() + c.firstIndex, static_cast<int>(c.indexCount))) return true;
  for (int i = 1; i < 4; ++i)
    if (!(v[i].color == v[0].color)) return true;
  return !(v[0].uv.x >= 0 && v[0].uv.y >= 0 && v[2].uv.x <= 1 && v[2].uv.y <= 1 && v[0].uv.x < v[2].uv.x &&
           v[0].uv.y < v[2].uv.y && v[0].pos.x < v[2].pos.x && v[0].pos.y < v[2].pos.y);
}

void RecordedFrame::FindUncut(std::vector<std::pair<int, int>>& uncut) const {
  for (const Call& c : calls_) {
    if (c.kind == Kind::Drawing) {
      heldDrawings_[c.firstVertex]->FindUncut(uncut);
      continue;
    }
    if (!Uncut(c)) continue;
    const float from = std::floor(c.clip.y), to = std::ceil(c.clip.y + c.clip.h);
    if (to - from > 1)
      uncut.push_back({static_cast<int>(std::max(from, -1.0f)), static_cast<int>(std::min(to, 1e7f))});
  }
}

void RecordedFrame::Widen(int& top, int& bottom, int& left, int& right) const {
  // A renderer may draw triangles that are not a pixel copy a little differently when a clip cuts
  // them, so no band edge passes through the rows such a call reaches.
  uncut_.clear();
  FindUncut(uncut_);
  top = std::max(top, 0), bottom = std::min(bottom, height_);
  for (bool moved = true; moved;) {
    moved = false;
    for (const auto& [a, b] : uncut_) {
      const int above = std::max(a, 0), below = std::min(b, height_);
      if (a < top && top < b && above < top) top = above, moved = true;
      if (a < bottom && bottom < b && below > bottom) bottom = below, moved = true;
    }
  }
  left = std::max(left, 0), right = std::min(right, width_);
  for (const auto& [a, b] : uncut_)
    if (a < bottom && top < b) left = 0, right = width_;
}

bool RecordedFrame::ChangedRows(int& top, int& bottom, int& left, int& right) const {
  if (frameKey_ != previousKey_ || seen_.size() != previousSeen_.size()) return false;
  float from = std::numeric_limits<float>::infinity(), to = -from, first = from, last = -from;
  for (size_t i = 0; i < seen_.size(); ++i) {
    const Seen &now = seen_[i], &then = previousSeen_[i];
    if (now.hash == then.hash) continue;
    if (now.clip || then.clip) return false;
    from = std::min({from, now.top, then.top});
    to = std::max({to, now.bottom, then.bottom});
    first = std::min({first, now.left, then.left});
    last = std::max({last, now.right, then.right});
  }
  if (from > to) {
    top = bottom = left = right = 0;  // the same calls, one for one
    return true;
  }
  top = static_cast<int>(std::clamp(std::floor(from), 0.0f, static_cast<float>(height_)));
  bottom = static_cast<int>(std::clamp(std::ceil(to), 0.0f, static_cast<float>(height_)));
  left = static_cast<int>(std::clamp(std::floor(first), 0.0f, static_cast<float>(width_)));
  right = static_cast<int>(std::clamp(std::ceil(last), 0.0f, static_cast<float>(width_)));
  Widen(top, bottom, left, right);
  return true;
}

void RecordedFrame::Mix(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ bytes[i]) * 1099511628211ull;
}

namespace {

// FNV-1a over eight bytes at a time (each product's high bits folded down), then the rest a byte
// at a time.
uint64_t HashWords(uint64_t h, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    h = (h ^ word) * 1099511628211ull;
    h ^= h >> 29;
  }
  for (; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  return h;
}

}  // namespace

void RecordedFrame::DrawTriangles(const Bitmap* bitmap, const Vertex* vertices, int vertexCount,
                                  const int* indices, int indexCount) {
  if (vertexCount <= 0 || indexCount <= 0) return;
  float top = vertices[0].pos.y, bottom = top, left = vertices[0].pos.x, right = left;
  for (int i = 1; i < vertexCount; ++i) {
    top = std::min(top, vertices[i].pos.y), bottom = std::max(bottom, vertices[i].pos.y);
    left = std::min(left, vertices[i].pos.x), right = std::max(right, vertices[i].pos.x);
  }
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
  // The call's own hash (its bitmap by id, every corner, the indices) joins the frame's.
  static_assert(sizeof(Vertex) == 20, "a vertex is hashed as its bytes");
  const uint64_t id = bitmap ? bitmap->id() : 0;
  uint64_t h = HashWords(1469598103934665603ull, &id, sizeof id);
  h = HashWords(h, vertices, sizeof(Vertex) * static_cast<size_t>(vertexCount));
  h = HashWords(h, indices, sizeof(int) * static_cast<size_t>(indexCount));
  Mix(&h, sizeof h);
  seen_.push_back({h, top, bottom, left, right, false});
}

void RecordedFrame::PushClip(const Rect& pixels) {
  calls_.push_back({Kind::PushClip, nullptr, 0, 0, 0, 0, pixels});
  const uint8_t mark = 1;
  Mix(&mark, 1);
  const float values[4] = {pixels.x, pixels.y, pixels.w, pixels.h};
  Mix(values, sizeof values);
  seen_.push_back({HashWords(1, values, sizeof values), 0, 0, 0, 0, true});
}

void RecordedFrame::PopClip() {
  calls_.push_back({Kind::PopClip, nullptr, 0, 0, 0, 0, {}});
  const uint8_t mark = 2;
  Mix(&mark, 1);
  seen_.push_back({2, 0, 0, 0, 0, true});
}

void RecordedFrame::DrawRecorded(const std::shared_ptr<const RecordedFrame>& drawing) {
  if (!drawing || drawing.get() == this) return;
  // Kept as it is, and replayed in its place; a drawing paints no band whole (it is left out of
  // the search for the first call shown, which costs nothing but drawing what is covered).
  calls_.push_back({Kind::Drawing, nullptr, static_cast<uint32_t>(heldDrawings_.size()), 0, 0, 0, {}});
  heldDrawings_.push_back(drawing);
  const uint8_t mark = 3;
  Mix(&mark, 1);
  Mix(&drawing->hash_, sizeof drawing->hash_);
  // The drawing's calls are told apart one by one, as this frame's own are: where one of them
  // changed, only the rows and columns it reaches are drawn again.
  seen_.insert(seen_.end(), drawing->seen_.begin(), drawing->seen_.end());
}

void RecordedFrame::ReplayAll(Canvas& target) const {
  ReplayCalls(target, 0, -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity());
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
      case Kind::Drawing:
        heldDrawings_[c.firstVertex]->ReplayCalls(target, 0, top, bottom);
        break;
    }
}

void RecordedFrame::Replay(Canvas& target) const {
  ReplayCalls(target, FirstShown(0, height_), -std::numeric_limits<float>::infinity(),
              std::numeric_limits<float>::infinity());
}

void RecordedFrame::ReplayInBands(Canvas& target, int rows, int fromRow, int untilRow, int left,
                                  int right) const {
  if ((rows <= 0 || rows >= height_) && fromRow <= 0 && untilRow >= height_ && left <= 0 && right >= width_)
    return Replay(target);
  rows = rows <= 0 ? height_ : rows;
  int from = fromRow, until = untilRow;
  Widen(from, until, left, right);
  for (int y = from, end = from; y < until; y = end) {
    end = std::min(y + rows, until);
    for (bool moved = true; moved;) {
      moved = false;
      for (const auto& [a, b] : uncut_)
        if (a < end && end < b) end = b, moved = true;
    }
    end = std::min(end, until);
    const float top = static_cast<float>(y), bottom = static_cast<float>(end);
    // Each band from the last call that paints it whole.
    const size_t first = FirstShown(y, end);
    target.PushClip({static_cast<float>(left), top, static_cast<float>(right - left), bottom - top});
    ReplayCalls(target, first, top, bottom, true);
    target.PopClip();
  }
}

}  // namespace toolkit
