// The bot that plays levels on the headless board, and the shipped levels as it plays them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <tuple>

#include "app/bot/bot_options.h"
#include "app/bot/bot_run.h"
#include "app/bot/bot_table.h"
#include "board/level_text.h"
#include "test_support.h"

namespace {

constexpr int kLevels = 5000;

std::string Level(int mode, const std::string& size, const std::string& limit, int colors, int star3,
                  const std::string& modeLines, const std::string& grid) {
  return "mode " + std::to_string(mode) + "\nsize " + size + "\nlimit " + limit + "\ncolor x " +
         std::to_string(colors) + "\nstar 0/0/" + std::to_string(star3) + "\n" + modeLines + grid;
}

// A small open board of four colours that a few paths win.
const std::string kEasy = Level(0, "6/6", "0/30", 4, 600, "other 3\n",
                                "10 10 10 10 10 10\n10 10 10 10 10 10\n10 10 10 10 10 10\n"
                                "10 10 10 10 10 10\n10 10 10 10 10 10\n10 10 10 10 10 10\n");

// Levels of the test's own in an assets folder for the bot.
class BotTest : public ::testing::Test {
 protected:
  void Write(int level, const std::string& text) const {
    assets.Write("cfg/dadad_levels/" + std::to_string(level) + ".txt", text);
  }
  TempDir assets;
};

// Levels no player can win end within their moves or seconds, with the reason, and never loop.
TEST_F(BotTest, UnwinnableLevelsEndWithinTheirLimit) {
  struct Case {
    const char* name;
    std::string text;
    const char* lost;  // the reasons the play may give
  };
  const Case cases[] = {
      {"dots that holes keep apart can never form a group",
       Level(0, "5/3", "0/20", 4, 100000, "other 3\n", "10 0 10 0 10\n0 0 0 0 0\n10 0 10 0 10\n"),
       "no move, or deadlock once a tool has settled the board"},
      {"a colour the level never draws cannot be collected",
       Level(2, "6/6", "0/15", 4, 3000, "goal x 6\ncount x 10\n",
             "10 10 10 10 10 10\n10 10 10 10 10 10\n10 10 10 10 10 10\n"
             "10 10 10 10 10 10\n10 10 10 10 10 10\n10 10 10 10 10 10\n"),
       "moves"},
      {"a falling piece standing on ice that never breaks never reaches the bottom",
       Level(1, "5/5", "0/12", 4, 3000, "goal x 0\ncount x 1\n",
             "10,0 10,0 10,7 10,0 10,0\n10,0 10,0 13,0 10,0 10,0\n10,0 10,0 10,0 10,0 10,0\n"
             "10,0 10,0 10,0 10,0 10,0\n10,0 10,0 10,0 10,0 10,0\n"),
       "moves"},
      {"a timed score out of reach runs out of seconds",
       Level(0, "6/6", "1/30", 4, 10000000, "other 3\n",
             "10 10 10 10 10 10\n10 10 10 10 10 10\n"
             "10 10 10 10 10 10\n10 10 10 10 10 10\n"
             "10 10 10 10 10 10\n10 10 10 10 10 10\n"),
       "time"},
  };
  for (size_t k = 0; k < std::size(cases); ++k) Write(static_cast<int>(k) + 1, cases[k].text);
  BotTable table(assets.path());
  for (size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(cases[k].name);
    const int level = static_cast<int>(k) + 1;
    LevelFacts facts;
    ASSERT_EQ(table.Check(level, facts), std::nullopt);
    for (Strategy s : {Strategy::RANDOM, Strategy::GREEDY, Strategy::TOOLS}) {
      const PlayResult r = table.Play(level, s, 7);
      EXPECT_FALSE(r.won) << StrategyName(s);
      ASSERT_FALSE(r.lost.empty()) << StrategyName(s);
      EXPECT_NE(std::string(cases[k].lost).find(r.lost), std::string::npos)
          << StrategyName(s) << ": " << r.lost;
      if (facts.timed)
        EXPECT_GE(r.seconds, facts.limit) << StrategyName(s);
      else
        EXPECT_LE(r.moves, facts.limit) << StrategyName(s);
    }
  }
}

TEST_F(BotTest, APlayIsTheSameForTheSameSeedAndTheToolsAreSpent) {
  Write(1, kEasy);
  BotTable table(assets.path()), other(assets.path());
  const PlayResult a = table.Play(1, Strategy::GREEDY, 42);
  table.Play(1, Strategy::RANDOM, 5);  // what a table played before changes nothing
  const PlayResult b = table.Play(1, Strategy::GREEDY, 42), c = other.Play(1, Strategy::GREEDY, 42);
  for (const PlayResult& r : {b, c}) {
    EXPECT_EQ(r.won, a.won);
    EXPECT_EQ(r.moves, a.moves);
    EXPECT_EQ(r.score, a.score);
  }
  EXPECT_TRUE(a.won);
  EXPECT_GE(a.score, 600);
  EXPECT_EQ(a.stars, 3);
  EXPECT_EQ(a.used + a.left, 30);
  EXPECT_EQ(a.tools, 0);
  // The tools player has one of each tool a play, and uses what it has before a level is lost.
  Write(2, Level(0, "6/6", "0/3", 4, 1000000, "other 3\n",
                 "10 10 10 10 10 10\n10 14 10 10 14 10\n10 10 10 10 10 10\n"
                 "10 10 10 10 10 10\n10 14 10 10 14 10\n10 10 10 10 10 10\n"));
  const PlayResult tools = table.Play(2, Strategy::TOOLS, 3);
  EXPECT_FALSE(tools.won);
  EXPECT_EQ(tools.tools, 3 * BotTable::kToolsPerPlay);
  EXPECT_EQ(tools.moves, 3);
}

// On a timed level the player's pace is what the clock counts: a level won at a quick pace runs
// out of seconds at a slow one, and every move costs its pace on top of the board's settling.
TEST_F(BotTest, ATimedLevelsClockCountsThePlayersPace) {
  Write(1, Level(0, "6/6", "1/12", 4, 1500, "other 3\n",
                 "10 10 10 10 10 10\n10 10 10 10 10 10\n10 10 10 10 10 10\n"
                 "10 10 10 10 10 10\n10 10 10 10 10 10\n10 10 10 10 10 10\n"));
  BotTable table(assets.path());
  for (Strategy s : {Strategy::GREEDY, Strategy::PLAN}) {
    SCOPED_TRACE(StrategyName(s));
    const PlayResult quick = table.Play(1, s, 11, {.pace = 0.2});
    const PlayResult slow = table.Play(1, s, 11, {.pace = 6});
    EXPECT_TRUE(quick.won);
    EXPECT_FALSE(slow.won);
    EXPECT_EQ(slow.lost, "time");
    EXPECT_GE(slow.seconds, 12);
    EXPECT_GE(quick.seconds, 0.2 * quick.moves);
    EXPECT_GE(slow.seconds, 6 * slow.moves);
    EXPECT_LT(slow.moves, quick.moves + 2);
  }
  // A level of moves knows no pace.
  Write(2, kEasy);
  const PlayResult a = table.Play(2, Strategy::GREEDY, 4, {.pace = 0.1}),
                   b = table.Play(2, Strategy::GREEDY, 4, {.pace = 9});
  EXPECT_EQ(a.moves, b.moves);
  EXPECT_EQ(a.won, b.won);
}

// With the assistance on, a falling-piece level that collects a colour is won: the assistance
// never thins out the colour it asks for.
TEST_F(BotTest, TheAssistedPlayerWinsALevelThatAsksForAColourBesidesItsPieces) {
  Write(1, Level(1, "6/6", "0/30", 5, 300, "goal x 0/5\ncount x 1/12\n",
                 "10 10 10 10 10 10\n10 10 10 10 10 10\n10 10 10 10 10 10\n"
                 "10 10 10 10 10 10\n10 10 10 10 10 10\n10 10 10 10 10 10\n"));
  BotTable table(assets.path());
  int assisted = 0;
  for (uint32_t seed = 1; seed <= 8; ++seed)
    assisted += table.Play(1, Strategy::PLAN, seed, {.assist = true}).won;
  EXPECT_GE(assisted, 6);
}

TEST_F(BotTest, TheExitStatusSaysWhetherEveryLevelWasWon) {
  Write(1, kEasy);
  Write(2, Level(2, "6/6", "0/5", 4, 3000, "goal x 6\ncount x 10\n",
                 "10 10 10 10 10 10\n10 10 10 10 10 10\n10 10 10 10 10 10\n"
                 "10 10 10 10 10 10\n10 10 10 10 10 10\n10 10 10 10 10 10\n"));
  Write(3, "mode 0\nsize 6/x\n");
  struct Case {
    const char* levels;
    int status;
    const char* said;  // on the error stream
  };
  const Case cases[] = {
      {"1", 0, ""},
      {"1-2", 1, "level 2: never won in 4 plays"},
      {"1-3", 2, "level 3: cannot be read: line 2: not a number"},
      {"4", 2, "level 4: cannot be read: no level text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.levels);
    std::string error;
    auto options = ParseBotOptions({"--levels", c.levels, "--plays", "2", "--strategy", "greedy,random",
                                    "--json", "--assets", assets.path().string()},
                                   error);
    ASSERT_TRUE(options) << error;
    std::ostringstream out, err;
    EXPECT_EQ(RunBot(*options, out, err, false), c.status);
    EXPECT_NE(err.str().find(c.said), std::string::npos) << err.str();
  }
}

TEST_F(BotTest, ReportsAreTheSameOnOneThreadAsOnSeveral) {
  for (int level = 1; level <= 6; ++level) Write(level, kEasy);
  auto run = [this](const std::string& jobs, bool json) {
    std::string error;
    std::vector<std::string> args{"--levels", "1-6", "--plays", "3", "--strategy", "random,greedy,tools",
                                  "--jobs",   jobs,  "--seed",  "9", "--assets",   assets.path().string()};
    if (json) args.push_back("--json");
    auto options = ParseBotOptions(args, error);
    std::ostringstream out, err;
    EXPECT_EQ(RunBot(*options, out, err, false), 0) << err.str();
    return out.str();
  };
  const std::string one = run("1", true);
  EXPECT_EQ(run("3", true), one);
  // A JSON line a level and strategy, in level order.
  std::istringstream lines(one);
  std::string line;
  int n = 0;
  while (std::getline(lines, line)) {
    const nlohmann::json j = nlohmann::json::parse(line);
    EXPECT_EQ(j["level"], 1 + n / 3);
    EXPECT_EQ(j["plays"], 3);
    EXPECT_EQ(j["mode"], "score");
    EXPECT_EQ(j["limit"], 30);
    EXPECT_EQ(j["used_wins"].size(), j["wins"].get<size_t>());
    ++n;
  }
  EXPECT_EQ(n, 18);
  // The table: a header and a line a level and strategy.
  const std::string table = run("2", false);
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 19);
  EXPECT_NE(table.find("    6  tools     score"), std::string::npos) << table;
}

TEST(BotOptionsTest, BadOptionsAreRefusedWithAReason) {
  struct Case {
    std::vector<std::string> args;
    const char* said;
  };
  const Case cases[] = {
      {{"--levels", "0-3"}, "--levels wants"},
      {{"--levels", "5-2"}, "--levels wants"},
      {{"--levels", "1-5001"}, "--levels wants"},
      {{"--levels", "1,x"}, "--levels wants"},
      {{"--plays", "0"}, "--plays wants a whole number from 1"},
      {{"--jobs", "many"}, "--jobs wants"},
      {{"--seed", "-1"}, "--seed wants"},
      {{"--strategy", "greedy,clever"}, "not \"clever\""},
      {{"--pace", "-1"}, "--pace wants seconds"},
      {{"--pace", "2s"}, "--pace wants seconds"},
      {{"--pace", "61"}, "--pace wants seconds"},
      {{"--plays"}, "--plays needs a value"},
      {{"--fast"}, "unknown option \"--fast\""},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseBotOptions(c.args, error));
    EXPECT_NE(error.find(c.said), std::string::npos) << error;
  }
  std::string error;
  auto o = ParseBotOptions({"--levels", "3,10-12", "--strategy", "tools,random,plan", "--seed", "4294967295"},
                           error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->levels, (std::vector<int>{3, 10, 11, 12}));
  EXPECT_EQ(o->strategies, (std::vector<Strategy>{Strategy::TOOLS, Strategy::RANDOM, Strategy::PLAN}));
  EXPECT_EQ(o->seed, 4294967295u);
  EXPECT_EQ(o->player.pace, 0.6);
  EXPECT_FALSE(o->player.assist);
  o = ParseBotOptions({"--pace", "2.5", "--assist"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->player.pace, 2.5);
  EXPECT_TRUE(o->player.assist);
  EXPECT_FALSE(ParseBotOptions({"--help"}, error));
  EXPECT_TRUE(error.empty());
}

// Every level from 1 to 5000 can be read and has a board; a fixed spread of them, through the
// modes and the ramp, is won by the greedy bot. A change of the rules that makes levels unwinnable
// shows here.
TEST(ShippedLevelsTest, EveryLevelReadsAndASpreadOfThemIsWon) {
  BotTable table(PELMORA_ASSETS_DIR);
  for (int level = 1; level <= kLevels; ++level) {
    LevelFacts facts;
    ASSERT_EQ(table.Check(level, facts), std::nullopt) << "level " << level;
    ASSERT_GT(facts.x * facts.y, 0) << "level " << level;
  }
  std::vector<int> sample{1, 2, 3, 4, 5, 6};
  for (int level = 7; level <= kLevels; level += 167) sample.push_back(level);
  sample.push_back(kLevels);
  for (int level : sample) {
    int wins = 0;
    for (int play = 0; play < 4 && wins == 0; ++play)
      wins += table.Play(level, Strategy::GREEDY, PlaySeed(1, level, play)).won;
    EXPECT_GT(wins, 0) << "level " << level << " was not won in 4 plays";
  }
}

// The shipped boards differ: many outlines, not all of them mirrored, and within each five hundred
// levels no two share mode, outline and obstacles. Timed levels are won at a person's pace.
TEST(ShippedLevelsTest, BoardsDifferAndTimedLevelsAreWonAtAPersonsPace) {
  std::map<std::string, int> outlines;
  std::set<std::tuple<int, int, std::string, std::set<int>>> seen;
  int asymmetric = 0;
  std::vector<int> timed;
  for (int level = 1; level <= kLevels; ++level) {
    std::ifstream in(std::string(PELMORA_ASSETS_DIR) + "/cfg/dadad_levels/" + std::to_string(level) + ".txt");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LevelError error;
    const auto parsed = ParseLevelText(text, error);
    ASSERT_TRUE(parsed) << "level " << level << ": " << error.what;
    std::string mask;
    std::set<int> obstacles;
    bool mirrored = true;
    for (int r = 0; r < parsed->y; ++r)
      for (int c = 0; c < parsed->x; ++c) {
        const int type = parsed->cells[static_cast<size_t>(r * parsed->x + c)].type;
        const int mirror = parsed->cells[static_cast<size_t>(r * parsed->x + parsed->x - 1 - c)].type;
        mask += type == 0 ? '.' : '#';
        if (type != 0 && type != 10) obstacles.insert(type);
        mirrored = mirrored && (type == 0) == (mirror == 0);
      }
    mask += "/" + std::to_string(parsed->x);
    ++outlines[mask];
    asymmetric += !mirrored;
    EXPECT_TRUE(seen.insert({(level - 1) / 500, parsed->mode, mask, obstacles}).second)
        << "level " << level
        << " shares mode, outline and obstacles with an earlier level of its five hundred";
    if (parsed->min != 0 && level % 9 == 0) timed.push_back(level);
  }
  EXPECT_GE(outlines.size(), 1000u);
  EXPECT_GE(asymmetric, 1000);
  // A spread of the timed levels: a person wins most plays of them, as of the levels of moves.
  BotTable table(PELMORA_ASSETS_DIR);
  ASSERT_FALSE(timed.empty());
  int wins = 0, plays = 0;
  for (int level : timed)
    for (int play = 0; play < 3; ++play, ++plays)
      wins += table.Play(level, Strategy::PLAN, PlaySeed(3, level, play), {.pace = 2}).won;
  EXPECT_GT(wins, plays * 6 / 10) << wins << " of " << plays << " plays of timed levels won at 2 s a move";
}

// The planning player, which weighs each path with the best one the board then leaves, wins the
// shipped levels more often than the greedy player, on a spread of them through the ramp.
TEST(ShippedLevelsTest, ThePlanningPlayerWinsMoreThanTheGreedyOne) {
  BotTable table(PELMORA_ASSETS_DIR);
  int planned = 0, greedy = 0;
  for (int level = 20; level <= kLevels; level += 50)
    for (int play = 0; play < 4; ++play) {
      const uint32_t seed = PlaySeed(77, level, play);
      planned += table.Play(level, Strategy::PLAN, seed, {.pace = 2}).won;
      greedy += table.Play(level, Strategy::GREEDY, seed, {.pace = 2}).won;
    }
  EXPECT_GT(planned, greedy + 10) << planned << " wins against " << greedy;
}

}  // namespace
