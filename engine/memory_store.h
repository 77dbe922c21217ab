#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/kv_store.h"

namespace engine {

// A store in memory: it starts empty, as a fresh install, and is gone with its owner; nothing
// reaches a disk. Every write and batch succeeds. The bot's tables and the fuzz runs play on it.
class MemoryStore final : public KeyValueStore {
 public:
  using KeyValueStore::GetInt;
  std::optional<int> GetInt(std::string_view key) override;
  std::optional<std::string> GetString(std::string_view key) override;
  bool SetInt(std::string_view key, int value) override;
  bool SetString(std::string_view key, std::string_view value) override;
  bool BeginBatch() override { return true; }
  bool CommitBatch() override { return true; }

 private:
  std::map<std::string, int, std::less<>> ints_;
  std::map<std::string, std::string, std::less<>> strings_;
};

}  // namespace engine
