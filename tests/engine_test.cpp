// The engine layer: seeded random ranges, resources with an overlay, named messages, frames.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/assets.h"
#include "engine/decimal_text.h"
#include "engine/log.h"
#include "engine/node_pool.h"
#include "engine/random.h"
#include "engine/sqlite_store.h"
#include "engine/synced_store.h"
#include "services/analytics_sdk.h"
#include "test_support.h"

namespace {

TEST(RandomTest, IntegerRangesAreHalfOpenAndSeedsReplay) {
  // Two generators with one seed must stay in step, so whatever is drawn from one in the loop is
  // drawn from the other as well.
  engine::Random a(42), b(42);
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 2000; ++i) {
    const int v = a.Range(1, 7);
    ASSERT_GE(v, 1);
    ASSERT_LT(v, 7);
    // The bounds alone would pass for a generator that never gave 1 or 6. In 2000 draws from six
    // values both ends are practically certain to turn up.
    sawLow |= v == 1;
    sawHigh |= v == 6;
    EXPECT_EQ(v, b.Range(1, 7));
  }
  EXPECT_TRUE(sawLow && sawHigh);
  // An empty range gives its lower bound, although the upper bound is otherwise excluded.
  EXPECT_EQ(a.Range(5, 5), 5);
  // The width of this range does not fit in an int, so the draw must not compute it in one.
  EXPECT_EQ(a.Range(INT32_MIN, INT32_MAX) < INT32_MAX, true);
  for (int i = 0; i < 1000; ++i) {
    const float f = a.Range(0.5f, 1.5f);
    ASSERT_GE(f, 0.5f);
    // For floats the upper bound may be reached, unlike for integers.
    ASSERT_LE(f, 1.5f);
  }
  engine::Random c(43);
  // A fresh generator with seed 42 is needed because the first two have already moved on in their
  // sequence.
  engine::Random d(42);
  EXPECT_NE(c.Range(0, 1 << 30), d.Range(0, 1 << 30));
}

// Routine lines reach standard error only when verbose; warnings and errors whenever echo is on. The
// listeners hear every line either way.
TEST(LogTest, StandardErrorGetsRoutineLinesOnlyWhenVerbose) {
  using engine::LogType;
  const struct {
    bool echo, verbose;
    LogType type;
    bool echoed;
  } cases[] = {
      {true, false, LogType::Log, false},    {true, false, LogType::Warning, true},
      {true, false, LogType::Error, true},   {true, false, LogType::Exception, true},
      {true, false, LogType::Assert, true},  {true, true, LogType::Log, true},
      {true, true, LogType::Warning, true},  {false, true, LogType::Log, false},
      {false, false, LogType::Error, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(engine::LogTypeName(c.type)) + (c.echo ? " echo" : "") +
                 (c.verbose ? " verbose" : ""));
    // A new log for each row, so no setting carries over from the row before.
    engine::Log log;
    log.SetEcho(c.echo);
    log.SetVerbose(c.verbose);
    EXPECT_EQ(log.Echoes(c.type), c.echoed);
  }
  engine::Log quiet;
  int heard = 0;
  quiet.Subscribe([&heard](LogType, std::string_view, std::string_view) { ++heard; });
  quiet.SetEcho(false);
  quiet.Info("routine");
  quiet.Error("wrong");
  // Both lines count although nothing is echoed: the routine one and the error.
  EXPECT_EQ(heard, 2);
}

TEST(AssetsTest, TheOverlayReplacesAssetsOfTheSamePath) {
  TempDir root, overlay;
  root.Write("cfg/dadad_levels/12.txt", "base 12");
  root.Write("cfg/dadad_levels/13.txt", "base 13");
  // The overlay file has no extension while the one it replaces ends in .txt. Both are found by
  // the same path without an extension.
  overlay.Write("cfg/dadad_levels/12", "overlay 12");
  engine::Assets assets(root.path(), overlay.path());
  EXPECT_EQ(assets.LoadText("cfg/dadad_levels/12"), "overlay 12");
  EXPECT_EQ(assets.LoadText("cfg/dadad_levels/13"), "base 13");
  EXPECT_FALSE(assets.LoadText("cfg/dadad_levels/14"));
}

TEST(AssetsTest, PathsThatLeaveTheAssetsAreRefused) {
  TempDir root;
  // This file really exists one level above the assets, so "../secret" must fail because of its
  // form and not because nothing is there.
  root.Write("secret.txt", "outside");
  root.Write("assets/ok.txt", "inside");
  engine::Assets assets(root.path() / "assets");
  EXPECT_EQ(assets.LoadText("ok"), "inside");
  // The same holds for "./ok": it would lead to a file that loads as "ok" and is refused all the
  // same.
  for (const char* bad : {"../secret", "/etc/passwd", "a//b", "./ok", "a\\b", ""})
    EXPECT_FALSE(assets.LoadText(bad)) << bad;
}

class EngineFrameTest : public EngineTest {
 protected:
  void SetUp() override { StartEngine(); }
};

