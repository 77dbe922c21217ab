/*
 * Decides whether an address may go to the system's opener. UrlRefusal runs its checks in order
 * and returns the reason of the first that fails; an address that passes them all gets nullopt.
 * The character checks come before the scheme is cut out, so the scheme quoted in the last message
 * holds no control or reordering character.
 */
#include "engine/url_policy.h"

#include <array>
#include <cctype>

namespace engine {

namespace {

struct Scheme {
  std::string_view name;
  bool needsHost;  // "scheme://host..."
};
constexpr std::array<Scheme, 4> kSchemes{
    {{"http", true}, {"https", true}, {"mailto", false}, {"market", true}}};

// The length of the bidirectional control that starts `text` in UTF-8 (U+061C, U+200E, U+200F,
// U+202A to U+202E, U+2066 to U+2069), or 0. Such a character reorders what the player is shown:
// an address could read as another one.
size_t BidiControlAt(std::string_view text) {
  // Reads past the end give 0, which matches no byte tested below, so a sequence cut short at the
  // end of the text is no control. U+202E is E2 80 AE and returns 3.
  const auto at = [&](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
  if (at(0) == 0xD8 && at(1) == 0x9C) return 2;
  if (at(0) != 0xE2) return 0;
  const unsigned second = at(1), third = at(2);
  if (second == 0x80 && (third == 0x8E || third == 0x8F || (third >= 0xAA && third <= 0xAE))) return 3;
  if (second == 0x81 && third >= 0xA6 && third <= 0xA9) return 3;
  return 0;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast matters: std::tolower is undefined for a negative char other than EOF.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::optional<std::string> UrlRefusal(std::string_view url) {
  if (url.empty()) return "the address is empty";
  if (url.front() == '-') return "the address starts with a dash";
  for (char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return "the address holds a control character";
  }
  // Trying each byte offset is enough, since the lead bytes D8 and E2 never occur as continuation
  // bytes in valid UTF-8.
  for (size_t i = 0; i < url.size(); ++i)
    if (BidiControlAt(url.substr(i))) return "the address holds a character that reorders its text";
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return "the address has no scheme";
  const std::string scheme = Lower(url.substr(0, colon));
  for (const Scheme& s : kSchemes) {
    if (scheme != s.name) continue;
    std::string_view rest = url.substr(colon + 1);
    if (s.needsHost) {
      if (rest.substr(0, 2) != "//") return "the address has no host";
      rest.remove_prefix(2);
      if (rest.empty() || rest.front() == '/') return "the address has no host";
    }
    if (rest.empty()) return "the address has nothing after its scheme";
    return std::nullopt;
  }
  return "the scheme " + scheme + " is not opened";
}

}  // namespace engine
