/*
 * Holds the run's web client pointer and the two percent-encoders for addresses. NormaliseUrl
 * repairs a whole address and keeps its escapes, while PercentEncode makes one value fit inside an
 * address and escapes "%" too unless `keep` holds it.
 */
#include "engine/web.h"

#include <cctype>
#include <cstdio>

#include "engine/run_state.h"

namespace engine {

WebClient* WebClient::Inst() {
  return FindInstanceOf<WebClient>();
}

void WebClient::Install(WebClient* client) {
  InstanceOf<WebClient>() = client;
}

namespace {

bool IsHex(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

std::string NormaliseUrl(std::string_view url) {
  static constexpr std::string_view kNeverInUri = "<>\"\\^`{|} ";
  std::string out;
  out.reserve(url.size());
  for (size_t i = 0; i < url.size(); ++i) {
    const char c = url[i];
    const auto u = static_cast<unsigned char>(c);
    // A "%" counts as an escape only with two hex digits after it: "%2F" stays, "100%" becomes
    // "100%25". A second pass therefore changes nothing.
    const bool escape = c == '%' && i + 2 < url.size() && IsHex(url[i + 1]) && IsHex(url[i + 2]);
    if (u < 0x21 || u >= 0x7F || kNeverInUri.find(c) != std::string_view::npos || (c == '%' && !escape)) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", u);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

std::string PercentEncode(std::string_view text, std::string_view keep) {
  std::string out;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~' || keep.find(c) != std::string_view::npos) {
      out += c;
    } else {
      // Room for "%", two digits and the terminating null.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", u);
      out += hex;
    }
  }
  return out;
}

}  // namespace engine
