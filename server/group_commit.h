#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Many requests' writes in one commit: a request queues its item and waits; one of `threads`
// committers takes all that are queued (at most `most`), commits them together and answers each
// its own result, waking only the requests it answers.
template <class Item>
class GroupCommit {
 public:
  struct Entry {
    Item item;
    bool ok = false, done = false;
    std::condition_variable woken;
  };
  // Writes a batch and sets each entry's `ok`; runs on a committer's thread.
  using Commit = std::function<void(std::vector<Entry*>& batch)>;

  GroupCommit(int threads, size_t most, Commit commit) : most_(most), commit_(std::move(commit)) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Loop(); });
  }
  ~GroupCommit() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  GroupCommit(const GroupCommit&) = delete;
  GroupCommit& operator=(const GroupCommit&) = delete;

  // True once `item` is committed.
  bool Submit(Item item) {
    Entry entry;
    entry.item = std::move(item);
    std::unique_lock lock(mutex_);
    queue_.push_back(&entry);
    wake_.notify_one();
    entry.woken.wait(lock, [&entry] { return entry.done; });
    return entry.ok;
  }

 private:
  void Loop() {
    for (;;) {
      std::vector<Entry*> batch;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) return;
        while (!queue_.empty() && batch.size() < most_) {
          batch.push_back(queue_.front());
          queue_.pop_front();
        }
      }
      commit_(batch);
      std::lock_guard lock(mutex_);
      for (Entry* e : batch) {
        e->done = true;
        e->woken.notify_one();  // under the lock: the entry is gone once its request sees it done
      }
    }
  }

  const size_t most_;
  Commit commit_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Entry*> queue_;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};
