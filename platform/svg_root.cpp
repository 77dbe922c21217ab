#include "platform/svg_root.h"

#include <charconv>
#include <cmath>

#include "engine/decimal_text.h"

namespace {

bool Space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool Letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// An attribute's name: a letter, then letters, digits and "_:.-".
bool NameChar(char c) {
  return Letter(c) || (c >= '0' && c <= '9') || c == '_' || c == ':' || c == '.' || c == '-';
}

#if !defined(__cpp_lib_to_chars)
// How many characters at the start of `t` are a decimal number in the form from_chars reads by
// default: an optional '-', then "infinity", "inf" or "nan" in any case, or digits with an optional
// '.' and fraction (at least one digit) and an exponent when one follows in full. 0 when none.
size_t DecimalLength(std::string_view t) {
  size_t i = !t.empty() && t[0] == '-' ? 1 : 0;
  const auto word = [&](std::string_view w) {
    if (t.size() - i < w.size()) return false;
    for (size_t k = 0; k < w.size(); ++k) {
      const char c = t[i + k];
      if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != w[k]) return false;
    }
    return true;
  };
  if (word("infinity")) return i + 8;
  if (word("inf") || word("nan")) return i + 3;
  const auto digit = [&](size_t at) { return at < t.size() && t[at] >= '0' && t[at] <= '9'; };
  size_t digits = 0;
  for (; digit(i); ++i) ++digits;
  if (i < t.size() && t[i] == '.')
    for (++i; digit(i); ++i) ++digits;
  if (digits == 0) return 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    if (digit(j)) {
      while (digit(j)) ++j;
      i = j;
    }
  }
  return i;
}
#endif

// A number at the start of `t`, as from_chars reads it after an optional '+'; `used` is how many
// characters it took. Null when `t` does not start with one (or it is beyond a float).
std::optional<float> LeadingNumber(std::string_view t, size_t& used) {
  const size_t sign = !t.empty() && t[0] == '+' ? 1 : 0;
  if (sign && t.size() > 1 && t[1] == '-') return std::nullopt;
  float v = 0;
#if defined(__cpp_lib_to_chars)
  const auto [end, ec] = std::from_chars(t.data() + sign, t.data() + t.size(), v);
  if (ec != std::errc()) return std::nullopt;
  used = static_cast<size_t>(end - t.data());
#else
  // No floating-point from_chars in this standard library (the browser build's): the longest start
  // in from_chars' form, read by the project's locale-free reader.
  const size_t length = DecimalLength(t.substr(sign));
  if (length == 0 || !engine::ParseDecimal(t.substr(sign, length), v)) return std::nullopt;
  used = sign + length;
#endif
  return v;
}

// A length in pixels: a number, with "px" or nothing after it.
std::optional<float> Pixels(std::string_view t) {
  size_t used = 0;
  const std::optional<float> v = LeadingNumber(t, used);
  if (!v || (used != t.size() && t.substr(used) != "px")) return std::nullopt;
  return v;
}

// Four numbers apart by white space or commas, the last two positive: a view box.
std::optional<std::array<float, 4>> ViewBox(std::string_view t) {
  std::array<float, 4> box{};
  size_t at = 0;
  const auto separators = [&] {
    while (at < t.size() && (Space(t[at]) || t[at] == ',')) ++at;
  };
  for (float& f : box) {
    separators();
    size_t used = 0;
    const std::optional<float> v = LeadingNumber(t.substr(at), used);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    f = *v;
    at += used;
    if (at < t.size() && !Space(t[at]) && t[at] != ',') return std::nullopt;  // "10px", "1e"
  }
  separators();
  if (at != t.size() || !(box[2] > 0) || !(box[3] > 0)) return std::nullopt;
  return box;
}

// Where the root element's '<' stands: the first "<svg" tag outside a comment. npos with the
// reason in `why` when there is none.
size_t FindRoot(std::string_view text, std::string& why) {
  for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
    if (text.compare(at, 4, "<!--") == 0) {
      const size_t end = text.find("-->", at + 4);
      if (end == std::string_view::npos) {
        why = "a comment before the <svg> element never ends";
        return end;
      }
      at = end + 2;
      continue;
    }
    if (text.compare(at, 4, "<svg") != 0) continue;
    const char next = at + 4 < text.size() ? text[at + 4] : '\0';
    if (Space(next) || next == '>' || next == '/' || next == '\0') return at;
  }
  why = "no <svg> element";
  return std::string_view::npos;
}

