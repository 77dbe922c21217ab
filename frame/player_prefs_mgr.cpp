/*
 * Keeps integer and string preferences in a per-run cache in front of the engine's key-value
 * store. Reads fill the cache on a miss; writes change only the cache and queue the entry as
 * dirty. Update flushes the queues at a fixed interval, and losing focus, pausing or quitting
 * flushes at once, except that an open payment holds every flush back.
 */
#include "frame/player_prefs_mgr.h"

#include <algorithm>
#include <climits>

#include "engine/engine.h"
#include "engine/run_state.h"

PlayerPrefsMgr::Cached& PlayerPrefsMgr::Prefs() {
  return engine::PerRun<Cached>();
}

// The component goes with its process: what was not flushed is lost, as when a phone kills the app.
PlayerPrefsMgr::~PlayerPrefsMgr() {
  Prefs() = Cached{};
}

int PlayerPrefsMgr::GetInt(std::string_view key, int defaultValue) {
  // Values outside int are clamped, not wrapped: 3000000000 reads as 2147483647.
  return static_cast<int>(std::clamp<int64_t>(GetInt64(key, defaultValue), INT_MIN, INT_MAX));
}

int64_t PlayerPrefsMgr::GetInt64(std::string_view key, int64_t defaultValue) {
  Cached& c = Prefs();
  if (auto it = c.IntCache_.find(key); it != c.IntCache_.end()) return it->second.Value_;
  const int64_t value = engine::Engine::Inst().store().GetInt64(key).value_or(defaultValue);
  // A default is cached as well, so a later read with another default still gets the first one.
  // The entry is not queued, so reading writes nothing to the store.
  c.IntCache_.emplace(std::string(key), PrefInt{std::string(key), value});
  return value;
}

int PlayerPrefsMgr::GetCount(std::string_view key, int defaultValue) {
  return std::clamp(GetInt(key, defaultValue), 0, CountMax_);
}

// The reference points into the cache: a later SetString on the same key changes the text behind
// it, and clearing the cache ends it.
const std::string& PlayerPrefsMgr::GetString(std::string_view key) {
  Cached& c = Prefs();
  if (auto it = c.StrCache_.find(key); it != c.StrCache_.end()) return it->second.Value_;
  std::string value = engine::Engine::Inst().store().GetString(key).value_or("");
  auto [it, added] = c.StrCache_.emplace(std::string(key), PrefStr{std::string(key), std::move(value)});
  return it->second.Value_;
}

void PlayerPrefsMgr::SetInt(std::string_view key, int value, bool saveNow) {
  SetInt64(key, value, saveNow);
}

void PlayerPrefsMgr::SetInt64(std::string_view key, int64_t value, bool saveNow) {
  Cached& c = Prefs();
  // This does not write by itself: it makes the next Update with a positive delta flush, together
  // with everything else that is dirty.
  if (saveNow) c.SaveCountdown_ = 0;
  auto it = c.IntCache_.find(key);
  if (it == c.IntCache_.end())
    it = c.IntCache_.emplace(std::string(key), PrefInt{std::string(key), value}).first;
  PrefInt& entry = it->second;
  entry.Value_ = value;
  // The flag keeps an entry in the queue once however often it is set. The queue holds its
  // address, so cached entries must not be erased or moved while dirty.
  if (!entry.dirty) {
    entry.dirty = true;
    c.DirtyInts_.push_back(&entry);
  }
}

void PlayerPrefsMgr::SetString(std::string_view key, std::string_view value, bool saveNow) {
  Cached& c = Prefs();
  if (saveNow) c.SaveCountdown_ = 0;
  auto it = c.StrCache_.find(key);
  if (it == c.StrCache_.end())
    it = c.StrCache_.emplace(std::string(key), PrefStr{std::string(key), {}}).first;
  PrefStr& entry = it->second;
  entry.Value_.assign(value);
  if (!entry.dirty) {
    entry.dirty = true;
    c.DirtyStrs_.push_back(&entry);
  }
}

// A flush that fails leaves every entry dirty, so the next one writes them all again; the log says
// once that writing fails and once that it works again, not at every retry.
void PlayerPrefsMgr::Flush() {
  Cached& c = Prefs();
  if (c.PaymentDepth_ > 0) return;  // the payment's end writes it all
  if (c.DirtyInts_.empty() && c.DirtyStrs_.empty()) return;
  engine::KeyValueStore& store = engine::Engine::Inst().store();
  bool written = store.BeginBatch();
  if (written) {
    for (PrefInt* e : c.DirtyInts_) {
      const bool fits = e->Value_ >= INT_MIN && e->Value_ <= INT_MAX;
      // After the first failed write the short circuit skips the rest. Values that fit go in as
      // int; 2147483648 takes the 64-bit call.
      written = written && (fits ? store.SetInt(e->Key_, static_cast<int>(e->Value_))
                                 : store.SetInt64(e->Key_, e->Value_));
    }
    for (PrefStr* e : c.DirtyStrs_) written = written && store.SetString(e->Key_, e->Value_);
    // CommitBatch stands first so that it runs even after a failed write; `written` then still
    // marks the flush as failed.
    written = store.CommitBatch() && written;
  }
  engine::Log& log = engine::Engine::Inst().log();
  if (!written && !c.WriteFailing_) log.Error("存档写入失败，数据留在内存中，每秒重试：" + store.LastError());
  // The recovery is a warning too, so that it shows wherever the failure did.
  if (written && c.WriteFailing_) log.Warning("存档写入已恢复");
  c.WriteFailing_ = !written;
  if (!written) return;
  // The flags are cleared through the queues, so this comes before emptying them. A flag left set
  // would keep later changes of that entry from being queued.
  for (PrefInt* e : c.DirtyInts_) e->dirty = false;
  for (PrefStr* e : c.DirtyStrs_) e->dirty = false;
  c.DirtyInts_.clear();
  c.DirtyStrs_.clear();
}

void PlayerPrefsMgr::Update() {
  Cached& c = Prefs();
  c.SaveCountdown_ -= static_cast<float>(engine::Engine::Inst().deltaTime());
  if (c.SaveCountdown_ >= 0) return;
  // Restarted before the flush, so a failed or held-back one waits a full interval before the next
  // try.
  c.SaveCountdown_ = SaveInterval;
  Flush();
}

void PlayerPrefsMgr::OnApplicationPause(bool paused) {
  if (paused) Flush();
}

void PlayerPrefsMgr::OnApplicationFocus(bool hasFocus) {
  if (!hasFocus) Flush();
}

void PlayerPrefsMgr::OnApplicationQuit() {
  // Must run before the destructor, which drops the cache without writing it.
  Flush();
}
