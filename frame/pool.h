#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/run_state.h"
#include "frame/ring_queue.h"

class PoolBase;

// An object that lives in a pool: reset and kept for reuse instead of being destroyed.
class IPoolable {
 public:
  virtual ~IPoolable() = default;
  // Clears the object's state so that it can be handed out again.
  virtual void Reset() = 0;
  // Releases the object for good; the pool calls it only when a full pool is given one more.
  virtual void Dispose() {}

  std::type_index PoolType_ = typeid(void);  // the concrete kind, set by the pool that made it
  PoolBase* Pool_ = nullptr;                 // the pool that made it (it lives as long as the pool)
  bool Reseted_ = false;                     // true while the object lies in a free queue
};

// The pool of one kind. The pool owns every object it created; objects handed out are borrowed
// until they are returned.
class PoolBase {
 public:
  explicit PoolBase(std::type_index type) : Type_(type) {}
  virtual ~PoolBase() = default;

  virtual IPoolable* Get() = 0;
  virtual void Return(IPoolable* obj);

  int Created_ = 0;             // how many objects this pool has created
  const std::type_index Type_;  // the kind
  size_t freeCount() const { return Free_.size(); }

 protected:
  // Creates one object of the kind; the pool keeps ownership.
  IPoolable* Adopt(std::unique_ptr<IPoolable> obj);

  int MaxFree_ = 30000;  // the most objects the free queue keeps
  RingQueue<IPoolable*> Free_;

 private:
  std::vector<std::unique_ptr<IPoolable>> owned_;
};

template <class T>
class TypePool final : public PoolBase {
 public:
  TypePool() : PoolBase(typeid(T)) {}

  IPoolable* Get() override { return Take(); }

  // Get without the virtual call, for PoolMgr::Get, which knows the kind.
  T* Take() {
    IPoolable* obj = Free_.empty() ? Make() : Free_.pop_front();
    obj->Reseted_ = false;
    return static_cast<T*>(obj);
  }

 private:
  [[gnu::noinline]] IPoolable* Make() {
    ++Created_;
    IPoolable* obj = Adopt(std::unique_ptr<IPoolable>(new T()));
    obj->PoolType_ = typeid(T);
    obj->Pool_ = this;
    return obj;
  }
};

// The registry of the bound run: one pool per kind, created on the first Get of that kind. It is a
// slot of the run, and each thread remembers the pool of every kind it got an object of
// (engine::RunMemo), so a Get finds its pool without looking through the run again.
class PoolMgr {
 public:
  static PoolMgr& Instance() { return engine::PerRun<PoolMgr>(); }

  template <class T>
  static T* Get() {
    const engine::RunState* run = engine::RunState::Current();
    const engine::RunMemo<TypePool<T>>& last = LastPool<T>;
    if (run && last.epoch == run->Epoch()) [[likely]]
      return last.value->Take();
    return PoolOf<T>().Take();
  }

  // Gives an object back to the pool that made it; null does nothing.
  static void Return(IPoolable* obj) {
    if (!obj) return;
    if (obj->Pool_) [[likely]]
      obj->Pool_->Return(obj);
    else
      ReturnStray(obj);
  }

  // The pool of a kind, or null before the kind's first Get.
  PoolBase* Find(std::type_index type) const;

  // Destroys every pool and every pooled object of the bound run; the next Get starts afresh.
  static void Shutdown();

 private:
  // The pool of kind T in the bound run, created on first use, and remembered by this thread.
  template <class T>
  [[gnu::noinline]] static TypePool<T>& PoolOf() {
    PoolMgr& pools = Instance();
    PoolBase* pool = pools.Find(typeid(T));
    if (!pool) pool = pools.AddPool(std::make_unique<TypePool<T>>());
    auto* typed = static_cast<TypePool<T>*>(pool);
    LastPool<T> = {engine::RunState::Current()->Epoch(), typed};
    return *typed;
  }
  template <class T>
  static inline thread_local engine::RunMemo<TypePool<T>> LastPool{};

  PoolBase* AddPool(std::unique_ptr<PoolBase> pool);
  // An object no pool made: its kind's pool takes it, if there is one.
  static void ReturnStray(IPoolable* obj);

  std::unordered_map<std::type_index, PoolBase*> Pools_;  // by kind
  std::vector<std::unique_ptr<PoolBase>> owned_;
};
