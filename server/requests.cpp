/*
 * Checks what the game sends and turns it into typed rows. Launch and install logs are split at |
 * and checked field by field, error logs are checked as text, and events are read as a JSON array.
 * The parsers keep no state; the first check that fails sets the reason and ends the parse, so a
 * caller gets a complete result or none.
 */
#include "server/requests.h"

#include <charconv>
#include <nlohmann/json.hpp>

namespace {

// The first three limits count bytes, kBatchMax counts events, and kCountMax bounds launch and
// install counts.
constexpr size_t kLaunchMax = 512;
constexpr size_t kReportMax = 16 * 1024;
constexpr size_t kEventsMax = 16 * 1024;
constexpr size_t kBatchMax = 50;
constexpr int64_t kCountMax = 1'000'000;

// from_chars takes no spaces and no plus sign, and the end test refuses 12a. Nine characters at
// most keep the value far from overflow.
std::optional<int64_t> Count(std::string_view text, int64_t min, int64_t max) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < min || v > max) return std::nullopt;
  return v;
}

// Checks the shape only, not whether the month or day exists.
bool IsDate(std::string_view t) {
  if (t.size() != 10 || t[4] != '-' || t[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (t[i] < '0' || t[i] > '9') return false;
  return true;
}

// Keeps empty fields: a||b gives a, an empty one and b, and an empty text gives one empty field.
// The views point into the caller's text, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char sep) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (size_t at; (at = text.find(sep, start)) != std::string_view::npos; start = at + 1)
    out.push_back(text.substr(start, at - start));
  out.push_back(text.substr(start));
  return out;
}

}  // namespace

bool IsOf(std::string_view text, size_t min, size_t max, std::string_view extra) {
  if (text.size() < min || text.size() > max) return false;
  for (char c : text) {
    // Ranges are written out so that the locale has no say in what a letter is.
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    extra.find(c) != std::string_view::npos;
    if (!ok) return false;
  }
  return true;
}

bool IsDeviceId(std::string_view text) {
  return IsOf(text, 1, 64, "-_");
}

bool IsPackageName(std::string_view text) {
  return IsOf(text, 1, 100, "._");
}

bool IsCleanText(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if ((c < 0x20 && c != '\n' && c != '\r' && c != '\t') || c == 0x7F) return false;
      ++i;
      continue;
    }
    // The lead byte gives the length: 0xE2 means 3, while 0x80 to 0xC1 give 0. Bytes from 0xF5 up
    // also come out as 3, which is why the next line tests for more than 0xEF.
    const size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    // The length test must come before the loop, which reads the following bytes.
    if (n == 0 || (n == 3 && c > 0xEF) || i + n > text.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    const auto c1 = static_cast<unsigned char>(text[i + 1]);
    if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F) || (c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 > 0x8F))
      return false;  // overlong forms, surrogates, beyond U+10FFFF
    i += n;
  }
  return true;
}

std::optional<LaunchRow> ParseLaunch(std::string_view log, std::string& why) {
  // The comma sets the reason first and then returns nullopt; the parsers below use the same form.
  if (log.size() > kLaunchMax) return why = "log is too long", std::nullopt;
  const auto f = Split(log, '|');
  // Must come before any f[i] is read. App key and country may be empty, the other fields not.
  if (f.size() != 7) return why = "log wants seven fields joined by |", std::nullopt;
  LaunchRow r;
  const auto launches = Count(f[1], 1, kCountMax);
  const auto channel = Count(f[4], 0, 9999);
  if (!IsDeviceId(f[0])) return why = "bad device id", std::nullopt;
  if (!launches) return why = "bad launch count", std::nullopt;
  if (!IsDate(f[2])) return why = "bad date", std::nullopt;
  if (!IsOf(f[3], 0, 64, "-_")) return why = "bad app key", std::nullopt;
  if (!channel) return why = "bad channel", std::nullopt;
  if (!IsOf(f[5], 0, 8, "")) return why = "bad country", std::nullopt;
  if (!IsOf(f[6], 1, 32, "._-")) return why = "bad version", std::nullopt;
  r.deviceId = f[0];
  r.launches = *launches;
  r.date = f[2];
  r.appKey = f[3];
  r.channel = *channel;
  r.country = f[5];
  r.version = f[6];
  return r;
}

std::optional<ErrorRow> ParseError(std::string_view log, std::string_view apkName, std::string& why) {
  if (log.empty()) return why = "log is empty", std::nullopt;
  if (log.size() > kReportMax) return why = "log is too long", std::nullopt;
  if (!IsCleanText(log)) return why = "log is not clean UTF-8 text", std::nullopt;
  if (!IsOf(apkName, 1, 64, "._/-")) return why = "bad apkName", std::nullopt;
  return ErrorRow{std::string(log), std::string(apkName)};
}

std::optional<InstallRow> ParseInstall(std::string_view log, std::string& why) {
  const auto f = Split(log, '|');
  // 5| is accepted, as count 5 with an empty app key.
  if (log.size() > 128 || f.size() != 2) return why = "log wants COUNT|APPKEY", std::nullopt;
  const auto count = Count(f[0], 1, kCountMax);
  if (!count) return why = "bad count", std::nullopt;
  if (!IsOf(f[1], 0, 64, "-_")) return why = "bad app key", std::nullopt;
  return InstallRow{*count, std::string(f[1])};
}

std::optional<std::vector<EventRow>> ParseEvents(std::string_view device, std::string_view events, std::string& why) {
  if (!IsDeviceId(device)) return why = "bad device id", std::nullopt;
  if (events.size() > kEventsMax) return why = "events is too long", std::nullopt;
  if (!IsCleanText(events)) return why = "events is not clean UTF-8 text", std::nullopt;
  // With false, malformed JSON gives a discarded value instead of an exception, and the array test
  // below refuses it.
  const nlohmann::json j = nlohmann::json::parse(events, nullptr, false);
  if (!j.is_array() || j.empty() || j.size() > kBatchMax)
    return why = "events wants an array of 1 to 50 events", std::nullopt;
  std::vector<EventRow> rows;
  for (const nlohmann::json& e : j) {
    // Types are checked before get, which would throw on a wrong one. One bad event refuses the
    // whole batch.
    if (!e.is_array() || e.size() != 4 || !e[0].is_number_integer() || !e[1].is_string() || !e[2].is_string() ||
        !e[3].is_number_integer())
      return why = "an event wants [seq, name, label, utc_ms]", std::nullopt;
    EventRow r{std::string(device), e[0].get<int64_t>(), e[1].get<std::string>(), e[2].get<std::string>(),
               e[3].get<int64_t>()};
    if (r.seq < 1 || r.utcMs < 0) return why = "bad seq or time", std::nullopt;
    // These sizes are bytes, so a name in a non-Latin script reaches the limit with fewer
    // characters.
    if (r.name.empty() || r.name.size() > 64 || r.label.size() > 200) return why = "bad name or label", std::nullopt;
    rows.push_back(std::move(r));
  }
  return rows;
}
