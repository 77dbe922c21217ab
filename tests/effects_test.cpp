// The board's effects: the pooled bursts, debris and fireworks with their times, the tool
// animations and sparks with the moments they call back, what a broken effect does, the text
// helpers, and the board showing a burst for each removed dot and debris for each broken layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/board_effects.h"
#include "board/dadad_params.h"
#include "board/tool_effects.h"
#include "driver_fixture.h"
#include "frame/msg_bus.h"
#include "frame/msg_handler.h"
#include "frame/particle_effect.h"
#include "frame/player_prefs_mgr.h"
#include "frame/time_mgr.h"
#include "sound_recorder.h"
#include "test_support.h"
#include "toolkit/curve.h"
#include "toolkit/particle_content.h"
#include "toolkit/ui_component.h"
#include "toolkit/ui_graph.h"
#include "toolkit/ui_package.h"
#include "toolkit/ui_root.h"

namespace {

namespace fs = std::filesystem;
using engine::Vec2;
using toolkit::UiComponent;
using toolkit::UiObject;

// Small components with transitions of known lengths, in place of the game's art.
const char* kBoomX = R"({"size": [100, 20], "pivot": [0.5, 0.5],
  "controllers": [{"name": "_Status", "pages": ["row", "column", "both"]}],
  "children": [{"type": "graph", "name": "line", "w": 100, "h": 20}],
  "transitions": [
    {"name": "tran", "items": [{"target": "line", "prop": "alpha", "time": 0, "duration": 0.4, "from": 1, "to": 0}]},
    {"name": "light", "items": [{"target": "line", "prop": "alpha", "time": 0, "duration": 0.6, "from": 0, "to": 1}]}]})";
// SECONDS is a placeholder, so this text is not valid JSON until Timed() has put a number there.
// The second transition, "t1", keeps its 0.3 s whatever length "tran" is given.
const char* kTimed = R"({"size": [60, 60], "pivot": [0.5, 0.5],
  "children": [{"type": "graph", "name": "face", "w": 60, "h": 60}, {"type": "graph", "name": "_Blank", "w": 20, "h": 20}],
  "transitions": [
    {"name": "tran", "items": [{"target": "face", "prop": "alpha", "time": 0, "duration": SECONDS, "from": 1, "to": 0}]},
    {"name": "t1", "items": [{"target": "face", "prop": "alpha", "time": 0, "duration": 0.3, "from": 0, "to": 1}]}]})";
// The order of the "_Status" pages matters: the collection test compares page indices, so "colour"
// must stay 0, "box" 1, "score" 2, "ice" 3 and "bomb" 4.
const char* kCollect = R"({"size": [80, 80], "pivot": [0.5, 0.5],
  "controllers": [{"name": "_Status", "pages": ["colour", "box", "score", "ice", "bomb"]}],
  "children": [
    {"type": "component", "name": "_BoxGrid", "component": "FxBoxGrid"},
    {"type": "component", "name": "_ColorGrid", "component": "FxColorGrid"},
    {"type": "graph", "name": "_Blank", "w": 20, "h": 20}]})";

// Fills in the length of "tran". The argument is pasted as raw JSON, so it must read as a number,
// such as "0.8". The 7 is the length of the word SECONDS.
std::string Timed(const char* seconds) {
  std::string s = kTimed;
  s.replace(s.find("SECONDS"), 7, seconds);
  return s;
}

