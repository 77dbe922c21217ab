#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// A first-in first-out queue on one growing buffer: once it has reached its peak size, pushing and
// popping never allocate (a std::deque allocates and frees blocks as it moves). The buffer's size
// is a power of two, so a position wraps with a mask.
template <class T>
class RingQueue {
 public:
  bool empty() const { return count_ == 0; }
  size_t size() const { return count_; }

  void push_back(T value) {
    if (count_ == buffer_.size()) Grow();
    buffer_[(head_ + count_) & (buffer_.size() - 1)] = std::move(value);
    ++count_;
  }

  T pop_front() {
    T value = std::move(buffer_[head_]);
    head_ = (head_ + 1) & (buffer_.size() - 1);
    --count_;
    return value;
  }

  // The i-th element from the head.
  const T& operator[](size_t i) const { return buffer_[(head_ + i) & (buffer_.size() - 1)]; }

 private:
  void Grow() {
    std::vector<T> bigger(buffer_.empty() ? 16 : buffer_.size() * 2);
    for (size_t i = 0; i < count_; ++i) bigger[i] = std::move(buffer_[(head_ + i) & (buffer_.size() - 1)]);
    buffer_.swap(bigger);
    head_ = 0;
  }

  std::vector<T> buffer_;
  size_t head_ = 0;
  size_t count_ = 0;
};
