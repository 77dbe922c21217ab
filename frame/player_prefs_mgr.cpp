#include "frame/player_prefs_mgr.h"

#include "engine/engine.h"

PlayerPrefsMgr::Cache<PrefInt> PlayerPrefsMgr::IntCache_;
PlayerPrefsMgr::Cache<PrefStr> PlayerPrefsMgr::StrCache_;
std::vector<PrefInt*> PlayerPrefsMgr::DirtyInts_;
std::vector<PrefStr*> PlayerPrefsMgr::DirtyStrs_;
float PlayerPrefsMgr::SaveCountdown_ = PlayerPrefsMgr::SaveInterval;
bool PlayerPrefsMgr::WriteFailing_ = false;

// The component goes with its process: what was not flushed is lost, as when a phone kills the app.
PlayerPrefsMgr::~PlayerPrefsMgr() {
  IntCache_.clear();
  StrCache_.clear();
  DirtyInts_.clear();
  DirtyStrs_.clear();
  SaveCountdown_ = SaveInterval;
  WriteFailing_ = false;
}

int PlayerPrefsMgr::GetInt(std::string_view key, int defaultValue) {
  if (auto it = IntCache_.find(key); it != IntCache_.end()) return it->second.Value_;
  const int value = engine::Engine::Inst().store().GetInt(key, defaultValue);
  IntCache_.emplace(std::string(key), PrefInt{std::string(key), value});
  return value;
}

const std::string& PlayerPrefsMgr::GetString(std::string_view key) {
  if (auto it = StrCache_.find(key); it != StrCache_.end()) return it->second.Value_;
  std::string value = engine::Engine::Inst().store().GetString(key).value_or("");
  auto [it, added] = StrCache_.emplace(std::string(key), PrefStr{std::string(key), std::move(value)});
  return it->second.Value_;
}

void PlayerPrefsMgr::SetInt(std::string_view key, int value, bool saveNow) {
  if (saveNow) SaveCountdown_ = 0;
  auto it = IntCache_.find(key);
  if (it == IntCache_.end()) it = IntCache_.emplace(std::string(key), PrefInt{std::string(key), value}).first;
  PrefInt& entry = it->second;
  entry.Value_ = value;
  if (!entry.dirty) {
    entry.dirty = true;
    DirtyInts_.push_back(&entry);
  }
}

void PlayerPrefsMgr::SetString(std::string_view key, std::string_view value, bool saveNow) {
  if (saveNow) SaveCountdown_ = 0;
  auto it = StrCache_.find(key);
  if (it == StrCache_.end()) it = StrCache_.emplace(std::string(key), PrefStr{std::string(key), {}}).first;
  PrefStr& entry = it->second;
  entry.Value_.assign(value);
  if (!entry.dirty) {
    entry.dirty = true;
    DirtyStrs_.push_back(&entry);
  }
}

// A flush that fails leaves every entry dirty, so the next one writes them all again; the log says
// once that writing fails and once that it works again, not at every retry.
void PlayerPrefsMgr::Flush() {
  if (DirtyInts_.empty() && DirtyStrs_.empty()) return;
  engine::KeyValueStore& store = engine::Engine::Inst().store();
  bool written = store.BeginBatch();
  if (written) {
    for (PrefInt* e : DirtyInts_) written = written && store.SetInt(e->Key_, e->Value_);
    for (PrefStr* e : DirtyStrs_) written = written && store.SetString(e->Key_, e->Value_);
    written = store.CommitBatch() && written;
  }
  engine::Log& log = engine::Engine::Inst().log();
  if (!written && !WriteFailing_) log.Error("存档写入失败，数据留在内存中，每秒重试：" + store.LastError());
  if (written && WriteFailing_) log.Info("存档写入已恢复");
  WriteFailing_ = !written;
  if (!written) return;
  for (PrefInt* e : DirtyInts_) e->dirty = false;
  for (PrefStr* e : DirtyStrs_) e->dirty = false;
  DirtyInts_.clear();
  DirtyStrs_.clear();
}

void PlayerPrefsMgr::Update() {
  SaveCountdown_ -= static_cast<float>(engine::Engine::Inst().deltaTime());
  if (SaveCountdown_ >= 0) return;
  SaveCountdown_ = SaveInterval;
  Flush();
}

void PlayerPrefsMgr::OnApplicationPause(bool paused) {
  if (paused) Flush();
}

void PlayerPrefsMgr::OnApplicationFocus(bool hasFocus) {
  if (!hasFocus) Flush();
}

void PlayerPrefsMgr::OnApplicationQuit() {
  Flush();
}
