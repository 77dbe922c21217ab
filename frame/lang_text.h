#pragma once

#include <string>
#include <string_view>
#include <type_traits>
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
  static std::string Localize(std::string_view key) { return std::string(LocalizedView(key)); }
  // The same without a copy: the view stays valid until the language changes (or as long as `key`
  // when the key itself is the text).
  static std::string_view LocalizedView(std::string_view key);
  // Localize, then replace the numbered placeholders "{0}", "{1}", ... by the arguments.
  template <class... Args>
  static std::string Format(std::string_view key, const Args&... args);
  // Format into `out`, which keeps its capacity: a text formatted again at the same length (a
  // countdown) allocates nothing.
  template <class... Args>
  static void FormatInto(std::string& out, std::string_view key, const Args&... args);

  static std::unordered_map<std::string, std::string> ParseFile(std::string_view text);
  // `pattern` with each placeholder "{n}" below `count` replaced by args[n], into `out`.
  static void FormatPlaceholders(std::string& out, std::string_view pattern, const std::string_view* args,
                                 size_t count);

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
// A placeholder's argument as text: a string is viewed where it lies, anything else is written by
// std::to_string (a number's text is short enough to need no allocation).
class TextArg {
 public:
  TextArg() = default;
  TextArg(const std::string& s) : view_(s) {}
  TextArg(std::string_view s) : view_(s) {}
  TextArg(const char* s) : view_(s) {}
  template <class T>
  requires(!std::is_convertible_v<const T&, std::string_view>) TextArg(const T& v)
      : written_(std::to_string(v)), isWritten_(true) {}
  std::string_view text() const { return isWritten_ ? std::string_view(written_) : view_; }

 private:
  std::string_view view_;
  std::string written_;
  bool isWritten_ = false;
};
}  // namespace lang_detail

template <class... Args>
void LangText::FormatInto(std::string& out, std::string_view key, const Args&... args) {
  const lang_detail::TextArg held[] = {lang_detail::TextArg(), lang_detail::TextArg(args)...};
  std::string_view texts[sizeof...(Args) + 1];
  for (size_t i = 0; i < sizeof...(Args) + 1; ++i) texts[i] = held[i].text();
  FormatPlaceholders(out, LocalizedView(key), texts + 1, sizeof...(Args));
}

template <class... Args>
std::string LangText::Format(std::string_view key, const Args&... args) {
  std::string out;
  FormatInto(out, key, args...);
  return out;
}
