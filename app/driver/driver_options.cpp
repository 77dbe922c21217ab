/*
 * Turns the command line into a DriverOptions, or into the reason there is none. Defaults are
 * filled in first and the arguments are then read left to right, so a repeated option keeps its
 * last value, while --pref values add up in order. Reading stops at the first mistake, which
 * leaves a null result and a message in `error`; a null result with an empty `error` means the
 * help was asked for. Values are only checked and converted here: no file is opened and no store
 * is written.
 */
#include "app/driver/driver_options.h"

#include <algorithm>
#include <iterator>

#include "app/driver/command_line.h"
#include "engine/clock.h"

namespace {

// Gives width and height, and writes `top` only when the whole text is accepted: "720x1280x48"
// gives 720, 1280 and a top of 48.
std::optional<std::pair<int, int>> ParseScreen(std::string_view text, int& top) {
  std::vector<int64_t> parts;
  size_t start = 0;
  // With `<=` a trailing 'x' still yields an empty last part for ParseInt instead of being
  // dropped. After the real last part `start` is size + 1, which ends the loop.
  while (start <= text.size()) {
    size_t end = text.find('x', start);
    if (end == std::string_view::npos) end = text.size();
    auto v = ParseInt(text.substr(start, end - start));
    // The upper bound makes the casts to int below exact. Zero passes here because the inset may
    // be zero; width and height are tested for it afterwards.
    if (!v || *v < 0 || *v > 100000) return std::nullopt;
    parts.push_back(*v);
    start = end + 1;
  }
  if (parts.size() < 2 || parts.size() > 3 || parts[0] == 0 || parts[1] == 0) return std::nullopt;
  // Set for two parts as well, so a later "800x600" clears the inset an earlier --screen left
  // behind.
  top = parts.size() == 3 ? static_cast<int>(parts[2]) : 0;
  return std::pair<int, int>(static_cast<int>(parts[0]), static_cast<int>(parts[1]));
}

}  // namespace

// The first line must stay the short usage line with its line break: main prints the text up to
// there ahead of an error message.
const char* DriverUsage() {
  return "usage: pelmora-driver [OPTION]... < COMMANDS\n"
         "Runs the whole game without a window: one command a line on standard input, one JSON answer\n"
         "a line on standard output, logs on standard error. Besides the commands of driver.md,\n"
         "phb TAB answers the leaderboard tab TAB (0 today, 1 this week, 2 all time) as the game holds\n"
         "it: signedIn, player, name, me, entries, and rows (the players of the window's rows in order);\n"
         "the tab loads again on the next frame.\n"
         "  --assets DIR            the game's assets folder (default: the build's)\n"
         "  --overlay DIR           a file here replaces the asset of the same path "
         "(DIR/cfg/dadad_levels/12)\n"
         "  --store FILE            the store file, created when missing (default: a temporary one, removed "
         "at exit)\n"
         "  --pref KEY=int:N        a value written into the store before the game wakes; KEY=str:TEXT for a "
         "text "
         "(repeatable)\n"
         "  --seed N                the seed of the engine's random generator (default 1)\n"
         "  --now YYYY-MM-DDTHH:MM:SS  the device's local time when the game wakes (default "
         "2026-01-01T12:00:00)\n"
         "  --utc-offset +HH:MM     the device's time zone (default +00:00)\n"
         "  --lang KEY              the device's language: English, German, Japanese, ... (default English)\n"
         "  --screen WxH[xTOP]      the screen in pixels and its top inset (default 720x1280x0)\n"
         "  --consent ask|personalized|non-personalized  the advert consent: ask shows the game's question "
         "(default non-personalized)\n"
         "  --web sim|live          sim: web requests answer from the web command's table; live: the real "
         "network (default sim)\n"
         "  --server URL            the game's own server: every endpoint of the game is set from it\n"
         "  --verbose               routine log lines on standard error too (warnings and errors always "
         "show)\n"
         "  --draw-frames           every frame recorded for drawing as a window does (screenshots then show "
         "what "
         "a window shows)\n"
         "  -h, --help              this text\n"
         "Commands of the keyboard: text \"TEXT\" types TEXT (UTF-8) into the text field that has the\n"
         "focus; key backspace erases its last character; key back is the platform's back key.\n";
}