class EffectsTest : public EngineTest {
 protected:
  // Writes files only and leaves the engine unstarted, so a test can still remove or overwrite an
  // asset before it calls Start().
  void SetUp() override {
    fs::copy(fs::path(PELMORA_ASSETS_DIR) / "Effect", assets.path() / "Effect", fs::copy_options::recursive);
    WriteAsset("UI/Dadad/package.json", R"({"name": "Dadad"})");
    WriteAsset("UI/Dadad/_BoomX.json", kBoomX);
    WriteAsset("UI/Dadad/_Boom3x3.json", Timed("0.8"));
    WriteAsset("UI/Dadad/_BoomChuiZi.json", Timed("1.2"));
    WriteAsset("UI/Dadad/_SixFly.json", Timed("0.3"));
    WriteAsset("UI/Dadad/_UIItemCollect.json", kCollect);
    WriteAsset("UI/Dadad/FxBoxGrid.json",
               R"({"controllers": [{"name": "_Status", "pages": ["a", "b", "c", "d"]}]})");
    WriteAsset("UI/Dadad/FxColorGrid.json",
               R"({"kind": "label", "children": [{"type": "graph", "name": "_Arrow", "w": 10, "h": 10}]})");
  }
  // Must be called by the test itself, after its changes to the assets. The bus and the recorder
  // exist before the stage and before any effect plays, so no sound is missed.
  void Start() {
    StartEngine();
    eng().mainObject().AddComponent<PlayerPrefsMgr>();
    eng().mainObject().AddComponent<TimeMgr>();
    bus = std::make_unique<MsgBus>();
    recorder = std::make_unique<SoundRecorder>();
    stage = eng().CreateObject("Stage").AddComponent<toolkit::Stage>();
    // The root is 720 wide, which is where the fireworks test expects the right-hand firework to
    // start.
    stage->root().SetContentScale(1, 720, 1280);
    // A fatal assertion in a helper returns from the helper alone, so after a failure here the
    // test body would still run on.
    ASSERT_NE(toolkit::UiPackage::AddPackage("UI/Dadad"), nullptr);
    Frame();
  }
  // Rounds up to whole frames of 16 ms: Wait(0.45f) runs 29 frames, or 464 ms, and Wait(0.1f) runs
  // 7, or 112 ms. The small tolerance keeps a rounding error in the sum from adding a frame when
  // the time is a whole number of frames, as with 0.4 s and its 25 frames. The bounds in the tests
  // leave room for this rounding.
  void Wait(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += 0.016f) Frame(16);
  }
  toolkit::UiRoot& root() { return stage->root(); }
  // The object on top of the root: the effect started last.
  UiComponent* Top() { return static_cast<UiComponent*>(root().children().back().get()); }
  // The graph a spark burns in.
  static toolkit::ParticleContent* SparkOf(UiComponent* view) {
    // The casts are unchecked and rest on the name alone: a child called "flareStar" must be a
    // graph whose content is a particle content. Without such a child the result is null.
    for (const auto& c : view->children())
      if (c->name == "flareStar")
        return static_cast<toolkit::ParticleContent*>(static_cast<toolkit::UiGraph*>(c.get())->content());
    return nullptr;
  }
  // The objects on the root called `name`.
  std::vector<UiObject*> OnRoot(const std::string& name) {
    // Hidden objects are left out, so an effect that has ended does not count even if it is still
    // a child of the root. The result keeps the order of the root's children.
    std::vector<UiObject*> found;
    for (const auto& c : root().children())
      if (c->name == name && c->visible()) found.push_back(c.get());
    return found;
  }
  template <class T>
  static size_t Free() {
    // A type that has no pool yet counts as zero, so this can be asked before the effect was first
    // played.
    PoolBase* pool = PoolMgr::Instance().Find(typeid(T));
    return pool ? pool->freeCount() : 0;
  }
  template <class T>
  static int Created() {
    // Counts the objects the pool has made, not those in use. A count that stays at 1 over several
    // plays shows that the same object was reused.
    PoolBase* pool = PoolMgr::Instance().Find(typeid(T));
    return pool ? pool->Created_ : 0;
  }
  int LogsWith(const std::string& fragment) const {
    int n = 0;
    // The comparison adds 0 or 1, so a line that holds the fragment twice still counts once.
    for (const auto& [type, text] : logs) n += text.find(fragment) != std::string::npos;
    return n;
  }

  // Members are destroyed in reverse order, so the recorder goes before the bus, and both go
  // before the members of the base fixture.
  std::unique_ptr<MsgBus> bus;
  std::unique_ptr<SoundRecorder> recorder;
  // Not owned here: the stage is a component of an engine object. It is null until Start() has
  // run, so root() and the helpers built on it need Start() first.
  toolkit::Stage* stage = nullptr;
};

// Bursts and debris -------------------------------------------------------------------------------

