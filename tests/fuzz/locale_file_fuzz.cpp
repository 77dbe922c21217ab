// Fuzz target of the locale files: any text reads into entries whose keys are trimmed and hold no
// line break or "=", whose texts hold neither, one entry at most for each line with an "=", and a
// later entry of a key never replaces the first.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/lang_text.h"
#include "tests/fuzz/fuzz_run.h"

namespace {

bool Space(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto entries = LangText::ParseFile(text);
  size_t linesWithEquals = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    if (text.substr(start, end - start).find('=') != std::string::npos) ++linesWithEquals;
    start = end + 1;
  }
  FuzzCheck(entries.size() <= linesWithEquals, "one entry at most for each line with an '='");
  for (const auto& [key, value] : entries) {
    FuzzCheck(key.empty() || (!Space(key.front()) && !Space(key.back())), "a key is trimmed");
    FuzzCheck(key.find_first_of("\r\n=") == std::string::npos, "a key holds no line break and no '='");
    FuzzCheck(value.find_first_of("\r\n=") == std::string::npos, "a text holds no line break and no '='");
  }
  // An entry added at the end for a key that is already there changes nothing.
  if (!entries.empty()) {
    const auto& [key, value] = *entries.begin();
    const auto again = LangText::ParseFile(text + "\n" + key + "=" + value + "+later");
    auto it = again.find(key);
    FuzzCheck(again.size() == entries.size() && it != again.end() && it->second == value,
              "the first entry of a key wins");
  }
  return 0;
}
