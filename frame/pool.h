#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "frame/ring_queue.h"

// An object that lives in a pool: reset and kept for reuse instead of being destroyed.
class IPoolable {
 public:
  virtual ~IPoolable() = default;
  // Clears the object's state so that it can be handed out again.
  virtual void Reset() = 0;
  // Releases the object for good; the pool calls it only when a full pool is given one more.
  virtual void Dispose() {}

  std::type_index PoolType_ = typeid(void);  // the concrete kind, set by the pool that made it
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

  IPoolable* Get() override {
    IPoolable* obj;
    if (Free_.empty()) {
      ++Created_;
      obj = Adopt(std::unique_ptr<IPoolable>(new T()));
      obj->PoolType_ = typeid(T);
    } else {
      obj = Free_.pop_front();
    }
    obj->Reseted_ = false;
    return obj;
  }
};

// The registry of the bound run: one pool per kind, created on the first Get of that kind.
class PoolMgr {
 public:
  static PoolMgr& Instance();

  template <class T>
  static T* Get() {
    PoolBase*& pool = Instance().Pools_[typeid(T)];
    if (!pool) pool = Instance().AddPool(std::make_unique<TypePool<T>>());
    return static_cast<T*>(pool->Get());
  }

  // Gives an object back to the pool of its kind; null does nothing.
  static void Return(IPoolable* obj);

  // The pool of a kind, or null before the kind's first Get.
  PoolBase* Find(std::type_index type) const;

  // Destroys every pool and every pooled object of the bound run.
  static void Shutdown();

 private:
  PoolBase* AddPool(std::unique_ptr<PoolBase> pool);

  std::unordered_map<std::type_index, PoolBase*> Pools_;
  std::vector<std::unique_ptr<PoolBase>> owned_;
};