TEST_F(EffectsTest, EachColourBurstsInItsOwnEffectAndOtherCodesInNone) {
  Start();
  // A colour code from 1 to 6 maps to the asset numbered one lower, so 4 gives ClearBlockEff_3. An
  // empty name marks a code that must show nothing, on both sides of that range and far beyond it.
  const std::vector<std::pair<int, std::string>> cases = {{1, "Effect/ClearBlockEff_0"},
                                                          {2, "Effect/ClearBlockEff_1"},
                                                          {3, "Effect/ClearBlockEff_2"},
                                                          {4, "Effect/ClearBlockEff_3"},
                                                          {5, "Effect/ClearBlockEff_4"},
                                                          {6, "Effect/ClearBlockEff_5"},
                                                          {0, ""},
                                                          {7, ""},
                                                          {8, ""},
                                                          {10003, ""}};
  for (const auto& [color, asset] : cases) {
    // No frame runs inside the loop, so earlier bursts are still on the root. The test for an
    // empty case therefore compares with the count just before the call and not with zero.
    const int before = root().numChildren();
    DadadParams::BallSys(color, {100, 200});
    if (asset.empty()) {
      EXPECT_EQ(root().numChildren(), before) << color;
      continue;
    }
    const auto shown = OnRoot(asset);
    ASSERT_EQ(shown.size(), 1u) << color;
    EXPECT_EQ(shown[0]->xy(), (Vec2{100, 200})) << color;
  }
}

// One row of the lifetime test. The free function is stored per row because the pool is found by
// the effect's type, which a list of rows could not otherwise carry.
struct Timing {
  const char* name;
  std::function<void()> start;
  const char* asset;
  float seconds;
  std::function<size_t()> free;
};

TEST_F(EffectsTest, EveryParticleEffectGoesBackToItsPoolAfterItsTime) {
  Start();
  const std::vector<Timing> cases = {
      {"burst",
       [] {
         DadadParams::BallSys(4, {50, 50});
       },
       "Effect/ClearBlockEff_3", 2, Free<BallSys4>},
      {"wood",
       [] {
         BoxDebris::PlayDebris(BOX_TYPE::BOX, {50, 50});
       },
       "Effect/Wood", 2, Free<UIWood>},
      {"wood2",
       [] {
         BoxDebris::PlayDebris(BOX_TYPE::BOX2, {50, 50});
       },
       "Effect/Wood2", 2, Free<UIWood2>},
      {"stone",
       [] {
         BoxDebris::PlayDebris(BOX_TYPE::CLOUD, {50, 50});
       },
       "Effect/Stone", 2, Free<UIStone>},
      {"stone2",
       [] {
         BoxDebris::PlayDebris(BOX_TYPE::CLOUD2, {50, 50});
       },
       "Effect/Stone2", 2, Free<UIStone2>},
      {"bomb",
       [] {
         Bom::Get({50, 50}, 100);
       },
       "Effect/Bom", 1, Free<Bom>},
      {"victory", [] { Victory_Left::Spawn(0, 500, 1, 1); }, "Effect/Victory_Left", 30, Free<Victory_Left>},
  };
  for (const Timing& c : cases) {
    // The first round may create the object; the second must find it in the pool. That is why zero
    // free objects in mid-flight and one afterwards holds in both rounds.
    for (int round = 0; round < 2; ++round) {
      c.start();
      // Looks just before and just after the expected end. For an effect of 2 s the first look
      // comes after 122 frames, at 1952 ms, and the second after 7 more, at 2064 ms.
      Wait(c.seconds - 0.05f);
      EXPECT_EQ(OnRoot(c.asset).size(), 1u) << c.name;
      EXPECT_EQ(c.free(), 0u) << c.name;
      Wait(0.1f);
      EXPECT_TRUE(OnRoot(c.asset).empty()) << c.name;
      EXPECT_EQ(c.free(), 1u) << c.name;
    }
  }
  // Warm pools: the second round of each took the object of the first.
  EXPECT_EQ(Created<BallSys4>(), 1);
  EXPECT_EQ(Created<Bom>(), 1);
}

TEST_F(EffectsTest, TheBombIsScaledAsAskedAndTheFireworksStartAtBothEdges) {
  Start();
  // The second argument is the scale itself, applied to both axes: 100 means a hundredfold and not
  // 100 percent.
  Bom::Get({300, 400}, 100);
  ASSERT_EQ(OnRoot("Effect/Bom").size(), 1u);
  EXPECT_EQ(OnRoot("Effect/Bom")[0]->scale(), (Vec2{100, 100}));
  DadadUtil::PlayVictory();
  // One call starts two fireworks but plays their sound once.
  EXPECT_EQ(recorder->Count("1010-烟花声音"), 1);
  ASSERT_EQ(OnRoot("Effect/Victory_Left").size(), 1u);
  ASSERT_EQ(OnRoot("Effect/Victory_Right").size(), 1u);
  EXPECT_EQ(OnRoot("Effect/Victory_Left")[0]->xy(), (Vec2{0, 500}));
  EXPECT_EQ(OnRoot("Effect/Victory_Right")[0]->xy(), (Vec2{720, 500}));
}

