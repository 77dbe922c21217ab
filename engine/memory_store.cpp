/*
 * Keeps integers and strings in two separate maps, so one key can hold a value of each kind; a set
 * replaces only the value of its own kind.
 */
#include "engine/memory_store.h"

namespace engine {

namespace {

// Returns a copy, or nullopt for a missing key. std::less<> lets the string_view be looked up
// without building a std::string.
template <class V>
std::optional<V> Find(const std::map<std::string, V, std::less<>>& map, std::string_view key) {
  auto it = map.find(key);
  return it == map.end() ? std::nullopt : std::optional<V>(it->second);
}

}  // namespace

std::optional<int> MemoryStore::GetInt(std::string_view key) {
  return Find(ints_, key);
}

std::optional<std::string> MemoryStore::GetString(std::string_view key) {
  return Find(strings_, key);
}

bool MemoryStore::SetInt(std::string_view key, int value) {
  ints_.insert_or_assign(std::string(key), value);
  return true;
}

bool MemoryStore::SetString(std::string_view key, std::string_view value) {
  strings_.insert_or_assign(std::string(key), std::string(value));
  return true;
}

}  // namespace engine
