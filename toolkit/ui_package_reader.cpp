#include "toolkit/ui_package_reader.h"

#include <algorithm>

#include "toolkit/ui_services.h"

namespace toolkit {
namespace {

using nlohmann::json;

const json& EmptyObject() {
  static const json empty = json::object();
  return empty;
}

}  // namespace

std::optional<Color> ColorOfValue(const json& v) {
  return v.is_string() ? ParseColor(v.get_ref<const std::string&>()) : std::nullopt;
}

PackageReader::PackageReader(const json& node, std::string path, bool quiet)
    : node_(&node), path_(std::move(path)), quiet_(quiet) {
  if (node.is_object()) return;
  node_ = &EmptyObject();
  Report("UI包字段类型错误：" + path_ + " 应为对象");
}

void PackageReader::Report(const std::string& line) const {
  if (quiet_) return;
  if (UiServices::Get().logError) UiServices::Get().logError(line);
}

void PackageReader::WrongType(std::string_view key, std::string_view expected) const {
  Report("UI包字段类型错误：" + path_ + " " + std::string(key) + " 应为" + std::string(expected));
}

void PackageReader::UnknownValue(std::string_view key, std::string_view value) const {
  Report("UI包未知取值：" + path_ + " " + std::string(key) + "=" + std::string(value));
}

void PackageReader::Missing(std::string_view key) const {
  Report("UI包缺少字段：" + path_ + " " + std::string(key));
}

const json* PackageReader::Raw(std::string_view key) {
  auto it = node_->find(key);
  if (it == node_->end()) return nullptr;
  if (!quiet_) known_.push_back(it.key());
  return &*it;
}

bool PackageReader::Has(std::string_view key) {
  return Raw(key) != nullptr;
}

const json* PackageReader::Typed(std::string_view key, bool (json::*is)() const noexcept,
                                 std::string_view expected) {
  const json* v = Raw(key);
  if (!v || (v->*is)()) return v;
  WrongType(key, expected);
  return nullptr;
}

float PackageReader::Num(std::string_view key, float fallback) {
  const json* v = Typed(key, &json::is_number, "数字");
  return v ? v->get<float>() : fallback;
}

int PackageReader::Int(std::string_view key, int fallback) {
  const json* v = Typed(key, &json::is_number_integer, "整数");
  return v ? v->get<int>() : fallback;
}

bool PackageReader::Flag(std::string_view key, bool fallback) {
  const json* v = Typed(key, &json::is_boolean, "true 或 false");
  return v ? v->get<bool>() : fallback;
}

std::string PackageReader::Str(std::string_view key, std::string fallback) {
  const json* v = Typed(key, &json::is_string, "文字");
  return v ? v->get<std::string>() : std::move(fallback);
}

std::optional<Vec2> PackageReader::Pair(std::string_view key) {
  const json* v = Raw(key);
  if (!v) return std::nullopt;
  if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number()) {
    WrongType(key, "两个数字 [a, b]");
    return std::nullopt;
  }
  return Vec2{(*v)[0].get<float>(), (*v)[1].get<float>()};
}

std::optional<Color> PackageReader::ColorOf(std::string_view key) {
  const json* v = Raw(key);
  if (!v) return std::nullopt;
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