// Needs no engine, since the choice of debris depends on the layer alone.
TEST(BoxDebrisTest, TheDebrisFollowsTheLayerThatBreaks) {
  // The first value is the layer before the hit and the second the debris it throws. For a
  // combined layer the part that comes off decides: CLOUD2_BOX2 throws BOX2 debris, not CLOUD2.
  // NONE means that nothing is thrown.
  const std::vector<std::pair<BOX_TYPE, BOX_TYPE>> cases = {
      {BOX_TYPE::BOX, BOX_TYPE::BOX},           {BOX_TYPE::CLOUD_BOX, BOX_TYPE::BOX},
      {BOX_TYPE::CLOUD2_BOX, BOX_TYPE::BOX},    {BOX_TYPE::BOX2, BOX_TYPE::BOX2},
      {BOX_TYPE::CLOUD2_BOX2, BOX_TYPE::BOX2},  {BOX_TYPE::CLOUD, BOX_TYPE::CLOUD},
      {BOX_TYPE::CLOUD2, BOX_TYPE::CLOUD2},     {BOX_TYPE::SUPER_BOX, BOX_TYPE::NONE},
      {BOX_TYPE::ICE, BOX_TYPE::NONE},          {BOX_TYPE::POISON, BOX_TYPE::NONE},
      {BOX_TYPE::CLOUD_POISON, BOX_TYPE::NONE}, {BOX_TYPE::NORMAL, BOX_TYPE::NONE}};
  for (const auto& [before, debris] : cases)
    EXPECT_EQ(BoxDebris::DebrisOf(before), debris) << static_cast<int>(before);
}

// A burst whose file is broken and debris whose file is missing: each is logged once, naming the
// file, and plays nothing however often it is asked; the other effects play on.
TEST_F(EffectsTest, ABrokenOrMissingEffectIsLoggedOnceAndPlaysNothing) {
  // This file exists but holds text where a number belongs, while the one below is gone
  // altogether. Both changes must come before Start().
  WriteAsset("Effect/ClearBlockEff_0.json", R"({"rate": "many"})");
  fs::remove(assets.path() / "Effect" / "Wood.json");
  Start();
  // Three requests with a frame after each show that the failure is remembered across frames and
  // not just within one.
  for (int i = 0; i < 3; ++i) {
    DadadParams::BallSys(1, {10, 10});
    BoxDebris::PlayDebris(BOX_TYPE::BOX, {10, 10});
    Frame();
  }
  DadadParams::BallSys(2, {10, 10});
  EXPECT_EQ(LogsWith("Effect/ClearBlockEff_0"), 1);
  EXPECT_EQ(LogsWith("特效不存在：Effect/Wood"), 1);
  EXPECT_TRUE(OnRoot("Effect/ClearBlockEff_0").empty());
  EXPECT_TRUE(OnRoot("Effect/Wood").empty());
  EXPECT_EQ(OnRoot("Effect/ClearBlockEff_1").size(), 1u);
  EXPECT_EQ(Free<BallSys1>(), 1u);  // straight back to its pool
}

TEST_F(EffectsTest, EffectsDrawNothingFromTheRulesGenerator) {
  Start();
  // A copy of the generator in its present state gives the same numbers as the original as long as
  // nothing else draws from the original.
  engine::Random copy = eng().random();
  // Runs through the colours 1 to 6 again and again, so all six bursts are started.
  for (int i = 0; i < 40; ++i) DadadParams::BallSys(1 + i % 6, {10.0f * i, 10});
  Bom::Get({0, 0}, 100);
  UISix::ToDot({0, 0}, {100, 100}, nullptr);
  // Lets the effects run for a while, because a draw could also happen during their updates and
  // not just at their start.
  Wait(0.5f);
  // A single extra draw by an effect would shift one sequence against the other. With a range of 2
  // to the 30th, ten equal pairs by chance are practically impossible.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(eng().random().Range(0, 1 << 30), copy.Range(0, 1 << 30));
}

// Tool animations --------------------------------------------------------------------------------

