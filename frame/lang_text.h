#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

// The texts of the current language, looked up by key. A key is the simplified-Chinese text itself
// ("得分{0}"), so an untranslated key still reads as Chinese.
//
// A locale file "cfg/locales/<file>" holds one entry per line: key "=" text. The key is trimmed;
// the text runs from the first "=" to the next "=" (or the end of the line) and is kept as it is.
// Lines without "=" are ignored; of two entries with one key the first wins.
class LangText {
 public:
  // The text of `key` in the current language, or null (with an error line naming the key).
  static const std::string* Get(std::string_view key);

  // The text for a UI object: the looked-up text, or the key itself when the key is empty or has
  // no (or an empty) text.
  static std::string Localize(std::string_view key);
  // Localize, then replace the numbered placeholders "{0}", "{1}", ... by the arguments.
  template <class... Args>
  static std::string Format(std::string_view key, const Args&... args);

  static std::unordered_map<std::string, std::string> ParseFile(std::string_view text);
  static std::string FormatPlaceholders(std::string_view pattern, const std::string* args, size_t count);

  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  // The texts of the bound run's language, loaded on first use.
  struct Loaded {
    std::string LoadedLge_;
    std::unordered_map<std::string, std::string, Hash, std::equal_to<>> Texts_;
  };

 private:
  static Loaded& Texts();
};

namespace lang_detail {
inline std::string ToText(const std::string& s) {
  return s;
}
inline std::string ToText(std::string_view s) {
  return std::string(s);
}
inline std::string ToText(const char* s) {
  return s;
}
template <class T>
std::string ToText(const T& v) {
  return std::to_string(v);
}
}  // namespace lang_detail

template <class... Args>
std::string LangText::Format(std::string_view key, const Args&... args) {
  const std::string texts[] = {std::string(), lang_detail::ToText(args)...};
  return FormatPlaceholders(Localize(key), texts + 1, sizeof...(Args));
}
