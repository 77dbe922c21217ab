#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// Lists and integer maps are stored as JSON objects of a fixed shape. The member names are part of
// the stored data: values written by one version must read in the next.

template <class... Ts>
class Serialization;

namespace json_detail {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

// One element of a stored array. A number that does not fit an integer element is refused: the
// plain conversion would wrap it, or be undefined for a floating value, and read a corrupt value.
template <class T>
T Element(const nlohmann::json& v) {
  if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
    bool fits = true;
    if (v.is_number_float()) {
      const double d = v.get<double>();  // converted by dropping the fraction
      fits = d > static_cast<double>(std::numeric_limits<T>::min()) - 1.0 &&
             d < static_cast<double>(std::numeric_limits<T>::max()) + 1.0;
    } else if (v.is_number_unsigned()) {
      fits = std::in_range<T>(v.get<uint64_t>());
    } else if (v.is_number_integer()) {
      fits = std::in_range<T>(v.get<int64_t>());
    }
    if (!fits) throw std::out_of_range("a stored number does not fit its type: " + v.dump());
  }
  return v.get<T>();
}

// A stored array into a list; anything but an array fails to read as with get_to.
template <class T, class A>
void ReadArray(const nlohmann::json& j, std::vector<T, A>& out) {
  if (!j.is_array()) {
    j.get_to(out);  // throws the type error
    return;
  }
  out.clear();
  out.reserve(j.size());
  for (const nlohmann::json& v : j) out.push_back(Element<T>(v));
}

}  // namespace json_detail

// A list: {"target":[...]}.
template <class T>
class Serialization<T> {
 public:
  Serialization() = default;
  explicit Serialization(std::vector<T> list) : target(std::move(list)) {}
  const std::vector<T>& ToList() const { return target; }

  std::vector<T> target;

  friend void to_json(nlohmann::json& j, const Serialization& s) { j = nlohmann::json{{"target", s.target}}; }
  friend void from_json(const nlohmann::json& j, Serialization& s) {
    json_detail::ReadArray(j.at("target"), s.target);
  }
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
    json_detail::ReadArray(j.at("keys"), keys);
    json_detail::ReadArray(j.at("values"), values);
    s.target.clear();
    const size_t n = std::min(keys.size(), values.size());
    for (size_t i = 0; i < n; ++i)
      if (!s.target.emplace(keys[i], values[i]).second)
        throw std::invalid_argument("a key appears twice in a stored map");
  }
};

namespace JsonUtil {

// Parses `json` into a T; a bare JSON array reads into a list type. Text that does not parse, or
// parses to the wrong shape, throws; so does a number that does not fit an integer element of a
// list or map. "null" reads as an empty optional.
template <class T>
std::optional<T> fromJson(const std::string& json) {
  const nlohmann::json j = nlohmann::json::parse(json);
  if (j.is_null()) return std::nullopt;
  if constexpr (json_detail::IsVector<T>::value) {
    T list;
    json_detail::ReadArray(j, list);
    return list;
  } else {
    return j.get<T>();
  }
}

template <class T>
std::string toJson(const T& value) {
  return nlohmann::json(value).dump();
}

}  // namespace JsonUtil
