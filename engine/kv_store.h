#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The engine's persistent key-value store. Integers and strings live apart: the same key used both
// ways names two unrelated values.
class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;

  virtual std::optional<int> GetInt(std::string_view key) = 0;
  virtual std::optional<std::string> GetString(std::string_view key) = 0;
  virtual void SetInt(std::string_view key, int value) = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;

  // Writes between BeginBatch and CommitBatch reach the disk together or not at all.
  virtual void BeginBatch() = 0;
  virtual void CommitBatch() = 0;

  int GetInt(std::string_view key, int fallback) { return GetInt(key).value_or(fallback); }
};

}  // namespace engine
