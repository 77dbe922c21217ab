#pragma once

#include <string>

// Wall-clock readings for lives, the sign-in calendar and the launch log.
namespace TimeUtil {

// Seconds, with fraction, from 1970-01-01 00:00 to the current local wall-clock time.
double GetSeconds();
// Today in UTC+8 as "yyyy-MM-dd".
std::string GetDate();

}  // namespace TimeUtil
