/*
 * Recovers text that may be Base64 with a marker word scattered through it, and converts bytes to
 * and from Base64. DecodeMarkedText cuts the markers out and passes the rest to DecodeBase64,
 * which turns characters into 6-bit values through Sextet. No state is kept between calls, and
 * malformed input gives nullopt, not partial output.
 */
#include "frame/data_marker.h"

namespace {

int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::optional<std::string> DecodeBase64(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 3 / 4);
  unsigned buffer = 0;
  int bits = 0;
  int padding = 0;
  size_t symbols = 0;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    const int v = Sextet(c);
    if (v < 0 || padding > 0) return std::nullopt;  // a stray character, or data after padding
    // Only the low `bits` bits are still unread. For "TWE=", T=19 and W=22 give 1238; shifting
    // right by 4 yields 77, 'M', and leaves 4 bits for the next symbol.
    buffer = (buffer << 6) | static_cast<unsigned>(v);
    bits += 6;
    ++symbols;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
    }
  }
  // A single leftover symbol carries 6 bits, too few for a byte.
  if (symbols % 4 == 1 || padding > 2) return std::nullopt;
  // Padding may be absent, but if present it must complete a group of four: "TWE" and "TWE=" pass,
  // "TWE==" fails.
  if (padding > 0 && (symbols + padding) % 4 != 0) return std::nullopt;
  return out;
}

std::string EncodeBase64(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned n = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out.push_back(kAlphabet[(n >> s) & 63]);
  }
  if (i < bytes.size()) {
    // One leftover byte gives two symbols and "==", two give three and "=": "M" becomes "TQ==".
    unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out.push_back(kAlphabet[(n >> 18) & 63]);
    out.push_back(kAlphabet[(n >> 12) & 63]);
    out.push_back(i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

std::optional<std::string> DecodeMarkedText(std::string_view text, std::string_view marker) {
  // An empty marker must leave here, since the loop below would match it forever without
  // advancing.
  if (marker.empty() || text.find(marker) == std::string_view::npos) return std::string(text);
  std::string stripped;
  stripped.reserve(text.size());
  size_t pos = 0;
  while (true) {
    const size_t at = text.find(marker, pos);
    stripped.append(text.substr(pos, at == std::string_view::npos ? std::string_view::npos : at - pos));
    if (at == std::string_view::npos) break;
    pos = at + marker.size();
  }
  return DecodeBase64(stripped);
}