TEST_F(EngineFrameTest, NamedMessagesArriveAtTheStartOfTheNextFrame) {
  struct Listener : engine::Component {
    std::vector<std::string> got;
    void OnMessage(std::string_view method, std::string_view arg) override {
      got.push_back(std::string(method) + ":" + std::string(arg));
    }
  };
  auto* l = eng().mainObject().AddComponent<Listener>();
  eng().PostMessage("main", "GetFitHeight", "720|1280|80");
  // A message to a name that no object has is dropped without disturbing the one before it.
  eng().PostMessage("nobody", "Lost", "");
  // Posting must not call the receiver directly, so nothing has arrived before the next frame.
  EXPECT_TRUE(l->got.empty());
  Frame();
  EXPECT_EQ(l->got, (std::vector<std::string>{"GetFitHeight:720|1280|80"}));
}

TEST_F(EngineFrameTest, APausedAppRunsNoFramesButRealTimeGoesOn) {
  struct Counter : engine::Component {
    int updates = 0;
    void Update() override { ++updates; }
  };
  auto* c = eng().mainObject().AddComponent<Counter>();
  Frame(16);
  eng().SetPaused(true);
  Frame(1000);
  eng().SetPaused(false);
  Frame(16);
  // The paused frame of 1000 ms runs no update and adds nothing to game time, which stands at 16 +
  // 16 = 32 ms. Real time counts it: 16 + 1000 + 16 ms is 1.032 s.
  EXPECT_EQ(c->updates, 2);
  EXPECT_DOUBLE_EQ(eng().timeMs(), 32);
  EXPECT_DOUBLE_EQ(eng().realtimeSinceStartup(), 1.032);
}

TEST_F(EngineFrameTest, AFrameCountsAsNoneToAtMostAnHour) {
  const double inf = std::numeric_limits<double>::infinity();
  // Negative times and NaN advance nothing, and anything above an hour counts as 3600000 ms,
  // infinity included.
  const struct {
    double seconds;
    double advancesMs;
  } cases[] = {{0.016, 16},      {-1, 0},        {std::nan(""), 0}, {-inf, 0},
               {86400, 3600000}, {inf, 3600000}, {1e300, 3600000}};
  for (const auto& c : cases) {
    // The clock runs on from row to row, so the test measures the step and not the total.
    const double before = eng().timeMs();
    eng().Frame(c.seconds);
    EXPECT_DOUBLE_EQ(eng().timeMs() - before, c.advancesMs) << c.seconds;
  }
}

TEST_F(EngineFrameTest, GameTimeStaysExactOverManyFrames) {
  for (int i = 0; i < 100000; ++i) Frame(16);
  // Compared without tolerance: 100000 times 16 ms is exactly 1600000. A sum kept in seconds would
  // drift, as 0.016 has no exact binary form.
  EXPECT_EQ(eng().timeMs(), 1600000.0);
}

TEST_F(EngineFrameTest, TheDesktopAnalyticsFileGetsOneJsonLineAnEvent) {
  const auto file = dir.path() / "data" / "analytics.jsonl";
  {
    // The inner block destroys the writer before the file is read, so its lines have been written
    // out by then.
    JsonLinesAnalytics sdk(file);
    sdk.Event("OpenAd", "插页过期了，播放开屏");
    sdk.LevelStart("12");
  }
  std::ifstream in(file);
  std::string first, second;
  std::getline(in, first);
  std::getline(in, second);
  EXPECT_EQ(nlohmann::json::parse(first)["label"], "插页过期了，播放开屏");
  EXPECT_EQ(nlohmann::json::parse(second)["event"], "level_start");
  EXPECT_EQ(nlohmann::json::parse(second)["utc_ms"], 1767268800000);
}

}  // namespace