TEST_F(EffectsTest, TheHammerStrikesAtHalfASecondHoweverLongItsAnimation) {
  Start();
  int struck = 0;
  PoolMgr::Get<UIBoomChuiZi>()->Play({200, 300}, 1, [&] { ++struck; });
  EXPECT_EQ(recorder->Count("木块爆炸-闪电"), 1);
  // Taken at once after Play, while the hammer is still the last child of the root. The pointer
  // stays usable after the strike because the view goes back to the pool and is not destroyed.
  UiComponent* view = Top();
  EXPECT_EQ(view->xy(), (Vec2{200, 300}));
  EXPECT_FALSE(view->touchable());
  // These 29 frames reach 464 ms, and the 7 that follow reach 576 ms, so the strike at 500 ms
  // falls between the two looks.
  Wait(0.45f);
  EXPECT_EQ(struck, 0);
  Wait(0.1f);
  EXPECT_EQ(struck, 1);
  EXPECT_EQ(view->parent(), nullptr);  // back in its pool although its animation runs 1.2 s
  EXPECT_FALSE(view->visible());
  // Carries the clock past 1.2 s, where the animation would have ended, to show that its end does
  // not call back a second time.
  Wait(1);
  EXPECT_EQ(struck, 1);
}

TEST_F(EffectsTest, TheLightningStrikesWhenItsFlashEndsWhileItsLinesStillPlay) {
  Start();
  int struck = 0;
  PoolMgr::Get<UIXY>()->Play({200, 300}, 4, 1, BlastSpan{}, [&] { ++struck; });
  UiComponent* view = Top();
  // Kind 4 is the lightning tool and shows page 2, "both". It shares that page with kind 2, which
  // calls nothing back.
  EXPECT_EQ(view->GetController("_Status")->selectedIndex(), 2);
  // "light" lasts 0.6 s: 560 ms is still before its end, and the next wait reaches 672 ms.
  Wait(0.55f);
  EXPECT_EQ(struck, 0);
  Wait(0.1f);
  EXPECT_EQ(struck, 1);
  EXPECT_TRUE(view->visible());  // "tran" is still to play
  // Reaches 1072 ms, past the 0.6 s of "light" and the 0.4 s of "tran" that follows it. Only then
  // is the object free again.
  Wait(0.4f);
  EXPECT_FALSE(view->visible());
  EXPECT_EQ(Free<UIXY>(), 1u);
  EXPECT_EQ(struck, 1);
}

TEST_F(EffectsTest, BlastLinesShowTheirKindAndCallNothingBack) {
  Start();
  // For these kinds the page index equals the kind. The same object serves all three passes, so
  // what one pass leaves behind is there for the next to reset.
  for (int kind : {0, 1, 2}) {
    bool called = false;
    PoolMgr::Get<UIXY>()->Play({200, 300}, kind, 1, BlastSpan{}, [&] { called = true; });
    UiComponent* view = Top();
    EXPECT_EQ(view->GetController("_Status")->selectedIndex(), kind);
    EXPECT_EQ(view->rotation(), 0);
    view->SetRotation(90);  // a start puts it straight again
    // Blast lines play just the 0.4 s of "tran", so 464 ms is enough for the view to leave the
    // root.
    Wait(0.45f);
    EXPECT_EQ(view->parent(), nullptr) << kind;
    EXPECT_FALSE(called) << kind;
  }
  EXPECT_EQ(recorder->Count("木块爆炸-闪电"), 3);
  EXPECT_EQ(Created<UIXY>(), 1);
}

TEST_F(EffectsTest, TheBombStrikesWhenItsAnimationEndsOnceBackInItsPool) {
  Start();
  int struck = 0;
  size_t freeAtStrike = 0;
  PoolMgr::Get<UIBoom3X3>()->Play({200, 300}, 1, [&] {
    ++struck;
    // Read inside the callback, so it shows the order: the object is back in the pool before the
    // strike is reported. A callback that starts another bomb can then be given the same object.
    freeAtStrike = Free<UIBoom3X3>();
  });
  Wait(0.75f);
  EXPECT_EQ(struck, 0);
  Wait(0.1f);
  EXPECT_EQ(struck, 1);
  EXPECT_EQ(freeAtStrike, 1u);
}

