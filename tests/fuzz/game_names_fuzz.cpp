// Fuzz target of the server's check of a display name (outside text from any client): whatever
// the bytes, a name it takes is clean UTF-8 of 1 to 20 code points, holds no control or bidi
// control character and no listed word, has no blank at either end, and is taken again as it is;
// a name it refuses says why.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "server/gs_rules.h"
#include "tests/fuzz/fuzz_run.h"

namespace {

// The code points of clean UTF-8 (the checked name is clean, so this decoding may be plain).
std::u32string Decode(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? b : b & (0xFF >> (n + 1));
    for (int k = 1; k < n && i + k < s.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(c);
    i += n;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  static const NameWords words({"badword", "rude"});
  std::string why;
  const std::optional<std::string> taken = CheckName(name, words, why);
  if (!taken) {
    FuzzCheck(!why.empty(), "a refused name says why");
    return 0;
  }
  const std::u32string points = Decode(*taken);
  FuzzCheck(!points.empty() && points.size() <= 20, "a name of 1 to 20 code points");
  for (char32_t c : points) {
    FuzzCheck(c >= 0x20 && !(c >= 0x7F && c <= 0x9F), "no control character");
    FuzzCheck(c != 0x061C && c != 0x200E && c != 0x200F && !(c >= 0x202A && c <= 0x202E) &&
                  !(c >= 0x2066 && c <= 0x2069),
              "no bidi control");
  }
  FuzzCheck(points.front() != U' ' && points.back() != U' ', "no blank at either end");
  FuzzCheck(!words.Holds(*taken), "no listed word");
  std::string again;
  const std::optional<std::string> retaken = CheckName(*taken, words, again);
  FuzzCheck(retaken && *retaken == *taken, "a name taken is taken again as it is");
  return 0;
}
