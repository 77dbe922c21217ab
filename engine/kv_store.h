#pragma once

#include <algorithm>
#include <cstdint>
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
  // False when the value could not be written; LastError says why.
  virtual bool SetInt(std::string_view key, int value) = 0;
  virtual bool SetString(std::string_view key, std::string_view value) = 0;

  // Writes between BeginBatch and CommitBatch reach the disk together or not at all. BeginBatch is
  // false when no batch could be started (write nothing then); CommitBatch is false when any write
  // of the batch or the commit itself failed: then none of the batch reached the disk, and the store
  // is ready for the next batch.
  virtual bool BeginBatch() = 0;
  virtual bool CommitBatch() = 0;

  // The same integers as 64-bit values (time stamps that outlive 2038): the value under a key is
  // one number, read by GetInt within the 32-bit range and by GetInt64 whole. A store that keeps
  // only 32-bit integers clamps what it is given.
  virtual std::optional<int64_t> GetInt64(std::string_view key) { return GetInt(key); }
  virtual bool SetInt64(std::string_view key, int64_t value) {
    return SetInt(key, static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)));
  }

  // Why the last write, batch or commit failed; empty when the store cannot tell.
  virtual std::string LastError() const { return {}; }

  int GetInt(std::string_view key, int fallback) { return GetInt(key).value_or(fallback); }
};

}  // namespace engine