TEST_F(EffectsTest, WithoutItsComponentAToolEffectIsLoggedOnceAndStillStrikesOnTime) {
  // Removed before Start(), so the package is loaded without these two components.
  fs::remove(assets.path() / "UI" / "Dadad" / "_BoomX.json");
  fs::remove(assets.path() / "UI" / "Dadad" / "_BoomChuiZi.json");
  Start();
  int lightning = 0, hammer = 0;
  for (int i = 0; i < 3; ++i) PoolMgr::Get<UIXY>()->Play({0, 0}, 4, 1, BlastSpan{}, [&] { ++lightning; });
  PoolMgr::Get<UIBoomChuiZi>()->Play({0, 0}, 1, [&] { ++hammer; });
  Frame();
  Frame();
  // With no flash to wait for, the lightning strikes within two frames, once for each of the three
  // requests. The hammer keeps its fixed time of half a second, since that does not come from its
  // animation.
  EXPECT_EQ(lightning, 3);
  Wait(0.45f);
  EXPECT_EQ(hammer, 0);
  Wait(0.1f);
  EXPECT_EQ(hammer, 1);
  EXPECT_EQ(LogsWith("特效组件不存在：Dadad/_BoomX"), 1);
  EXPECT_EQ(LogsWith("特效组件不存在：Dadad/_BoomChuiZi"), 1);
  // This counts hidden children as well, so not even an empty object may have been added to the
  // root.
  EXPECT_EQ(root().numChildren(), 0);  // nothing shows
}

// Sparks -----------------------------------------------------------------------------------------

TEST_F(EffectsTest, TheSixthDotSparkWaitsThenFliesToTheCollector) {
  Start();
  int arrived = 0;
  UISix::ToCollector({100, 100}, {600, 100}, [&] { ++arrived; });
  EXPECT_EQ(recorder->Count("dots_骷髅生成"), 1);
  UiComponent* view = Top();
  // After 656 ms the spark has not moved. The next 304 ms put it clearly between start and goal,
  // and the last 304 ms bring it in, at 1264 ms in all.
  Wait(0.65f);
  EXPECT_EQ(view->xy(), (Vec2{100, 100}));
  Wait(0.3f);
  EXPECT_GT(view->x(), 150);
  EXPECT_LT(view->x(), 550);
  EXPECT_EQ(arrived, 0);
  Wait(0.3f);
  EXPECT_EQ(arrived, 1);
  EXPECT_FALSE(view->visible());
  Wait(1);
  EXPECT_EQ(arrived, 1);
}

TEST_F(EffectsTest, ASparkToADotFliesAtOnceAndBurnsOnTheWay) {
  Start();
  int arrived = 0;
  UISix::ToDot({100, 100}, {100, 600}, [&] { ++arrived; });
  UiComponent* view = Top();
  // After 256 ms the spark must have covered more than 100 of its 500 units, so there is no
  // waiting time as on the way to the collector.
  Wait(0.25f);
  EXPECT_GT(view->y(), 200);
  // The spark burns in "_Blank": its trail runs back towards where it came from.
  toolkit::ParticleContent* spark = SparkOf(view);
  ASSERT_NE(spark, nullptr);
  ASSERT_NE(spark->trail(), nullptr);
  EXPECT_GE(spark->trail()->points().size(), 3u);
  EXPECT_GT(spark->liveParticles(), 0);
  Wait(0.3f);
  EXPECT_EQ(arrived, 1);
  // The view has landed, but its spark can still be read because the pool keeps the object. The
  // trail must have stopped, or the next flight would begin with it running.
  EXPECT_FALSE(spark->trail()->emitting());
}

