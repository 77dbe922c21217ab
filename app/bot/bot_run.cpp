/*
 * Spreads the levels over worker threads and reports them in the order asked. Workers draw the
 * next index from an atomic counter, play the level with each strategy on a table of their own and
 * store the outcome in that level's slot under the mutex. The calling thread alone writes to the
 * streams: it waits for slot 0, then slot 1 and so on, so a level that finishes early is held back
 * until its turn.
 */
#include "app/bot/bot_run.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "app/bot/bot_report.h"
#include "app/bot/bot_table.h"

namespace {

// What became of one level.
struct LevelOutcome {
  // The waiting thread's signal, set for an unreadable level too; without it the wait for that
  // slot would not end.
  bool done = false;
  std::optional<std::string> error;  // the level could not be read
  std::vector<LevelReport> reports;  // one a strategy
};

void Progress(std::ostream& err, int done, int total) {
  constexpr int kWidth = 40;
  // For 3 of 8 levels this is 3 * 40 / 8 = 15 marks; with no levels the bar is full.
  const int filled = total ? done * kWidth / total : kWidth;
  err << "\r[" << std::string(static_cast<size_t>(filled), '#')
      << std::string(static_cast<size_t>(kWidth - filled), ' ') << "] " << done << "/" << total << " levels"
      << std::flush;
}

}  // namespace

uint32_t PlaySeed(uint32_t seed, int level, int play) {
  // A mix of the three (a 32-bit finaliser), so that neighbouring levels and plays draw apart.
  uint32_t h = seed * 0x9e3779b1u ^ static_cast<uint32_t>(level) * 0x85ebca6bu ^
               static_cast<uint32_t>(play) * 0xc2b2ae35u;
  // Shifts folded in by xor and products with odd factors can be undone, so two different values
  // of h stay different to the end.
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return h;
}

int RunBot(const BotOptions& options, std::ostream& out, std::ostream& err, bool progress) {
  const int total = static_cast<int>(options.levels.size());
  std::vector<LevelOutcome> outcomes(static_cast<size_t>(total));
  std::atomic<int> next{0};
  std::mutex lock;
  std::condition_variable finished;

  auto work = [&] {
    BotTable table(options.assets);
    for (int k = next++; k < total; k = next++) {
      const int level = options.levels[static_cast<size_t>(k)];
      LevelOutcome outcome;
      LevelFacts facts;
      outcome.error = table.Check(level, facts);
      if (!outcome.error)
        for (Strategy strategy : options.strategies) {
          std::vector<PlayResult> plays;
          // The seed leaves out the strategy, so play 7 of a level gets the same seed under each
          // strategy and they can be compared.
          for (int play = 0; play < options.plays; ++play)
            plays.push_back(table.Play(level, strategy, PlaySeed(options.seed, level, play), options.player));
          LevelReport r = Summarise(level, strategy, plays);
          r.mode = facts.mode;
          r.x = facts.x;
          r.y = facts.y;
          r.timed = facts.timed;
          r.limit = facts.limit;
          outcome.reports.push_back(std::move(r));
        }
      outcome.done = true;
      // The predicate below reads done under this same mutex. One notification is enough, as only
      // the calling thread waits.
      std::lock_guard guard(lock);
      outcomes[static_cast<size_t>(k)] = std::move(outcome);
      finished.notify_one();
    }
  };
  std::vector<std::thread> workers;
  for (int j = 0; j < std::min(options.jobs, total); ++j) workers.emplace_back(work);

  // The reports go out in level order as soon as each level and those before it are done.
  if (!options.json) WriteTableHeader(out);
  int unreadable = 0, neverWon = 0;
  for (int k = 0; k < total; ++k) {
    LevelOutcome outcome;
    {
      std::unique_lock guard(lock);
      finished.wait(guard, [&] { return outcomes[static_cast<size_t>(k)].done; });
      // Moved out so that the printing below runs without holding up the workers.
      outcome = std::move(outcomes[static_cast<size_t>(k)]);
    }
    const int level = options.levels[static_cast<size_t>(k)];
    if (outcome.error) {
      ++unreadable;
      if (progress) err << '\n';
      err << "level " << level << ": cannot be read: " << *outcome.error << '\n';
    } else {
      int wins = 0;
      for (const LevelReport& r : outcome.reports) {
        wins += r.wins;
        options.json ? WriteJsonLine(out, r) : WriteTableLine(out, r);
      }
      // Wins are summed over the strategies, so one win with one of them is enough.
      if (wins == 0) {
        ++neverWon;
        if (progress) err << '\n';
        err << "level " << level << ": never won in "
            << options.plays * static_cast<int>(outcome.reports.size()) << " plays\n";
      }
    }
    out << std::flush;
    if (progress) Progress(err, k + 1, total);
  }
  for (std::thread& t : workers) t.join();
  if (progress) err << '\n';
  // An unreadable level outranks one that was never won in the exit status.
  if (unreadable) return 2;
  return neverWon ? 1 : 0;
}
