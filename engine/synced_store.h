#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "engine/kv_store.h"

namespace engine {

// A store in front of another that says when writes have reached it: after each committed batch,
// and after each write made outside a batch. The browser keeps its files in memory and copies
// them to the page's lasting storage only when asked, so it asks then.
class SyncedStore final : public KeyValueStore {
 public:
  SyncedStore(std::unique_ptr<KeyValueStore> inner, std::function<void()> written)
      : inner_(std::move(inner)), written_(std::move(written)) {}

  std::optional<int> GetInt(std::string_view key) override { return inner_->GetInt(key); }
  std::optional<std::string> GetString(std::string_view key) override { return inner_->GetString(key); }
  bool SetInt(std::string_view key, int value) override { return Wrote(inner_->SetInt(key, value)); }
  bool SetString(std::string_view key, std::string_view value) override {
    return Wrote(inner_->SetString(key, value));
  }
  bool BeginBatch() override {
    batch_ = inner_->BeginBatch();
    return batch_;
  }
  bool CommitBatch() override {
    batch_ = false;
    return Wrote(inner_->CommitBatch());
  }
  std::string LastError() const override { return inner_->LastError(); }

 private:
  bool Wrote(bool ok) {
    if (ok && !batch_ && written_) written_();
    return ok;
  }
  std::unique_ptr<KeyValueStore> inner_;
  std::function<void()> written_;
  bool batch_ = false;
};

}  // namespace engine