// Where the tag that runs from `from` ends: its '>' outside quoted values; npos when none.
size_t TagEnd(std::string_view text, size_t from) {
  char quote = 0;
  for (size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i;
    }
  }
  return std::string_view::npos;
}

std::string Quoted(std::string_view value) {
  constexpr size_t kMost = 32;
  return "\"" + std::string(value.substr(0, kMost)) + (value.size() > kMost ? "...\"" : "\"");
}

std::string Decimal(float f) {
  return engine::WriteDecimal(f);
}

}  // namespace

std::optional<SvgRoot> ReadSvgRoot(std::string_view text, std::string* error) {
  std::string why;
  const auto refuse = [&](std::string reason) -> std::optional<SvgRoot> {
    if (error) *error = std::move(reason);
    return std::nullopt;
  };
  const size_t open = FindRoot(text, why);
  if (open == std::string_view::npos) return refuse(why);
  const size_t close = TagEnd(text, open + 4);
  if (close == std::string_view::npos) return refuse("the <svg> tag never ends");
  const std::string_view tag = text.substr(open + 4, close - open - 4);
  SvgRoot root;
  root.body = close + 1;
  root.plain = text[close - 1] != '/';
  // Attributes with their values in double or single quotes, apart by white space; anything else
  // in the tag makes the root not plain.
  size_t at = 0;
  while (at < tag.size()) {
    const char c = tag[at];
    if (Space(c)) {
      ++at;
      continue;
    }
    if (!Letter(c)) {
      root.plain = false;
      // A stray quote opens a quoted run as it does for the tag's end.
      const size_t end = c == '"' || c == '\'' ? tag.find(c, at + 1) : at;
      if (end == std::string_view::npos) break;
      at = end + 1;
      continue;
    }
    const size_t nameAt = at;
    while (at < tag.size() && NameChar(tag[at])) ++at;
    const std::string_view name = tag.substr(nameAt, at - nameAt);
    size_t q = at;
    while (q < tag.size() && Space(tag[q])) ++q;
    if (q >= tag.size() || tag[q] != '=') {
      root.plain = false;
      continue;
    }
    ++q;
    while (q < tag.size() && Space(tag[q])) ++q;
    if (q >= tag.size() || (tag[q] != '"' && tag[q] != '\'')) {
      root.plain = false;
      at = q;
      continue;
    }
    const size_t end = tag.find(tag[q], q + 1);
    if (end == std::string_view::npos) {
      root.plain = false;
      break;
    }
    const std::string_view value = tag.substr(q + 1, end - q - 1);
    at = end + 1;
    if (name == "width" || name == "height") {
      const std::optional<float> v = Pixels(value);
      if (!v) {
        root.plain = false;  // another unit: not a size in pixels
      } else if (!std::isfinite(*v) || !(*v > 0)) {
        return refuse("the <svg> element's " + std::string(name) + " is no size: " + Quoted(value));
      } else {
        (name == "width" ? root.width : root.height) = *v;
      }
    } else if (name == "viewBox") {
      root.box = ViewBox(value);
      if (!root.box) root.plain = false;
    } else if (name != "xmlns" && name != "xmlns:xlink" && name != "version") {
      root.plain = false;
    }
  }
  return root;
}

bool SvgNaturalSize(const SvgRoot& root, int& width, int& height) {
  float w = 0, h = 0;
  if (root.width && root.height) {
    w = *root.width, h = *root.height;
  } else if (root.box) {
    w = (*root.box)[2], h = (*root.box)[3];
  } else {
    return false;
  }
  // To the nearest whole pixel, when an int holds it.
  const auto whole = [](float v, int& out) {
    if (!(v + 0.5f < 2147483648.0f)) return false;
    out = static_cast<int>(v + 0.5f);
    return out > 0;
  };
  return whole(w, width) && whole(h, height);
}

std::string PlainSvgTag(const std::array<float, 4>& box) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" +
         Decimal(box[2]) + "\" height=\"" + Decimal(box[3]) + "\" viewBox=\"" + Decimal(box[0]) + " " +
         Decimal(box[1]) + " " + Decimal(box[2]) + " " + Decimal(box[3]) + "\">";
}
