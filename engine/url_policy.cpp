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

std::string Lower(std::string_view s) {
  std::string out(s);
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