TEST_F(EffectsTest, ACollectionFlightFollowsItsCurveAndShrinksTowardItsGoal) {
  Start();
  int landed = 0;
  // The last argument is the starting scale, 2, which shrinks to 1 on the way. The 100 is the
  // delay in milliseconds before the view shows.
  UIFly::Play(
      static_cast<int>(DADAD_STATUS::COLLECT), 3, {100, 900}, {600, 100}, [&] { ++landed; }, 100, 150, 2);
  EXPECT_EQ(recorder->Count("dots_彩球转换成道具"), 1);
  UiComponent* view = Top();
  // Five frames make 80 ms, still inside the delay of 100 ms; three more make 128 ms, just after
  // it.
  Wait(0.08f);
  EXPECT_FALSE(view->visible());  // its delay of 100 ms
  Wait(0.04f);
  ASSERT_TRUE(view->visible());
  Vec2 last = view->xy();
  float lastScale = view->scale().x;
  EXPECT_EQ(lastScale, 2);
  int ticks = 0;
  // The bound of 500 frames, or 8 s, makes a flight that never lands fail the test instead of
  // hanging it.
  while (landed == 0 && ticks < 500) {
    Frame(16);
    ++ticks;
    // Stops before a hidden view is read, so the last position and scale are those the player last
    // saw. The checks after the loop thus demand that the goal and the scale of 1 are reached
    // while the view still shows.
    if (!view->visible()) break;
    const Vec2 now = view->xy();
    // Limits the straight distance covered in one frame. The small allowance is for rounding in
    // the positions.
    EXPECT_LE(toolkit::Distance(last, now), UIFly::kStepPerTick + 1e-3f);
    EXPECT_GE(view->scale().x, 1);
    EXPECT_LE(view->scale().x, lastScale + 1e-6f);
    last = now;
    lastScale = view->scale().x;
  }
  EXPECT_EQ(landed, 1);
  EXPECT_EQ(last, (Vec2{600, 100}));
  EXPECT_EQ(lastScale, 1);
  Wait(0.5f);
  EXPECT_EQ(landed, 1);
}

TEST_F(EffectsTest, ACollectionFlightLooksLikeWhatItCollects) {
  Start();
  struct Case {
    int mode, page, boxPage;
  };
  // The order of the rows matters, because one object serves them all. The last row expects page 0
  // since FALL set it just before, and the box page stays at 3 once COLLECT_CLOUD has shown it.
  const std::vector<Case> cases = {
      {static_cast<int>(DADAD_STATUS::SCORE), 2, 0},
      {static_cast<int>(DADAD_STATUS::COLLECT_CLOUD), 1, 3},
      {static_cast<int>(DADAD_STATUS::COLLECT_ICE), 3, 3},
      {static_cast<int>(DADAD_STATUS::COLLECT_BOOM), 4, 3},
      {static_cast<int>(DADAD_STATUS::FALL), 0, 3},
      {99, 0, 3},  // another mode keeps the last look
  };
  for (const Case& c : cases) {
    // Start and goal are the same point and there is no delay, so the flight is over well within
    // the wait below. No callback is given, which must be allowed.
    UIFly::Play(c.mode, 2, {0, 0}, {0, 0}, nullptr, 0, 150, 1);
    UiComponent* view = Top();
    EXPECT_EQ(view->GetController("_Status")->selectedIndex(), c.page) << c.mode;
    auto* box = view->GetChildAs<UiComponent>("_BoxGrid");
    EXPECT_EQ(box->GetController("_Status")->selectedIndex(), c.boxPage) << c.mode;
    EXPECT_FALSE(view->GetChildAs<UiComponent>("_ColorGrid")->GetChild("_Arrow")->visible());
    Wait(0.3f);  // landed: the next flight takes the same object
  }
  EXPECT_EQ(Created<UIFly>(), 1);
}

// Text helpers -----------------------------------------------------------------------------------

