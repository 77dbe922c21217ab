#include "frame/wall_period.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "frame/player_prefs_mgr.h"
#include "frame/time_util.h"

WallPeriod::WallPeriod(std::string endKey, int longestSeconds)
    : endKey_(std::move(endKey)),
      seenKey_(endKey_ + "Seen"),
      owedKey_(endKey_ + "Owed"),
      longest_(longestSeconds) {}

int64_t WallPeriod::End() const {
  return TimeUtil::ReadStamp(endKey_, 0);
}

void WallPeriod::Follow() {
  const std::optional<double> known = TimeUtil::KnownSeconds();
  if (!known) return;
  const auto now = static_cast<int64_t>(std::floor(*known));
  if (const int owed = PlayerPrefsMgr::GetCount(owedKey_, 0); owed > 0) {
    PlayerPrefsMgr::SetInt(owedKey_, 0);
    Start(owed);
    return;
  }
  const int64_t end = End();
  if (end <= 0) return;
  const int64_t seen = TimeUtil::ReadStamp(seenKey_, -1);
  // Set back since the last reading: the period keeps what it had left then (nothing, if it had
  // run out: the move does not bring it back).
  const int64_t moved =
      std::min(seen > now ? now + std::max<int64_t>(0, end - seen) : end, now + int64_t{longest_});
  if (moved <= now) {
    TimeUtil::WriteStamp(endKey_, 0);  // over: nothing is left to follow
    TimeUtil::WriteStamp(seenKey_, -1);
    return;
  }
  if (moved != end) TimeUtil::WriteStamp(endKey_, moved);
  if (seen != now) TimeUtil::WriteStamp(seenKey_, now);
}

double WallPeriod::Left() {
  Follow();
  const std::optional<double> known = TimeUtil::KnownSeconds();
  if (!known) return 0;
  return std::max(0.0, static_cast<double>(End()) - *known);
}

void WallPeriod::Start(int seconds) {
  const std::optional<double> known = TimeUtil::KnownSeconds();
  if (!known) {
    // The clock cannot measure it now: the period waits for a known clock, whole.
    PlayerPrefsMgr::SetInt(owedKey_, std::clamp(seconds, 0, longest_));
    return;
  }
  const auto now = static_cast<int64_t>(std::floor(*known));
  TimeUtil::WriteStamp(endKey_, now + std::clamp(seconds, 0, longest_));
  TimeUtil::WriteStamp(seenKey_, now);
}
