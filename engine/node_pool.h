#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>

namespace engine {

// Keeps the blocks a node-based container frees, so that filling it again after it was cleared
// allocates nothing. Blocks of the size the pool first saw are kept (a std::map asks for one node
// size only); other sizes go straight to the heap. Not thread-safe: one owner, one thread. The
// pool must outlive every container that allocates from it.
class NodePool {
 public:
  NodePool() = default;
  NodePool(const NodePool&) = delete;
  NodePool& operator=(const NodePool&) = delete;
  ~NodePool() {
    while (free_) {
      Free* next = free_->next;
      ::operator delete (static_cast<void*>(free_), std::align_val_t{kAlign});
      free_ = next;
    }
  }

  void* Allocate(size_t bytes) {
    if (size_ == 0) size_ = std::max(bytes, sizeof(Free));
    if (bytes > size_ || bytes < size_ / 2) return ::operator new (bytes, std::align_val_t{kAlign});
    if (free_) {
      Free* block = free_;
      free_ = block->next;
      return block;
    }
    return ::operator new (size_, std::align_val_t{kAlign});
  }
  void Deallocate(void* p, size_t bytes) {
    if (bytes > size_ || bytes < size_ / 2) {
      ::operator delete (p, std::align_val_t{kAlign});
      return;
    }
    free_ = ::new (p) Free{free_};
  }
  // How many freed blocks wait for reuse.
  size_t Kept() const {
    size_t n = 0;
    for (const Free* f = free_; f; f = f->next) ++n;
    return n;
  }

  static constexpr size_t kAlign = alignof(std::max_align_t);

 private:
  struct Free {
    Free* next;
  };
  Free* free_ = nullptr;
  size_t size_ = 0;
};

// A standard allocator over a NodePool: `std::map<K, V, std::less<K>, NodePoolAllocator<...>>`.
template <class T>
class NodePoolAllocator {
 public:
  using value_type = T;
  explicit NodePoolAllocator(NodePool* pool) noexcept : pool_(pool) {}
  template <class U>
  NodePoolAllocator(const NodePoolAllocator<U>& other) noexcept : pool_(other.pool()) {}

  T* allocate(size_t n) {
    static_assert(alignof(T) <= NodePool::kAlign, "a node aligned beyond max_align_t");
    return static_cast<T*>(pool_->Allocate(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) noexcept { pool_->Deallocate(p, n * sizeof(T)); }
  NodePool* pool() const noexcept { return pool_; }

  template <class U>
  bool operator==(const NodePoolAllocator<U>& other) const noexcept {
    return pool_ == other.pool();
  }

 private:
  NodePool* pool_;
};

}  // namespace engine
