// Time and life cycle: game time runs only in frames; the wall clock moves on its own when told.
#include <cmath>

#include "app/driver/driver_commands.h"

namespace {

// Caps both `frames N` and `wait S`; at 16 ms a frame, `wait` reaches at most 160000 seconds.
constexpr int64_t kMaxFrames = 10'000'000;
constexpr double kMaxFrameMs = 24.0 * 3600 * 1000;

struct FrameRun {
  int64_t count = 0;
  double ms = 16;
};

Parsed<FrameRun> ParseFrames(Words w) {
  if (w.empty() || w.size() > 2) return Refusal{"frames N [MS]"};
  auto n = ParseInt(w[0].text);
  // Zero is accepted: no frame runs and the answer just gives the current game time.
  if (!n || *n < 0 || *n > kMaxFrames) return Refusal{"frames: N must be a whole number from 0 to 10000000"};
  FrameRun run{*n, 16};
  if (w.size() == 2) {
    auto ms = ParseNumber(w[1].text);
    if (!ms || *ms <= 0 || *ms > kMaxFrameMs)
      return Refusal{"frames: MS must be a positive number of milliseconds"};
    run.ms = *ms;
  }
  return run;
}

// `wait S`: as many 16 ms frames as cover S seconds.
Parsed<FrameRun> ParseWait(Words w) {
  if (w.size() != 1) return Refusal{"wait S"};
  auto s = ParseNumber(w[0].text);
  // The bound is tested on the frame count before rounding, so the cast below stays well inside
  // int64_t.
  if (!s || *s < 0 || *s * 1000 / 16 > kMaxFrames) return Refusal{"wait: S must be a number of seconds"};
  // Rounds up: 1 second is 62.5 frames, so 63 run. Taking off 1e-9 keeps a quotient a hair above a
  // whole number from costing an extra frame.
  return FrameRun{static_cast<int64_t>(std::ceil(*s * 1000.0 / 16.0 - 1e-9)), 16};
}

// Frames stops early once the game asks to quit, so time_ms, read after the run, tells how far it
// really got.
Json RunFrames(DriverContext& game, const FrameRun& run) {
  game.Frames(run.count, run.ms);
  Json j;
  j["ok"] = true;
  j["time_ms"] = Number(game.engine().timeMs());
  return j;
}

// Either a local wall-clock time to set, or milliseconds to move by.
struct ClockMove {
  // When set, MoveClock ignores byMs.
  std::optional<int64_t> localMs;
  double byMs = 0;
};

Parsed<ClockMove> ParseClock(Words w) {
  if (w.size() == 2 && w[0].text == "set") {
    auto when = engine::ParseDateTime(w[1].text);
    if (!when) return Refusal{"clock set wants YYYY-MM-DDTHH:MM:SS"};
    // Still local time: the offset belongs to the game's clock, which a parser doesn't see, so
    // MoveClock takes it off.
    return ClockMove{engine::MsFromCivil(*when), 0};
  }
  if (w.size() != 1 || (w[0].text[0] != '+' && w[0].text[0] != '-'))
    return Refusal{"clock +S, clock -S or clock set YYYY-MM-DDTHH:MM:SS"};
  auto s = ParseNumber(std::string_view(w[0].text).substr(1));
  // The sign is the first character alone: "--5" or "+-5" is no number of seconds.
  if (!s || *s < 0 || *s > 1e11) return Refusal{"clock: S must be a number of seconds up to 1e11"};
  // "-1.5" was parsed as 1.5 without its sign and becomes -1500 ms.
  return ClockMove{std::nullopt, (w[0].text[0] == '-' ? -*s : *s) * 1000.0};
}

Json MoveClock(DriverContext& game, const ClockMove& move) {
  // Fetched anew for each command, because a relaunch replaces the clock.
  engine::ManualClock& clock = game.clock();
  // The clock is set in UTC: with an offset of 7200 seconds, 12:00 local is stored as 10:00.
  if (move.localMs)
    clock.SetUtcMs(*move.localMs - int64_t{clock.UtcOffsetSeconds()} * 1000);
  else
    clock.AdvanceMs(move.byMs);
  return Ok();
}

enum class Lifecycle { Pause, Resume, FocusLost, FocusGained };

Parsed<Lifecycle> ParseLifecycle(Words w) {
  static constexpr std::pair<std::string_view, Lifecycle> kEvents[] = {
      {"pause", Lifecycle::Pause},
      {"resume", Lifecycle::Resume},
      {"focus-lost", Lifecycle::FocusLost},
      {"focus-gained", Lifecycle::FocusGained},
  };
  if (w.size() == 1)
    for (const auto& [name, event] : kEvents)
      if (w[0].text == name) return event;
  return Refusal{"lifecycle pause|resume|focus-lost|focus-gained"};
}

// Pause and focus are two separate engine settings; an event changes one, leaves the other alone
// and runs no frame.
Json Notify(DriverContext& game, const Lifecycle& event) {
  engine::Engine& e = game.engine();
  switch (event) {
    case Lifecycle::Pause:
      e.SetPaused(true);
      break;
    case Lifecycle::Resume:
      e.SetPaused(false);
      break;
    case Lifecycle::FocusLost:
      e.SetFocus(false);
      break;
    case Lifecycle::FocusGained:
      e.SetFocus(true);
      break;
  }
  return Ok();
}

}  // namespace

void AddTimeCommands(DriverCommandTable& table) {
  table.Add(Command("frames", ParseFrames, RunFrames));
  // Shares RunFrames with `frames`, since both parsers give a FrameRun.
  table.Add(Command("wait", ParseWait, RunFrames));
  table.Add(Command("clock", ParseClock, MoveClock));
  table.Add(Command("lifecycle", ParseLifecycle, Notify));
  table.Add(PlainCommand("relaunch", [](DriverContext& game) {
    game.Relaunch();
    return Ok();
  }));
  // The session loop checks for the quit before reading the next line, so this answer is still
  // printed.
  table.Add(PlainCommand("quit", [](DriverContext& game) {
    game.End();
    return Ok();
  }));
}
