/*
 * Reads and writes decimals the same way under any locale. Parse handles the words for infinity
 * and NaN, checks the form by hand and only then lets a stream convert. The float reader narrows
 * the double that Parse gives, and Write tests its fallback text with ParseDecimal.
 */
#include "engine/decimal_text.h"

#include <charconv>
#include <cmath>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

namespace engine {
namespace {

bool Digit(char c) {
  return c >= '0' && c <= '9';
}

// Lowers only A to Z in `text`, so `word` must be given in lower case.
bool SameWord(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != word[i]) return false;
  }
  return true;
}

// Whether `text` has the decimal form, the sign already removed.
bool DecimalForm(std::string_view text) {
  size_t i = 0, digits = 0;
  while (i < text.size() && Digit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && Digit(text[i])) ++i, ++digits;
  }
  // "5." and ".5" pass, a lone "." does not.
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const size_t start = i;
    while (i < text.size() && Digit(text[i])) ++i;
    if (i == start) return false;
  }
  return i == text.size();
}

bool Parse(std::string_view text, double& out) {
  const bool negative = !text.empty() && text.front() == '-';
  const std::string_view body = negative ? text.substr(1) : text;
  if (SameWord(body, "inf") || SameWord(body, "infinity")) {
    out = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return true;
  }
  if (SameWord(body, "nan")) {
    out = negative ? -std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  // The stream alone would take leading spaces, a '+' or trailing text, so the form is settled
  // first.
  if (!DecimalForm(body)) return false;
  // The classic locale reads '.' as the decimal point whatever the process's locale says.
  std::istringstream in{std::string(text)};
  in.imbue(std::locale::classic());
  double value = 0;
  in >> value;
  // "1e999" has a valid form but overflows double, and is refused before `out` is touched.
  if (in.fail() || !std::isfinite(value)) return false;
  out = value;
  return true;
}

template <typename T>
std::string Write(T value) {
#if defined(__cpp_lib_to_chars)
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  if (ec == std::errc()) return std::string(text, end);
#endif
  // As to_chars writes them.
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  std::string written;
  // Adds a digit at a time until the text reads back: 0.5 ends at once, 0.25 needs two. The
  // overload for T does the reading, so a float has to match only as a float.
  for (int digits = 1; digits <= std::numeric_limits<T>::max_digits10; ++digits) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::setprecision(digits) << value;
    written = out.str();
    T back = 0;
    if (ParseDecimal(written, back) && back == value) break;
  }
  return written;
}

}  // namespace

std::string WriteDecimal(double value) {
  return Write(value);
}

std::string WriteDecimal(float value) {
  return Write(value);
}

bool ParseDecimal(std::string_view text, double& out) {
  return Parse(text, out);
}

bool ParseDecimal(std::string_view text, float& out) {
  double value = 0;
  if (!Parse(text, value)) return false;
  // Infinity and NaN skip the range test; 1e39 is refused, being above the float maximum of about
  // 3.4e38.
  if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(value);
  return true;
}

}  // namespace engine
