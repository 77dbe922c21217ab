#pragma once

#include <array>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/geometry.h"
#include "toolkit/ui_object.h"

namespace toolkit {

// The numbers a value of a package may take; a number outside reads as the default.
struct Range {
  double min, max;
};
// Any number a float holds.
inline constexpr Range kAnyNumber{-std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};

// Reads one JSON object of a UI package (a component, a child, a transition item, ...) and says in
// the error log what the loader cannot use, each time with the object's path ("Dadad/DadadWnd/title"):
// a key it does not know, a value of the wrong type, an enumeration value it does not know. What it
// cannot use reads as the default. A quiet reader reads the same way and says nothing: a component
// is checked at its first build, not again at every build.
class PackageReader {
 public:
  template <class E>
  using Names = std::initializer_list<std::pair<std::string_view, E>>;

  // `node` must outlive the reader. A node that is not an object is reported and reads as empty.
  PackageReader(const nlohmann::json& node, std::string path, bool quiet);
  PackageReader(const PackageReader&) = delete;
  PackageReader& operator=(const PackageReader&) = delete;

  // A reader of the object under `key` (or of an element of it), with the path extended by `part`;
  // as quiet as this one.
  PackageReader Nested(const nlohmann::json& node, const std::string& part) const {
    return PackageReader(node, path_ + part, quiet_);
  }

  const std::string& path() const { return path_; }
  bool quiet() const { return quiet_; }

  // Whether the object holds `key`; marks the key as known.
  bool Has(std::string_view key);
  // The value under `key`, marked as known; null when absent. For values of more than one shape.
  const nlohmann::json* Raw(std::string_view key);

  // A number, and an integer, within `range` (reported and read as the fallback when outside).
  float Num(std::string_view key, float fallback, Range range = kAnyNumber);
  int Int(std::string_view key, int fallback,
          Range range = {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()});
  bool Flag(std::string_view key, bool fallback);
  std::string Str(std::string_view key, std::string fallback = {});
  // Two numbers [a, b], each within `range`.
  std::optional<Vec2> Pair(std::string_view key, Range range = kAnyNumber);
  std::optional<Color> ColorOf(std::string_view key);
  // The array or object under `key`; null when absent or of another type.
  const nlohmann::json* Array(std::string_view key);
  const nlohmann::json* Object(std::string_view key);
  std::vector<std::string> Strings(std::string_view key);

  // The enumeration value named by the text under `key`; nullopt (or `fallback`) when absent or
  // unknown.
  template <class E>
  std::optional<E> FindEnum(std::string_view key, Names<E> names) {
    const nlohmann::json* v = Typed(key, &nlohmann::json::is_string, "文字");
    if (!v) return std::nullopt;
    const std::string& text = v->get_ref<const std::string&>();
    for (const auto& [name, value] : names)
      if (name == text) return value;
    UnknownValue(key, text);
    return std::nullopt;
  }
  template <class E>
  E Enum(std::string_view key, Names<E> names, E fallback) {
    return FindEnum(key, names).value_or(fallback);
  }

  // Reports, unless quiet. `key` may name an element ("items[2]").
  void WrongType(std::string_view key, std::string_view expected) const;
  void UnknownValue(std::string_view key, std::string_view value) const;
  void OutOfRange(std::string_view key, const nlohmann::json& value, Range range) const;
  void Missing(std::string_view key) const;
  // A line is said once by one reader, however often its key is read.
  void Report(const std::string& line) const;

  // Every key not read so far counts as known (a placeholder for a node that could not be built).
  void KnowAll() { knowAll_ = true; }
  // Reports every key of the object that nothing has read.
  void ReportUnknownKeys() const;

 private:
  const nlohmann::json* Typed(std::string_view key, bool (nlohmann::json::*is)() const noexcept,
                              std::string_view expected);

  const nlohmann::json* node_;  // an empty object when the node was not an object
  std::string path_;
  bool quiet_;
  bool knowAll_ = false;
  std::vector<std::string_view> known_;  // views of the keys in `node_`
  mutable std::vector<std::string> said_;
};

// Whether every number of `v` (a number or an array of numbers) lies within `range`.
bool WithinRange(const nlohmann::json& v, Range range);

// A colour of a JSON value: "#RRGGBB" or "#RRGGBBAA".
std::optional<Color> ColorOfValue(const nlohmann::json& v);

}  // namespace toolkit