TEST(DadadUtilTest, FormatTimeGivesMinutesAndSeconds) {
  // Negative times read as zero. Minutes take at least two digits and never turn into hours: 6001
  // s is 100 times 60 plus 1, so "100:01".
  const std::vector<std::pair<int, std::string>> cases = {
      {-5, "00:00"},  {0, "00:00"},   {1, "00:01"},    {59, "00:59"},   {60, "01:00"},   {65, "01:05"},
      {599, "09:59"}, {600, "10:00"}, {3599, "59:59"}, {3600, "60:00"}, {6001, "100:01"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(DadadUtil::FormatTime(seconds), text) << seconds;
}

// A size of 0 is still written out; just a negative one leaves the tag away. The size tag goes
// around the colour tag.
TEST(DadadUtilTest, ColorTextAddsTheSizeUnlessItIsNegative) {
  EXPECT_EQ(DadadUtil::ColorText("金币", "#FFCC00", -1), "[color=#FFCC00]金币[/color]");
  EXPECT_EQ(DadadUtil::ColorText("x", "#FFF", 0), "[size=0][color=#FFF]x[/color][/size]");
  EXPECT_EQ(DadadUtil::ColorText("12", "#00FF00", 30), "[size=30][color=#00FF00]12[/color][/size]");
}

// The board -------------------------------------------------------------------------------------

class BoardEffectsTest : public DriverFixture {
 protected:
  // Puts the given text in place of level 1 through an overlay and goes on to the board. If the
  // start fails, the helper returns before it drives the game any further.
  void Play(const std::string& level) {
    dir.Write("overlay/cfg/dadad_levels/1", level);
    ASSERT_NO_FATAL_FAILURE(Start({"--overlay", (dir.path() / "overlay").string()}));
    PastSplash();
    PastIntro();
  }
  static std::vector<UiObject*> OnRoot(const std::string& name) {
    std::vector<UiObject*> found;
    for (const auto& c : toolkit::UiRoot::Inst()->children())
      if (c->name == name && c->visible()) found.push_back(c.get());
    return found;
  }
};

TEST_F(BoardEffectsTest, EveryRemovedDotBurstsInItsColourWhereItStood) {
  // Cells are numbered row by row from 0, so 0, 1 and 2 are the three dots of colour 3 at the
  // start of the first row. Colour 3 bursts as ClearBlockEff_2.
  Play(
      "mode 0\nsize 4/3\nlimit 0/20\ncolor x 4\nstar 0/0/30000\nother 3\n"
      "10,3 10,3 10,3 10,2\n10,1 10,4 10,2 10,1\n10,1 10,1 10,4 10,2\n");
  Do("drag 0 1 2");
  const auto bursts = OnRoot("Effect/ClearBlockEff_2");
  ASSERT_EQ(bursts.size(), 3u);
  EXPECT_TRUE(OnRoot("Effect/ClearBlockEff_0").empty());
  // One row, a cell apart.
  EXPECT_FLOAT_EQ(bursts[0]->y(), bursts[2]->y());
  EXPECT_NEAR(bursts[1]->x() - bursts[0]->x(), bursts[2]->x() - bursts[1]->x(), 0.01);
  // Equal gaps alone would also hold if all three bursts lay on one point, so the gap must have a
  // real size too.
  EXPECT_GT(bursts[1]->x() - bursts[0]->x(), 40);
  Do("wait 2.1");
  EXPECT_TRUE(OnRoot("Effect/ClearBlockEff_2").empty());
}

TEST_F(BoardEffectsTest, ABrokenLayerThrowsItsDebris) {
  // A double box beside three dots of the path breaks in two hits (the third finds nothing to
  // break); the floor layer under the path's first dot flakes.
  Play(
      "mode 0\nsize 4/3\nlimit 0/20\ncolor x 4\nstar 0/0/30000\nother 3\n"
      "20,1 10,1 10,1 10,2\n10,1 15,0 10,1 10,3\n10,4 10,3 10,2 10,4\n");
  // With four cells a row, 4 lies next to 0 and 6 next to 2 in the second row. The path so runs
  // around the box in cell 5 and touches it from 4, 1 and 6.
  Do("drag 4 0 1 2 6");
  EXPECT_EQ(OnRoot("Effect/Wood2").size(), 1u);
  EXPECT_EQ(OnRoot("Effect/Wood").size(), 1u);
  EXPECT_EQ(OnRoot("Effect/Stone").size(), 1u);
  const Json lv = Do("level");
  // Both cells end as 10: cell 5 started as 15 and lost two box layers, and cell 0 started as 20
  // and lost its floor layer.
  EXPECT_EQ(lv["boxs"][5], 10);
  EXPECT_EQ(lv["boxs"][0], 10);
}

TEST_F(BoardEffectsTest, AFallingPieceThatReachesTheBottomFliesToItsGoal) {
  Play(
      "mode 1\nsize 3/3\nlimit 0/20\ncolor x 4\nstar 0/0/30000\ngoal x 0\ncount x 1\n"
      "10,7 10,2 10,3\n10,1 10,2 10,3\n10,1 10,1 10,4\n");
  Do("played");
  // Cells 3, 6 and 7 are the three dots of colour 1. Removing 3 and 6 empties the first column
  // under the piece in cell 0.
  Do("drag 3 6 7");  // the piece drops two rows onto the bottom
  Do("wait 3");
  const Json played = Do("played");
  std::vector<std::string> sounds = played["sounds"];
  const auto flight = std::find(sounds.begin(), sounds.end(), "dots_彩球转换成道具");
  ASSERT_NE(flight, sounds.end());
  // The search begins at the flight's own sound, so the landing sound counts only if it came
  // later.
  EXPECT_NE(std::find(flight, sounds.end(), "木块爆炸-撤回"), sounds.end());  // it landed
  EXPECT_EQ(Do("level")["connects"]["7"], 1);
}

}  // namespace
