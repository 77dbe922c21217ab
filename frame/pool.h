#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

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

  IPoolable* Get() override {
    IPoolable* obj;
    if (Free_.empty()) {
      ++Created_;
      obj = Adopt(std::unique_ptr<IPoolable>(new T()));
      obj->PoolType_ = typeid(T);
      obj->Pool_ = this;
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
    PoolMgr& pools = Instance();
    const size_t kind = KindNumber<T>();
    if (kind >= pools.ByKind_.size()) pools.ByKind_.resize(kind + 1, nullptr);
    PoolBase*& pool = pools.ByKind_[kind];
    if (!pool) pool = pools.AddPool(std::make_unique<TypePool<T>>());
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

  // One number per kind for the whole process (a property of the program, not of a run): the
  // pool of a kind is found by it without hashing the kind.
  static size_t NextKindNumber();
  template <class T>
  static size_t KindNumber() {
    static const size_t number = NextKindNumber();
    return number;
  }

  std::vector<PoolBase*> ByKind_;                         // by kind number; null before first use
  std::unordered_map<std::type_index, PoolBase*> Pools_;  // by kind, for Find
  std::vector<std::unique_ptr<PoolBase>> owned_;
};
