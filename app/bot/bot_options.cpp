/*
 * Turns the words of the command line into a BotOptions in one pass from left to right. An option
 * that takes a value pulls in the next word through a shared lambda that moves the loop's index
 * on, and a second lambda adds the whole-number and range check for the counts and the seed. The
 * first problem ends the parse with a message in error; a request for help ends it as well but
 * leaves error empty, which is how the caller tells the two apart.
 */
#include "app/bot/bot_options.h"

#include <charconv>
#include <cstdint>

#include "engine/decimal_text.h"

namespace {

// The check on p demands that the number runs to the end of the text, so "12x" gives nullopt, as
// do an empty text and one too large for 64 bits. "-5" is a valid number here and is left to the
// callers' range checks.
std::optional<int64_t> Number(std::string_view text) {
  int64_t v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
  return v;
}

constexpr int kLastLevel = 5000;

}  // namespace

const char* BotUsage() {
  return "usage: pelmora-bot [--levels A-B[,...]] [--plays N] [--strategy random|greedy|tools|plan[,...]]\n"
         "                   [--pace S] [--assist] [--jobs N] [--seed N] [--json] [--assets DIR]\n"
         "Plays levels on the game's headless board and reports, per level and strategy, the win\n"
         "rate, the moves (or seconds) used and left, the stars and the score.\n"
         "--pace S: the seconds a timed level's player takes over each move (default 0.6; 2 is a\n"
         "person's pace). --assist: every play has the easy assistance on.\n"
         "Exit status: 0 every level was won at least once, 1 a level was never won, 2 bad options\n"
         "or an unreadable level.\n";
}

std::optional<BotOptions> ParseBotOptions(const std::vector<std::string>& args, std::string& error) {
  BotOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moving i here makes the loop's own ++i land behind the value. The reference a stays bound to
    // the option's name, so messages written afterwards still name the option. The next word is
    // taken whatever it looks like, even if it is another option.
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return std::nullopt;
      }
      return args[++i];
    };
    auto positive = [&](int64_t lo, int64_t hi) -> std::optional<int64_t> {
      auto v = value();
      if (!v) return std::nullopt;
      auto n = Number(*v);
      if (!n || *n < lo || *n > hi) {
        error = a + " wants a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                ", not \"" + *v + "\"";
        return std::nullopt;
      }
      return n;
    };
    if (a == "--help" || a == "-h") {
      error.clear();
      return std::nullopt;
    } else if (a == "--levels") {
      auto v = value();
      if (!v) return std::nullopt;
      // Drops the default level, and also the list of an earlier --levels: the last one given
      // counts.
      o.levels.clear();
      // Ranges A-B or single levels, separated by commas.
      size_t start = 0;
      // With <= the empty part after a trailing comma is still looked at and refused, as is an
      // empty value. "3-5,9" gives the levels 3, 4, 5 and 9, and start ends at 6, one past the
      // size. Order and repeats are kept.
      while (start <= v->size()) {
        const size_t comma = std::min(v->find(',', start), v->size());
        const std::string part = v->substr(start, comma - start);
        const size_t dash = part.find('-');
        auto from = Number(part.substr(0, dash));
        // Only the first dash splits: "1-2-3" leaves "2-3" as the upper end, which Number refuses,
        // and "-4" has an empty lower end.
        auto to = dash == std::string::npos ? from : Number(part.substr(dash + 1));
        if (!from || !to || *from < 1 || *to < *from || *to > kLastLevel) {
          error = "--levels wants A-B (or A, or a list of them separated by commas) with 1 <= A <= B <= " +
                  std::to_string(kLastLevel) + ", not \"" + *v + "\"";
          return std::nullopt;
        }
        for (int64_t l = *from; l <= *to; ++l) o.levels.push_back(static_cast<int>(l));
        start = comma + 1;
      }
    } else if (a == "--plays") {
      auto n = positive(1, 100000);
      if (!n) return std::nullopt;
      o.plays = static_cast<int>(*n);
    } else if (a == "--jobs") {
      auto n = positive(1, 256);
      if (!n) return std::nullopt;
      o.jobs = static_cast<int>(*n);
    } else if (a == "--seed") {
      auto n = positive(0, int64_t{UINT32_MAX});
      if (!n) return std::nullopt;
      o.seed = static_cast<uint32_t>(*n);
    } else if (a == "--strategy") {
      auto v = value();
      if (!v) return std::nullopt;
      o.strategies.clear();
      size_t start = 0;
      while (start <= v->size()) {
        const size_t comma = std::min(v->find(',', start), v->size());
        const std::string name = v->substr(start, comma - start);
        if (name == "random") {
          o.strategies.push_back(Strategy::RANDOM);
        } else if (name == "greedy") {
          o.strategies.push_back(Strategy::GREEDY);
        } else if (name == "tools") {
          o.strategies.push_back(Strategy::TOOLS);
        } else if (name == "plan") {
          o.strategies.push_back(Strategy::PLAN);
        } else {
          error = "--strategy knows random, greedy, tools and plan, not \"" + name + "\"";
          return std::nullopt;
        }
        start = comma + 1;
      }
    } else if (a == "--pace") {
      auto v = value();
      if (!v) return std::nullopt;
      double pace = -1;
      // Written as a negated range so that a NaN, which fails both comparisons, is refused too.
      if (!engine::ParseDecimal(*v, pace) || !(pace >= 0 && pace <= 60)) {
        error = "--pace wants seconds from 0 to 60, not \"" + *v + "\"";
        return std::nullopt;
      }
      o.player.pace = pace;
    } else if (a == "--assist") {
      o.player.assist = true;
    } else if (a == "--json") {
      o.json = true;
    } else if (a == "--assets") {
      auto v = value();
      if (!v) return std::nullopt;
      o.assets = *v;
    } else {
      error = "unknown option \"" + a + "\"";
      return std::nullopt;
    }
  }
  return o;
}
