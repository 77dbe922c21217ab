#pragma once

#include <string_view>

namespace engine {

// Reads a decimal number that is the whole of `text`, in the form std::from_chars reads by
// default: an optional '-', digits with an optional '.' and fraction (at least one digit in all),
// an optional exponent ('e' or 'E', an optional sign, digits); or "inf", "infinity", "nan" in any
// case. No '+' in front, no spaces, no hexadecimal. The reading does not depend on the C locale.
// A number beyond the type's range is refused. On a refusal `out` is left as it was.
//
// Not every standard library has floating-point std::from_chars (libc++ before 17 lacks it), so
// every build reads decimals here and reads them alike.
bool ParseDecimal(std::string_view text, double& out);
bool ParseDecimal(std::string_view text, float& out);

}  // namespace engine
