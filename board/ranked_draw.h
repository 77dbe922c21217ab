#pragma once

#include <cstddef>
#include <vector>

// Entries 0 .. n-1 drawn one at a time without replacement, each time the entry at a given rank
// among those left, in their original order: exactly what erasing from the middle of a list does,
// in a time that grows with the logarithm of n instead of with n (a Fenwick tree of the entries
// still there). The storage is kept from one fill to the next.
class RankedDraw {
 public:
  // Every entry 0 .. n-1 is there again.
  void Fill(size_t n);
  size_t size() const { return left_; }
  // Takes and answers the entry of rank `k` (0-based) among those left; `k` is below size().
  size_t Take(size_t k);

 private:
  std::vector<int> tree_;  // 1-based partial counts
  size_t n_ = 0, left_ = 0, top_ = 1;
};
