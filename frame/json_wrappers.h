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

// What can still be read of a stored map that fromJson refuses: every pair whose key and value
// both read, in stored order (a key given twice comes twice; the caller decides which to keep),
// and why the text did not read whole. A player's stored progress is worth more than the shape it
// came in: one bad pair does not take the others with it.
template <class TKey, class TValue>
struct SalvagedMap {
  std::vector<std::pair<TKey, TValue>> pairs;
  std::string damage;  // empty exactly when fromJson reads the text
};

template <class TKey, class TValue>
SalvagedMap<TKey, TValue> SalvageMap(const std::string& json) {
  SalvagedMap<TKey, TValue> out;
  const nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
  if (j.is_discarded()) {
    out.damage = "not JSON";
    return out;
  }
  if (j.is_null()) return out;  // nothing stored, and nothing wrong
  const auto keys = j.is_object() ? j.find("keys") : j.end();
  const auto values = j.is_object() ? j.find("values") : j.end();
  if (!j.is_object() || keys == j.end() || values == j.end() || !keys->is_array() || !values->is_array()) {
    out.damage = "not an object of two arrays \"keys\" and \"values\"";
    return out;
  }
  const size_t n = std::min(keys->size(), values->size());
  std::map<TKey, size_t> seen;
  for (size_t i = 0; i < n; ++i) {
    try {
      out.pairs.emplace_back(json_detail::Element<TKey>((*keys)[i]),
                             json_detail::Element<TValue>((*values)[i]));
    } catch (const std::exception& e) {
      if (out.damage.empty()) out.damage = "pair " + std::to_string(i) + " does not read: " + e.what();
      continue;
    }
    if (!seen.emplace(out.pairs.back().first, i).second && out.damage.empty())
      out.damage = "a key appears twice in a stored map (pair " + std::to_string(i) + ")";
  }
  // Elements of the longer array beyond the shorter are ignored, as fromJson does; but they must
  // still be of the array's type for fromJson to read the text.
  for (size_t i = n; out.damage.empty() && i < std::max(keys->size(), values->size()); ++i) {
    try {
      if (i < keys->size())
        json_detail::Element<TKey>((*keys)[i]);
      else
        json_detail::Element<TValue>((*values)[i]);
    } catch (const std::exception& e) {
      out.damage = "element " + std::to_string(i) + " does not read: " + e.what();
    }
  }
  return out;
}

}  // namespace JsonUtil
