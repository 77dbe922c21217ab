#include "board/ranked_draw.h"

void RankedDraw::Fill(size_t n) {
  n_ = left_ = n;
  tree_.assign(n + 1, 0);
  // Every entry counts once: each node holds the length of the range it covers.
  for (size_t i = 1; i <= n; ++i) tree_[i] = static_cast<int>(i & (~i + 1));
  top_ = 1;
  while (top_ * 2 <= n) top_ *= 2;
}

size_t RankedDraw::Take(size_t k) {
  // Descends to the last position whose prefix count is at most k: the next one is the entry.
  size_t pos = 0;
  int rest = static_cast<int>(k);
  for (size_t step = n_ ? top_ : 0; step > 0; step /= 2)
    if (pos + step <= n_ && tree_[pos + step] <= rest) {
      pos += step;
      rest -= tree_[pos];
    }
  const size_t entry = pos;  // 0-based: position pos + 1
  for (size_t i = pos + 1; i <= n_; i += i & (~i + 1)) --tree_[i];
  --left_;
  return entry;
}
