#pragma once

#include <cstdint>
#include <string>

// A reward that lasts a number of seconds of the device's wall clock from when it is given (the
// unlimited lives). Its end is a stored stamp, so it runs out while the game is closed too. The
// wall clock may be set back: so that this never makes the period last longer, the period keeps
// the last reading it ran at, and a later reading earlier than that keeps the time the period had
// left then instead of what the stamp would give. A clock set forward ends it sooner, as time that
// passed would. While the clock is unknown (outside the years 2000 to 2200) the period does not run
// and nothing stored changes; a period given meanwhile starts once the clock is known again.
//
// Nor does any period ever have more left than the longest one given (a store that holds a later
// end, from a clock set back before this rule or a damaged value, is read as that much).
//
// Stored: the end ("endKey", 0 for none), the reading it last ran at ("endKey" + "Seen") and
// the seconds given while the clock was unknown ("endKey" + "Owed").
class WallPeriod {
 public:
  WallPeriod(std::string endKey, int longestSeconds);

  // Seconds left, 0 when it is over or the clock is unknown. Follows the clock first.
  double Left();
  bool Running() { return Left() > 0; }
  // A period of `seconds` from now; a running one is replaced, not extended.
  void Start(int seconds);
  // Takes in the clock's reading: a reading earlier than the last keeps the time that was left.
  // Called every frame and before every answer.
  void Follow();
  // The stored end (a whole second), for tests and the window texts.
  int64_t End() const;

 private:
  std::string endKey_, seenKey_, owedKey_;
  int longest_;
};
