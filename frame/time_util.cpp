/*
 * Reads the wall clock and converts stored time stamps. GetSeconds and KnownSeconds use local
 * time, while GetDate adds a fixed eight hours to UTC, so its day does not depend on the device's
 * zone. Stamps pass through PlayerPrefsMgr as 64-bit integers.
 */
#include "frame/time_util.h"

#include "engine/engine.h"
#include "frame/player_prefs_mgr.h"

namespace TimeUtil {
namespace {

int64_t YearStartMs(int year) {
  engine::DateTime t;
  t.year = year;
  return engine::MsFromCivil(t);
}

}  // namespace

double GetSeconds() {
  return static_cast<double>(engine::Engine::Inst().clock().LocalNowMs()) / 1000.0;
}

std::string GetDate() {
  const int64_t utc8 = engine::Engine::Inst().clock().UtcNowMs() + 8 * 3600 * 1000;
  return engine::FormatDate(engine::CivilFromMs(utc8));
}

bool IsKnownLocalMs(int64_t localMs) {
  // The upper bound is the start of the year after the last known one and is itself excluded, so
  // all of 2200 counts.
  static const int64_t first = YearStartMs(FirstKnownYear), after = YearStartMs(LastKnownYear + 1);
  return localMs >= first && localMs < after;
}

std::optional<double> KnownSeconds() {
  const int64_t ms = engine::Engine::Inst().clock().LocalNowMs();
  if (!IsKnownLocalMs(ms)) return std::nullopt;
  return static_cast<double>(ms) / 1000.0;
}

int64_t DecodeStamp(int64_t stored) {
  // A stored -2 becomes 4294967294, while -1 is left alone as the "never set" mark.
  if (stored < -1 && stored >= INT32_MIN) return stored + (int64_t{1} << 32);
  return stored;
}

int64_t ReadStamp(std::string_view key, int64_t defaultValue) {
  return DecodeStamp(PlayerPrefsMgr::GetInt64(key, defaultValue));
}

void WriteStamp(std::string_view key, int64_t seconds) {
  // Any negative value is stored as -1, since DecodeStamp would turn others in the 32-bit range
  // into late dates.
  PlayerPrefsMgr::SetInt64(key, seconds < 0 ? -1 : seconds);
}

}  // namespace TimeUtil
