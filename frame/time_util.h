#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Wall-clock readings for lives, the sign-in calendar and the launch log.
namespace TimeUtil {

// Seconds, with fraction, from 1970-01-01 00:00 to the current local wall-clock time.
double GetSeconds();
// Today in UTC+8 as "yyyy-MM-dd".
std::string GetDate();

// The local wall clock is known when its date lies in the years 2000 to 2200: a clock outside them
// was set wrong (or ran out of its range), and what is measured on it grants nothing.
constexpr int FirstKnownYear = 2000;
constexpr int LastKnownYear = 2200;
bool IsKnownLocalMs(int64_t localMs);
// GetSeconds() while the clock is known, else nullopt.
std::optional<double> KnownSeconds();

// A time stamp in the store, in whole seconds, 64 bits wide. Stamps up to 2038 are stored as
// before; an older store kept those up to 2106 as the bits of an unsigned 32-bit count, which read
// as a negative number: they are read back as that count. A 64-bit stamp read by a 32-bit reader
// gives the same low bits, so both kinds of reader agree until 2106. -1 is the "never set" mark.
int64_t DecodeStamp(int64_t stored);
int64_t ReadStamp(std::string_view key, int64_t defaultValue);
void WriteStamp(std::string_view key, int64_t seconds);

}  // namespace TimeUtil