namespace {

// Decimals read alike on every build (libc++ has no floating-point std::from_chars), in the
// from_chars form and never in the process's locale.
TEST(DecimalTextTest, ReadsTheWholeTextInTheFromCharsForm) {
  struct Case {
    const char* text;
    bool read;
    double value;
  };
  const Case cases[] = {
      {"0", true, 0},      {"1.5", true, 1.5},  {"-2.25", true, -2.25},  {".5", true, 0.5},
      {"5.", true, 5},     {"1e3", true, 1000}, {"2.5E-2", true, 0.025}, {"7e+1", true, 70},
      {"", false, 0},      {"-", false, 0},     {".", false, 0},         {"+1", false, 0},
      {" 1", false, 0},    {"1 ", false, 0},    {"1,5", false, 0},       {"1e", false, 0},
      {"1e+", false, 0},   {"0x10", false, 0},  {"1.2.3", false, 0},     {"e5", false, 0},
      {"1e999", false, 0}, {"--1", false, 0},
  };
  for (const Case& c : cases) {
    // The starting value of -7 shows whether a refused text leaves the output alone, as it must.
    double d = -7;
    EXPECT_EQ(engine::ParseDecimal(c.text, d), c.read) << '"' << c.text << '"';
    EXPECT_DOUBLE_EQ(d, c.read ? c.value : -7) << '"' << c.text << '"';
  }
  double d = 0;
  // The words for infinity and NaN are read in upper, lower or mixed case, and infinity may carry
  // a minus sign.
  EXPECT_TRUE(engine::ParseDecimal("-INF", d) && std::isinf(d) && d < 0);
  EXPECT_TRUE(engine::ParseDecimal("infinity", d) && std::isinf(d) && d > 0);
  EXPECT_TRUE(engine::ParseDecimal("NaN", d) && std::isnan(d));
  float f = 3;
  // 1e39 is fine as a double but above the largest float, about 3.4e38. It is refused rather than
  // read as infinity, and the old value of 3 stays.
  EXPECT_FALSE(engine::ParseDecimal("1e39", f)) << "beyond a float's range";
  EXPECT_EQ(f, 3.0f);
  EXPECT_TRUE(engine::ParseDecimal("0.1", f));
  EXPECT_EQ(f, 0.1f);
}

// A decimal is written with the fewest digits that read back as the same value, on every build.
TEST(DecimalText, WritesTheShortestTextThatReadsBack) {
  EXPECT_EQ(engine::WriteDecimal(24.0f), "24");
  EXPECT_EQ(engine::WriteDecimal(0.5f), "0.5");
  EXPECT_EQ(engine::WriteDecimal(-1.25), "-1.25");
  // The type decides how many digits are needed: as a float this value is "0.1", though widened to
  // double it would need many more.
  EXPECT_EQ(engine::WriteDecimal(0.1f), "0.1");
  EXPECT_EQ(engine::WriteDecimal(0.1), "0.1");
  EXPECT_EQ(engine::WriteDecimal(2.5e-7), "2.5e-07");
  EXPECT_EQ(engine::WriteDecimal(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(engine::WriteDecimal(-std::numeric_limits<float>::infinity()), "-inf");
  EXPECT_EQ(engine::WriteDecimal(std::numeric_limits<double>::quiet_NaN()), "nan");
  // These values are compared exactly after the round trip. NaN could not stand here, as it is not
  // equal to itself.
  for (const double d : {1.0 / 3, 123456.789, 6.02214076e23, 1e-300, 0.30000000000000004}) {
    double back = 0;
    EXPECT_TRUE(engine::ParseDecimal(engine::WriteDecimal(d), back) && back == d) << engine::WriteDecimal(d);
  }
  // 16777217 is one above 2 to the 24th and has no float of its own, so the literal already holds
  // a neighbouring value. The text must give back that one.
  for (const float v : {1.0f / 3, 16777217.0f, 3.4e38f, 1e-30f}) {
    float back = 0;
    EXPECT_TRUE(engine::ParseDecimal(engine::WriteDecimal(v), back) && back == v) << engine::WriteDecimal(v);
  }
}

// A map over the pool takes its nodes back from it once it was cleared.
TEST(NodePoolTest, AClearedMapRefillsFromTheKeptNodes) {
  // Declared before the map so that it is destroyed after it, since the map hands its nodes back
  // on destruction.
  engine::NodePool pool;
  std::map<int, int, std::less<int>, engine::NodePoolAllocator<std::pair<const int, int>>> m{
      engine::NodePoolAllocator<std::pair<const int, int>>(&pool)};
  for (int i = 0; i < 50; ++i) m[i] = i;
  // The pool counts nodes that were given back, not those in use, so a filled map leaves it at
  // zero.
  EXPECT_EQ(pool.Kept(), 0u);
  m.clear();
  EXPECT_EQ(pool.Kept(), 50u);
  for (int i = 0; i < 30; ++i) m[i * 7] = i;
  // Thirty of the fifty kept nodes are in use again, which leaves twenty.
  EXPECT_EQ(pool.Kept(), 20u);
  EXPECT_EQ(m.size(), 30u);
  // The key 21 is 3 times 7, so it holds 3: reused nodes carry the new entries and not the old
  // ones.
  EXPECT_EQ(m.at(21), 3);
}

}  // namespace

namespace {

// The browser copies its files to lasting storage when the store says a write reached the disk:
// after a committed batch and after a write outside one, never for a batch still open or a write
// the store refused.
TEST(SyncedStoreTest, SaysWhenWritesReachedTheStore) {
  TempDir dir;
  int synced = 0;
  // The callback counts the reports, so the test can tell one report for a whole batch from one
  // for each write.
  engine::SyncedStore store(std::make_unique<engine::SqliteStore>(dir.path() / "store.db", nullptr),
                            [&] { ++synced; });
  EXPECT_TRUE(store.SetInt("lv", 3));
  EXPECT_EQ(synced, 1);
  ASSERT_TRUE(store.BeginBatch());
  EXPECT_TRUE(store.SetInt("coins", 200));
  EXPECT_TRUE(store.SetString("name", "x"));
  EXPECT_EQ(synced, 1) << "the batch is not on disk yet";
  EXPECT_TRUE(store.CommitBatch());
  // Two writes in the batch give a single report, at the commit, which takes the count from 1 to
  // 2.
  EXPECT_EQ(synced, 2);
  EXPECT_EQ(store.GetInt("coins"), 200);
  EXPECT_EQ(store.GetString("name"), "x");
}

}  // namespace