std::optional<DriverOptions> ParseDriverOptions(const std::vector<std::string>& args, std::string& error) {
  DriverOptions o;
  o.assets = PELMORA_ASSETS_DIR;
  // Dereferenced without a test because the text is a constant in the form the parser takes; a new
  // default must keep that form and match the usage text.
  o.localNowMs = engine::MsFromCivil(*engine::ParseDateTime("2026-01-01T12:00:00"));
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    // Wins over whatever follows it, but a mistake earlier on the line has already returned.
    // Clearing `error` is what lets the caller tell help from a failure.
    if (name == "--help" || name == "-h") {
      error.clear();
      return std::nullopt;
    }
    if (name == "--verbose") {
      o.verbose = true;
      continue;
    }
    if (name == "--draw-frames") {
      o.drawFrames = true;
      continue;
    }
    // Names are checked before a value is looked for, so an unknown last option is reported as
    // unknown and not as lacking a value. A new option with a value needs an entry here and a
    // branch below.
    static constexpr std::string_view kValued[] = {"--assets", "--overlay", "--store",      "--pref",
                                                   "--seed",   "--now",     "--utc-offset", "--consent",
                                                   "--lang",   "--screen",  "--web",        "--server"};
    if (std::find(std::begin(kValued), std::end(kValued), name) == std::end(kValued)) {
      error = "unknown option " + name;
      return std::nullopt;
    }
    if (i + 1 >= args.size()) {
      error = "option " + name + " needs a value";
      return std::nullopt;
    }
    // Steps over the value so the loop doesn't read it as an option. It is taken as it stands,
    // even when it starts with "--".
    const std::string& value = args[++i];
    if (name == "--assets") {
      o.assets = value;
    } else if (name == "--overlay") {
      o.overlay = value;
    } else if (name == "--store") {
      o.store = value;
    } else if (name == "--pref") {
      // Splits at the first '=', so a key cannot contain one but a text can: "a=str:b=c" gives key
      // "a" and text "b=c".
      const size_t eq = value.find('=');
      if (eq == std::string::npos || eq == 0) {
        error = "--pref wants KEY=int:N or KEY=str:TEXT";
        return std::nullopt;
      }
      DriverPref p;
      p.key = value.substr(0, eq);
      const std::string typed = value.substr(eq + 1);
      // Searching backwards from position 0 can match only at the start, which makes this a prefix
      // test.
      if (typed.rfind("int:", 0) == 0) {
        auto n = ParseInt(std::string_view(typed).substr(4));
        // Checked in 64 bits before the cast, so 2147483648 is refused rather than wrapped.
        if (!n || *n < INT32_MIN || *n > INT32_MAX) {
          error = "--pref " + p.key + ": not a 32-bit integer";
          return std::nullopt;
        }
        p.intValue = static_cast<int>(*n);
      } else if (typed.rfind("str:", 0) == 0) {
        // Only the text branch touches isInt; the integer branch relies on its default.
        p.isInt = false;
        p.strValue = typed.substr(4);
      } else {
        error = "--pref wants KEY=int:N or KEY=str:TEXT";
        return std::nullopt;
      }
      o.prefs.push_back(std::move(p));
    } else if (name == "--seed") {
      auto n = ParseInt(value);
      // The range is that of uint32_t, 0 to 4294967295, so the cast keeps the value.
      if (!n || *n < 0 || *n > UINT32_MAX) {
        error = "--seed wants a whole number";
        return std::nullopt;
      }
      o.seed = static_cast<uint32_t>(*n);
    } else if (name == "--now") {
      auto t = engine::ParseDateTime(value);
      if (!t) {
        error = "--now wants YYYY-MM-DDTHH:MM:SS";
        return std::nullopt;
      }
      // Kept as local time. DriverContext subtracts the offset once all options are read, so --now
      // and --utc-offset may come in either order.
      o.localNowMs = engine::MsFromCivil(*t);
    } else if (name == "--utc-offset") {
      auto off = engine::ParseUtcOffset(value);
      if (!off) {
        error = "--utc-offset wants +HH:MM";
        return std::nullopt;
      }
      o.utcOffsetSeconds = *off;
    } else if (name == "--consent") {
      // Keep these words in step with DriverContext, which takes any word other than ask and
      // personalized as non-personalized.
      if (value != "ask" && value != "personalized" && value != "non-personalized") {
        error = "--consent wants ask, personalized or non-personalized";
        return std::nullopt;
      }
      o.consent = value;
    } else if (name == "--web") {
      // DriverContext compares with "live" alone, and the browser build answers from the simulated
      // table for either word.
      if (value != "sim" && value != "live") {
        error = "--web wants sim or live";
        return std::nullopt;
      }
      o.web = value;
    } else if (name == "--server") {
      // Only the scheme is looked at, in lower case; the rest is passed on as typed.
      if (!value.starts_with("http://") && !value.starts_with("https://")) {
        error = "--server wants an http or https address";
        return std::nullopt;
      }
      o.server = value;
    } else if (name == "--lang") {
      o.language = value;
    } else if (name == "--screen") {
      // The inset goes straight into the options; on failure they are discarded whole.
      auto wh = ParseScreen(value, o.screenTop);
      if (!wh) {
        error = "--screen wants WxH or WxHxTOP";
        return std::nullopt;
      }
      o.screenW = wh->first;
      o.screenH = wh->second;
    } else {
      // Reached only by a name listed in kValued that has no branch above.
      error = "unknown option " + name;
      return std::nullopt;
    }
  }
  // `error` is left untouched on success, so callers test the result first.
  return o;
}
