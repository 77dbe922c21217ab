#include "frame/pool.h"

#include <cxxabi.h>

#include <algorithm>

#include "engine/engine.h"
#include "engine/run_state.h"

namespace {

std::string KindName(std::type_index type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  return name;
}

}  // namespace

IPoolable* PoolBase::Adopt(std::unique_ptr<IPoolable> obj) {
  owned_.push_back(std::move(obj));
  return owned_.back().get();
}

void PoolBase::Return(IPoolable* obj) {
  obj->Reset();
  if (obj->Reseted_) return;  // already in the free queue
  if (static_cast<int>(Free_.size()) >= MaxFree_) {
    obj->Dispose();
    auto it = std::find_if(owned_.begin(), owned_.end(), [obj](const auto& p) { return p.get() == obj; });
    if (it != owned_.end()) owned_.erase(it);
    return;
  }
  obj->Reseted_ = true;
  Free_.push_back(obj);
}

void PoolMgr::Shutdown() {
  PoolMgr& pools = Instance();
  engine::RunState::Current()->NewEpoch();  // no thread's remembered pool is used again
  // The pools die after the registry is empty: an object that reaches for a pool while it is
  // destroyed finds a fresh registry, never a pool half gone.
  std::vector<std::unique_ptr<PoolBase>> dying = std::move(pools.owned_);
  pools.owned_.clear();
  pools.Pools_.clear();
  dying.clear();
}

PoolBase* PoolMgr::AddPool(std::unique_ptr<PoolBase> pool) {
  Pools_[pool->Type_] = pool.get();
  owned_.push_back(std::move(pool));
  return owned_.back().get();
}

PoolBase* PoolMgr::Find(std::type_index type) const {
  auto it = Pools_.find(type);
  return it == Pools_.end() ? nullptr : it->second;
}

void PoolMgr::ReturnStray(IPoolable* obj) {
  PoolBase* pool = Instance().Find(obj->PoolType_);
  if (!pool) {
    std::string line = "pools not have type list " + KindName(typeid(*obj));
    if (engine::Engine::Exists()) engine::Engine::Inst().log().Warning(line);
    return;
  }
  pool->Return(obj);
}
