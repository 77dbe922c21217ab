#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

// What a headless run keeps of its output for a client to take (sounds played, vibrations, opened
// addresses, analytics events, log lines). It holds at most `capacity` entries: a client that never
// asks does not make the run grow without bound. When full, the oldest entry is dropped and
// counted; the next take reports how many were dropped since the one before.
template <class T>
class Recording {
 public:
  static constexpr size_t kDefaultCapacity = 10000;

  explicit Recording(size_t capacity = kDefaultCapacity) : capacity_(capacity > 0 ? capacity : 1) {}

  void Add(T value) {
    if (entries_.size() >= capacity_) {
      entries_.pop_front();
      ++dropped_;
    }
    entries_.push_back(std::move(value));
  }

  struct Taken {
    std::vector<T> entries;  // oldest first
    int64_t dropped = 0;     // entries lost before these since the previous take
  };
  // Everything kept, in the order it was added; the recording starts empty again.
  Taken Take() {
    Taken taken;
    taken.entries.reserve(entries_.size());
    for (T& e : entries_) taken.entries.push_back(std::move(e));
    taken.dropped = std::exchange(dropped_, 0);
    entries_.clear();
    return taken;
  }

  size_t size() const { return entries_.size(); }
  size_t capacity() const { return capacity_; }

 private:
  size_t capacity_;
  std::deque<T> entries_;
  int64_t dropped_ = 0;
};
