/*
 * Looks up keys of one JSON object and converts their values, falling back to a default or an
 * empty result when a value is absent or unusable. The typed getters go through Raw, which notes
 * the key as known, and then check type and, for numbers, range before converting. Problems end up
 * in Report, which filters out repeats and passes the line to the UI services' error log if one is
 * set. ReportUnknownKeys compares the object with the noted keys, so it belongs after the last
 * read.
 */
#include "toolkit/ui_package_reader.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "toolkit/ui_services.h"

namespace toolkit {
namespace {

using nlohmann::json;

// Static, so a reader can keep a pointer to it for as long as it lives.
const json& EmptyObject() {
  static const json empty = json::object();
  return empty;
}

// A bound as the package writes it: whole numbers without a fraction.
std::string BoundText(double bound) {
  // The limit keeps the cast within long long; larger bounds such as the float maximum go through
  // the stream. So 255.0 gives "255", while 0.5 gives "0.5".
  if (std::fabs(bound) < 1e15 && bound == std::floor(bound))
    return std::to_string(static_cast<long long>(bound));
  std::ostringstream out;
  out << bound;
  return out.str();
}

}  // namespace

bool WithinRange(const json& v, Range range) {
  if (v.is_number()) {
    const double d = v.get<double>();
    return d >= range.min && d <= range.max;
  }
  if (!v.is_array()) return false;
  // Elements must be numbers themselves, so nested arrays fail; an empty array passes.
  for (const json& e : v)
    if (!e.is_number() || !WithinRange(e, range)) return false;
  return true;
}

std::optional<Color> ColorOfValue(const json& v) {
  return v.is_string() ? ParseColor(v.get_ref<const std::string&>()) : std::nullopt;
}

PackageReader::PackageReader(const json& node, std::string path, bool quiet)
    : node_(&node), path_(std::move(path)), quiet_(quiet) {
  if (node.is_object()) return;
  // Lookups can then run without checking the node's type again: every key is simply absent.
  node_ = &EmptyObject();
  Report("UI包字段类型错误：" + path_ + " 应为对象");
}

void PackageReader::Report(const std::string& line) const {
  if (quiet_ || std::find(said_.begin(), said_.end(), line) != said_.end()) return;
  said_.push_back(line);
  if (UiServices::Get().logError) UiServices::Get().logError(line);
}

void PackageReader::WrongType(std::string_view key, std::string_view expected) const {
  Report("UI包字段类型错误：" + path_ + " " + std::string(key) + " 应为" + std::string(expected));
}

void PackageReader::UnknownValue(std::string_view key, std::string_view value) const {
  Report("UI包未知取值：" + path_ + " " + std::string(key) + "=" + std::string(value));
}

void PackageReader::OutOfRange(std::string_view key, const json& value, Range range) const {
  Report("UI包取值超出范围：" + path_ + " " + std::string(key) + "=" + value.dump() + " 应在 " +
         BoundText(range.min) + " 到 " + BoundText(range.max) + " 之间");
}

void PackageReader::Missing(std::string_view key) const {
  Report("UI包缺少字段：" + path_ + " " + std::string(key));
}

const json* PackageReader::Raw(std::string_view key) {
  auto it = node_->find(key);
  if (it == node_->end()) return nullptr;
  // Stores a view of the key held in the node, not of the argument, whose text may be gone after
  // the call. A quiet reader needs no record, since it never reports unknown keys.
  if (!quiet_) known_.push_back(it.key());
  return &*it;
}

bool PackageReader::Has(std::string_view key) {
  return Raw(key) != nullptr;
}

const json* PackageReader::Typed(std::string_view key, bool (json::*is)() const noexcept,
                                 std::string_view expected) {
  const json* v = Raw(key);
  // An absent key returns null silently; a key holding JSON null fails the type check and is
  // reported.
  if (!v || (v->*is)()) return v;
  WrongType(key, expected);
  return nullptr;
}

float PackageReader::Num(std::string_view key, float fallback, Range range) {
  const json* v = Typed(key, &json::is_number, "数字");
  if (!v) return fallback;
  if (!WithinRange(*v, range)) {
    OutOfRange(key, *v, range);
    return fallback;
  }
  return static_cast<float>(v->get<double>());
}

int PackageReader::Int(std::string_view key, int fallback, Range range) {
  // A number written with a fraction, even 3.0, is not an integer here and reads as the fallback.
  const json* v = Typed(key, &json::is_number_integer, "整数");
  if (!v) return fallback;
  if (!WithinRange(*v, range)) {
    OutOfRange(key, *v, range);
    return fallback;
  }
  // A double holds every 32-bit integer exactly, so the detour loses nothing. A caller's range
  // must stay within int for the cast to be valid.
  return static_cast<int>(v->get<double>());
}

bool PackageReader::Flag(std::string_view key, bool fallback) {
  const json* v = Typed(key, &json::is_boolean, "true 或 false");
  return v ? v->get<bool>() : fallback;
}

std::string PackageReader::Str(std::string_view key, std::string fallback) {
  const json* v = Typed(key, &json::is_string, "文字");
  return v ? v->get<std::string>() : std::move(fallback);
}

std::optional<Vec2> PackageReader::Pair(std::string_view key, Range range) {
  const json* v = Raw(key);
  if (!v) return std::nullopt;
  if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number()) {
    WrongType(key, "两个数字 [a, b]");
    return std::nullopt;
  }
  if (!WithinRange(*v, range)) {
    OutOfRange(key, *v, range);
    return std::nullopt;
  }
  return Vec2{static_cast<float>((*v)[0].get<double>()), static_cast<float>((*v)[1].get<double>())};
}

std::optional<Color> PackageReader::ColorOf(std::string_view key) {
  const json* v = Raw(key);
  if (!v) return std::nullopt;
  // Text that does not parse as a colour and a value that is not text both come back empty, so
  // both are reported as a wrong type.
  auto color = ColorOfValue(*v);
  if (!color) WrongType(key, "颜色 \"#RRGGBB\"");
  return color;
}

const json* PackageReader::Array(std::string_view key) {
  return Typed(key, &json::is_array, "数组");
}

const json* PackageReader::Object(std::string_view key) {
  return Typed(key, &json::is_object, "对象");
}

std::vector<std::string> PackageReader::Strings(std::string_view key) {
  std::vector<std::string> out;
  const json* v = Array(key);
  if (!v) return out;
  for (const json& s : *v) {
    if (!s.is_string()) {
      WrongType(key, "文字的数组");
      // One bad element discards the whole list, including the strings already collected.
      return {};
    }
    out.push_back(s.get<std::string>());
  }
  return out;
}

void PackageReader::ReportUnknownKeys() const {
  if (quiet_ || knowAll_) return;
  for (const auto& [key, value] : node_->items())
    if (std::find(known_.begin(), known_.end(), key) == known_.end())
      Report("UI包未知字段：" + path_ + " " + key);
}

}  // namespace toolkit
