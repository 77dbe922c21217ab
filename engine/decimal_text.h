#pragma once

#include <string>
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

// Writes `value` as a decimal with the fewest significant digits that ParseDecimal reads back as
// the same value ("inf", "-inf", "nan", "-nan" for those), in the C locale's form whatever the locale is.
// Where the standard library has floating-point std::to_chars, its shortest text; elsewhere the
// shortest "%g" text that reads back.
std::string WriteDecimal(double value);
std::string WriteDecimal(float value);

}  // namespace engine
