#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// Lists and integer maps are stored as JSON objects of a fixed shape. The member names are part of
// the stored data: values written by one version must read in the next.

template <class... Ts>
class Serialization;

// A list: {"target":[...]}.
template <class T>
class Serialization<T> {
 public:
  Serialization() = default;
  explicit Serialization(std::vector<T> list) : target(std::move(list)) {}
  const std::vector<T>& ToList() const { return target; }

  std::vector<T> target;

  friend void to_json(nlohmann::json& j, const Serialization& s) { j = nlohmann::json{{"target", s.target}}; }
  friend void from_json(const nlohmann::json& j, Serialization& s) { j.at("target").get_to(s.target); }
};

// A map: {"keys":[...],"values":[...]}, element i of one belonging to element i of the other.
// Reading pairs the first n elements, n the shorter length; a key given twice fails to read.
template <class TKey, class TValue>
class Serialization<TKey, TValue> {
 public:
  Serialization() = default;
  explicit Serialization(std::map<TKey, TValue> map) : target(std::move(map)) {}
  const std::map<TKey, TValue>& ToDictionary() const { return target; }

  std::map<TKey, TValue> target;

  friend void to_json(nlohmann::json& j, const Serialization& s) {
    std::vector<TKey> keys;
    std::vector<TValue> values;
    for (const auto& [k, v] : s.target) {
      keys.push_back(k);
      values.push_back(v);
    }
    j = nlohmann::json{{"keys", keys}, {"values", values}};
  }
  friend void from_json(const nlohmann::json& j, Serialization& s) {
    std::vector<TKey> keys;
    std::vector<TValue> values;
    j.at("keys").get_to(keys);
    j.at("values").get_to(values);
    s.target.clear();
    const size_t n = std::min(keys.size(), values.size());
    for (size_t i = 0; i < n; ++i)
      if (!s.target.emplace(keys[i], values[i]).second)
        throw std::invalid_argument("a key appears twice in a stored map");
  }
};

namespace JsonUtil {

// Parses `json` into a T; a bare JSON array reads into a list type. Text that does not parse, or
// parses to the wrong shape, throws. "null" reads as an empty optional.
template <class T>
std::optional<T> fromJson(const std::string& json) {
  const nlohmann::json j = nlohmann::json::parse(json);
  if (j.is_null()) return std::nullopt;
  return j.get<T>();
}

template <class T>
std::string toJson(const T& value) {
  return nlohmann::json(value).dump();
}

}  // namespace JsonUtil
