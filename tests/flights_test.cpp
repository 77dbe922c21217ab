// Reward flights: the curve, the step of a frame, the shrink near the end, the stream and the spray
// with their one callback, the counter's pulse; the drawing layers that keep the icons above the
// windows; the layer and shuffle helpers; a button's shine.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "frame/app_param.h"
#include "frame/isdk_utils.h"
#include "frame/msg_bus.h"
#include "frame/msg_handler.h"
#include "frame/msg_result.h"
#include "frame/msg_sender.h"
#include "frame/time_mgr.h"
#include "platform/headless_services.h"
#include "services/sdk_utils.h"
#include "sound_recorder.h"
#include "test_support.h"
#include "toolkit/curve.h"
#include "toolkit/image_flash.h"
#include "toolkit/ui_component.h"
#include "toolkit/ui_graph.h"
#include "toolkit/ui_image.h"
#include "toolkit/ui_package.h"
#include "toolkit/ui_root.h"
#include "ui/beizer_mgr.h"

namespace {

namespace fs = std::filesystem;
using engine::Vec2;
using toolkit::UiObject;

// The middle column can be worked out by hand. From (0, 0) to (100, 0) with bend 150 the control
// point is (40, -150), and a quarter of each end plus half of the control point gives (45, -75).
// The last case has equal ends and so no direction; its samples must still be that point.
TEST(Curve, TenSamplesBendToTheRightOfTheFlightAndEndOnTheTarget) {
  struct Case {
    Vec2 start, end;
    float bend;
    Vec2 middle;  // the sample at t = 0.5
  };
  // The control point is the midpoint, 10 back along the way and `bend` along (u.y, -u.x).
  for (const Case& c : {Case{{0, 0}, {100, 0}, 150, {45, -75}}, Case{{0, 0}, {0, 100}, 150, {75, 45}},
                        Case{{0, 0}, {100, 0}, -40, {45, 20}}, Case{{10, 20}, {10, 20}, 150, {10, 20}}}) {
    const auto samples = toolkit::BezierSamples(c.start, c.end, c.bend);
    ASSERT_EQ(samples.size(), 10u);
    EXPECT_EQ(samples.back(), c.end);
    // Sample i lies at t = (i + 1) / 10, so index 4 is the half-way point and the start itself is
    // not among the ten.
    EXPECT_NEAR(samples[4].x, c.middle.x, 1e-4);
    EXPECT_NEAR(samples[4].y, c.middle.y, 1e-4);
  }
}

// Runs the flight manager on a 720 by 1280 stage with a message bus and a sound recorder. A test
// sends a reward through MsgSender or spawns a Beizer itself, then moves time on with Step or
// Advance.
class FlightsTest : public EngineTest {
 protected:
  void SetUp() override {
    fs::create_directories(assets.path() / "UI");
    fs::copy(fs::path(PELMORA_ASSETS_DIR) / "UI" / "UtilsPkg", assets.path() / "UI" / "UtilsPkg",
             fs::copy_options::recursive);
    StartEngine();
    eng().mainObject().AddComponent<TimeMgr>();
    bus = std::make_unique<MsgBus>();
    recorder = std::make_unique<SoundRecorder>();
    stage = eng().CreateObject("Stage").AddComponent<toolkit::Stage>();
    stage->root().SetContentScale(1, 720, 1280);
    ASSERT_NE(toolkit::UiPackage::AddPackage("UI/UtilsPkg"), nullptr);
    flights = std::make_unique<BeizerMgr>();
    flights->InitMgr();
    counter = toolkit::UiGraph::Create();
    root().AddChild(counter);
  }
  // The manager goes first: left to the destructor, it would outlive the counter, which is
  // declared after it and so destroyed before it.
  void TearDown() override { flights.reset(); }
  // One frame of `ms`, and the manager's tick.
  void Step(double ms = 16) {
    Frame(ms);
    flights->OnUpdate(static_cast<int>(ms));
  }
  toolkit::UiRoot& root() { return stage->root(); }
  static int Created() {
    // Reads the pool's count of objects made, so a flight that reuses one leaves it unchanged. It
    // is 0 while there is no pool yet.
    PoolBase* pool = PoolMgr::Instance().Find(typeid(Beizer));
    return pool ? pool->Created_ : 0;
  }

  std::unique_ptr<MsgBus> bus;
  std::unique_ptr<SoundRecorder> recorder;
  std::unique_ptr<BeizerMgr> flights;
  toolkit::Stage* stage = nullptr;
  std::shared_ptr<toolkit::UiGraph> counter;  // the coin icon that pulses
};

TEST_F(FlightsTest, AFrameMovesAnIconAtMostItsStepAndNeverPastItsSample) {
  Beizer* b = Beizer::Spawn({0, 0}, {1000, 0}, nullptr, 0, 0, nullptr, 1, "");
  // The icon shows on the first sample (98.2); the second is 98.6 units further.
  EXPECT_FALSE(b->Advance(100));
  // With no bend the control point is on the line at x = 490, so the first sample is 0.18 * 490 +
  // 0.01 * 1000 = 98.2. The first call leaves the icon there and aims at the next sample.
  EXPECT_EQ(b->Pos_, b->Points_[0]);
  EXPECT_EQ(b->PointIdx_, 1);
  EXPECT_FALSE(b->Advance(100));
  EXPECT_NEAR(b->Pos_.x, b->Points_[0].x + 90, 1e-3);  // 0.9 units a millisecond
  EXPECT_EQ(b->PointIdx_, 1);
  EXPECT_FALSE(b->Advance(100));
  // Only 8.6 units were left of the 90 this frame allows; the other 81.4 are not carried on toward
  // the next sample.
  EXPECT_EQ(b->Pos_, b->Points_[1]);  // onto the sample: the rest of the step is lost
  EXPECT_EQ(b->PointIdx_, 2);
  ASSERT_NE(b->Go_, nullptr);
  EXPECT_EQ(b->Go_->xy(), b->Points_[1]);
  PoolMgr::Return(b);
  // Reading b after its return relies on the pool keeping the object, and the object keeping its
  // icon, for a later Spawn.
  EXPECT_EQ(b->Go_->xy(), (Vec2{-5000, -5000}));  // parked, kept
}

// All ten samples coincide, so each call uses up one without moving. The eleventh finds none left,
// runs the callback and returns true.
TEST_F(FlightsTest, AFlightThatStartsOnItsTargetLandsAfterTenFrames) {
  int landed = 0;
  Beizer* b = Beizer::Spawn(
      {300, 300}, {300, 300}, [&] { ++landed; }, 0, 150, nullptr, 1, "");
  for (int frame = 1; frame <= 10; ++frame) EXPECT_FALSE(b->Advance(16)) << frame;
  EXPECT_EQ(landed, 0);
  EXPECT_TRUE(b->Advance(16));
  EXPECT_EQ(landed, 1);
  EXPECT_FALSE(b->HasPoints_);
  PoolMgr::Return(b);
}

TEST_F(FlightsTest, NearTheEndTheIconShrinksTowardScaleOneAndNeverBelow) {
  Beizer* b = Beizer::Spawn({0, 600}, {600, 0}, nullptr, 0, 150, nullptr, 1.6f, "");
  bool shrank = false;
  while (!b->Advance(16)) {
    const float r = toolkit::Distance(b->Pos_, b->Points_.back());
    const float s = b->Go_->scale().x;
    EXPECT_GE(s, 1);
    // The scale is the distance over 100, held between 1 and the starting 1.6: at 130 units it is
    // 1.3, and within 100 units it stays 1.
    const float expected = r >= 160 ? 1.6f : std::max(1.0f, r / 100);
    EXPECT_FLOAT_EQ(s, expected) << r;
    shrank = shrank || s < 1.6f;
  }
  // A 16 ms frame moves at most 14.4 units, so a flight cannot jump over its last 160 units and
  // leave the shrink unchecked.
  EXPECT_TRUE(shrank);
  EXPECT_FLOAT_EQ(b->Go_->scale().x, 1);
  PoolMgr::Return(b);
}

TEST_F(FlightsTest, NineCoinsFlyAHundredMillisecondsApartAndOnlyTheLastCallsBack) {
  int called = 0;
  size_t soundsAtCallback = 0;
  IMsgResult* answer = MsgSender::SendCbVec2Img(
      MsgID::PlayLoopBeizer, {100, 900}, {80, 40},
      [&] {
        ++called;
        // Counting inside the callback pins the order: the last coin calls back before its own
        // landing sound is recorded.
        soundsAtCallback = recorder->sounds.size();
      },
      counter.get(), 1.6f, "", 8, 150);
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer->ToInt(), 1);
  ASSERT_EQ(flights->flights().size(), 9u);
  // The 8 in the message is the index of the last coin, so nine fly, with delays from 0 to 800 ms.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(flights->flights()[static_cast<size_t>(i)]->Delay_, 100.0f * i);
  // The cap of 400 frames, 6.4 s, lets a flight that never lands fail the next check instead of
  // hanging the test.
  for (int i = 0; i < 400 && !flights->flights().empty(); ++i) Step();
  EXPECT_TRUE(flights->flights().empty());
  EXPECT_EQ(called, 1);
  EXPECT_EQ(soundsAtCallback, 8u);  // the eight before it had landed
  EXPECT_EQ(recorder->sounds, std::vector<std::string>(9, "通用-金币"));
  for (int i = 0; i < 20; ++i) Step();  // the last pulse: up and down in 0.2 s
  EXPECT_EQ(recorder->vibrations, (std::vector<std::pair<int, int>>(9, {15, 170})));
  EXPECT_EQ(counter->scale(), (Vec2{1, 1}));

  // After the first reward no icon is made again.
  const int made = Created();
  const int objects = root().numChildren();
  MsgSender::PlayLoopBeizer({0, 0}, {10, 10}, nullptr, nullptr, 1, "ui://UtilsPkg/_Coin", 3, 0);
  for (int i = 0; i < 200 && !flights->flights().empty(); ++i) Step();
  EXPECT_EQ(Created(), made);
  EXPECT_EQ(root().numChildren(), objects);
  EXPECT_EQ(recorder->sounds.back(), "dots_骷髅生成");  // an item, not a coin
}

TEST_F(FlightsTest, ACounterThatWentAwayBeforeTheLandingIsNotPulsed) {
  int called = 0;
  MsgSender::PlayLoopBeizer(
      {0, 0}, {200, 200}, [&] { ++called; }, counter.get(), 1.6f, "", 0, 150);
  // The message carried only a bare pointer, so the flight has to notice that the counter is gone.
  // The sound and the callback still come; the pulse and the vibration are left out.
  counter->Dispose();
  counter.reset();  // gone for good
  for (int i = 0; i < 100; ++i) Step();
  EXPECT_EQ(called, 1);
  EXPECT_EQ(recorder->sounds.size(), 1u);
  EXPECT_TRUE(recorder->vibrations.empty());
}

TEST_F(FlightsTest, ASprayOfTwentyOneIconsTakesItsDelaysAndBendsFromTheEffectsStream) {
  // A copy of the generator, not a reference: it stays at the present state while the spray runs,
  // for the comparison at the end.
  engine::Random rules = eng().random();
  int called = 0;
  MsgSender::SendCbVec2Img(
      MsgID::PlayBeizer, {360, 640}, {80, 40}, [&] { ++called; }, nullptr, 1, "", 0, 0);
  // The count of 0, which gives a stream of one flight, still gives a spray of 21.
  ASSERT_EQ(flights->flights().size(), 21u);
  std::set<float> delays;
  for (const Beizer* b : flights->flights()) {
    EXPECT_GE(b->Delay_, 0);
    EXPECT_LT(b->Delay_, 500);
    EXPECT_EQ(b->Scale_, 1);
    delays.insert(b->Delay_);
  }
  // The set drops equal delays. More than ten different ones show that they are drawn at random,
  // with room for a few repeats.
  EXPECT_GT(delays.size(), 10u);
  for (int i = 0; i < 400 && !flights->flights().empty(); ++i) Step();
  EXPECT_EQ(called, 1);
  // The next numbers agree only if the spray drew nothing from the engine's own generator, so
  // effects cannot change the outcome of seeded rules.
  EXPECT_EQ(eng().random().Range(0, 1 << 30), rules.Range(0, 1 << 30));
}

// Layers -----------------------------------------------------------------------------------------

TEST_F(FlightsTest, AnIconOnTheCoinLayerStaysAboveWindowsOpenedAfterIt) {
  MsgSender::PlayLoopBeizer({0, 0}, {700, 1200}, nullptr, nullptr, 1, "", 0, 0);
  Step();
  // The target is about 1390 units away, so one frame cannot land the icon and it is still there
  // to compare with the window.
  ASSERT_EQ(flights->flights().size(), 1u);
  UiObject* icon = flights->flights()[0]->Go_.get();
  EXPECT_EQ(root().children().back().get(), icon);
  auto window = toolkit::UiComponent::Create();
  window->opaque = true;
  window->SetSize(720, 1280);
  root().AddChild(window);
  // AddChild puts the window at the end of its own lower layer, not at the end of the list, so it
  // lands just under the icon.
  EXPECT_EQ(root().children().back().get(), icon);
  EXPECT_EQ(root().GetChildIndex(window.get()), root().numChildren() - 2);
  root().SetChildIndex(window.get(), root().numChildren());  // brought to the top: still below
  EXPECT_EQ(root().children().back().get(), icon);
  for (const auto& child : flights->flights()[0]->Go_->children())
    EXPECT_EQ(child->layer(), AppParam::CoinTopLayer_);
}

TEST(LayerOrder, SiblingsStayInLayerOrderWhateverTheyAreAddedIn) {
  auto parent = toolkit::UiComponent::Create();
  auto make = [&](const char* name, int layer) {
    auto o = toolkit::UiGraph::Create();
    o->name = name;
    o->SetLayer(layer);
    return o;
  };
  auto names = [&] {
    std::string s;
    for (const auto& c : parent->children()) s += c->name;
    return s;
  };
  parent->AddChild(make("a", 0));
  parent->AddChild(make("T", 8));
  parent->AddChild(make("b", 0));
  // An index is held within the range of the child's layer: 99 becomes the place after "b", below
  // "T".
  parent->AddChildAt(make("c", 0), 99);
  // Index 0 is raised in the same way, past the three children of layer 0, which gives "abcMT".
  parent->AddChildAt(make("M", 3), 0);
  EXPECT_EQ(names(), "abcMT");
  parent->GetChild("a")->SetLayer(9);  // raised: to the top
  EXPECT_EQ(names(), "bcMTa");
  // Coming back to layer 0 does not restore the old first place; "a" now follows "b" and "c".
  parent->GetChild("a")->SetLayer(0);  // lowered: the top of its layer
  EXPECT_EQ(names(), "bcaMT");
}

TEST_F(FlightsTest, ShuffleGivesAPermutationInOneSharedList) {
  for (int n : {0, 1, 7, 30}) {
    const std::vector<int>& order = LayerUtil::Shuffle(n);
    // Sorts a copy, because the returned reference is const and its list is overwritten by the
    // next call. A caller that keeps an order across calls needs a copy too.
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> expected(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) expected[static_cast<size_t>(i)] = i;
    EXPECT_EQ(sorted, expected) << n;
  }
  const std::vector<int>* first = &LayerUtil::Shuffle(5);
  EXPECT_EQ(first, &LayerUtil::Shuffle(3));  // the same list, overwritten
  EXPECT_EQ(first->size(), 3u);
}

// The leaf is two levels down, so a helper that reached only direct children would fail here.
TEST(LayerUtilTest, SetLayerReachesEveryDescendant) {
  auto top = toolkit::UiComponent::Create();
  auto middle = toolkit::UiComponent::Create();
  auto leaf = toolkit::UiGraph::Create();
  middle->AddChild(leaf);
  top->AddChild(middle);
  LayerUtil::SetLayer(top.get(), 8);
  for (UiObject* o : {static_cast<UiObject*>(top.get()), static_cast<UiObject*>(middle.get()),
                      static_cast<UiObject*>(leaf.get())})
    EXPECT_EQ(o->layer(), 8);
}

// A button's shine --------------------------------------------------------------------------------

TEST_F(FlightsTest, TheShineNeedsASystemAbove23) {
  HeadlessPlugin plugin(720, 1280, 0);
  auto* bridge = eng().mainObject().AddComponent<PluginUtils>(plugin);
  ISDKUtils::inst() = bridge;
  auto image = toolkit::UiImage::Create();
  // 23 is the last version refused and 24 the first accepted. The same image serves for both, so a
  // refused call must leave no flash on it.
  for (int version : {-1, 23}) {
    bridge->VersionNum_ = version;
    GradientMgr::SetFlash(image.get(), 135, 0.05f, 3.3f, 3);
    EXPECT_FALSE(image->flash()) << version;
  }
  bridge->VersionNum_ = 24;
  GradientMgr::SetFlash(image.get(), 135, 0.05f, 3.3f, 3);
  ASSERT_TRUE(image->flash());
  EXPECT_EQ(image->flash()->angle, 135);
  EXPECT_FLOAT_EQ(image->flash()->width, 0.05f);
  EXPECT_FLOAT_EQ(image->flash()->loopTime, 3.3f);
  EXPECT_EQ(image->flash()->interval, 3);
}

TEST(Shine, TheBandCrossesThenRests) {
  const toolkit::Flash flash;  // 3.3 s across, 3 s at rest
  struct Case {
    float clock, phase;
  };
  // One cycle is 3.3 + 3 = 6.3 s. While the band crosses, the phase is the time over 3.3, and at
  // rest it is -1. The last clock, 7.95, wraps round to 1.65 and gives 0.5 again.
  for (const Case c : {Case{0, 0}, Case{1.65f, 0.5f}, Case{3.2f, 3.2f / 3.3f}, Case{3.4f, -1}, Case{6.2f, -1},
                       Case{6.3f + 1.65f, 0.5f}})
    EXPECT_NEAR(toolkit::FlashPhase(flash, c.clock), c.phase, 1e-3) << c.clock;
}

// A canvas that keeps the corners it is given.
class KeepingCanvas final : public toolkit::Canvas {
 public:
  void DrawTriangles(const toolkit::Bitmap*, const toolkit::Vertex* v, int n, const int*,
                     int indices) override {
    // Triangles are counted from the indices, three to each, while a corner is kept once however
    // many triangles share it.
    triangles += indices / 3;
    corners.insert(corners.end(), v, v + n);
  }
  void PushClip(const toolkit::Rect&) override {}
  void PopClip() override {}
  int width() const override { return 100; }
  int height() const override { return 100; }
  int triangles = 0;
  std::vector<toolkit::Vertex> corners;
};

TEST(Shine, TheBandStaysOnTheImageAndIsBrightestOnItsMiddleLine) {
  toolkit::Bitmap mask(4, 4);
  toolkit::Flash flash;
  flash.angle = 90;  // a vertical band sweeping from left to right
  flash.width = 0.2f;
  KeepingCanvas canvas;
  toolkit::DrawContext ctx{canvas, 1, nullptr, {}, {}};
  // The clock of 1.65 s is phase 0.5, which puts the middle line at x = 100. The band is 0.2 * 200
  // = 40 units wide, so its edges are at 80 and 120.
  DrawFlash(ctx, toolkit::Matrix{}, mask, {0, 0, 200, 100}, flash, 3.3f * 0.5f, 1);
  ASSERT_GT(canvas.triangles, 0);
  int bright = 0;
  for (const toolkit::Vertex& v : canvas.corners) {
    EXPECT_GE(v.pos.x, 0);
    EXPECT_LE(v.pos.x, 200);
    EXPECT_GE(v.pos.y, 0);
    EXPECT_LE(v.pos.y, 100);
    // The mask is stretched over the whole image, so a corner's u is its x over the width of 200,
    // wherever the band is.
    EXPECT_NEAR(v.uv.x, v.pos.x / 200, 1e-4);
    if (v.color.a >= 250) {
      ++bright;
      EXPECT_NEAR(v.pos.x, 100, 1e-3);  // the middle of the sweep, half-way through it
    } else {
      EXPECT_LE(v.color.a, 5);
      EXPECT_NEAR(std::fabs(v.pos.x - 100), 0.2f * 200 / 2, 1e-3);
    }
  }
  // Without this, a band with no bright corner at all would pass the loop.
  EXPECT_GT(bright, 0);
  // While it rests nothing is drawn.
  KeepingCanvas resting;
  toolkit::DrawContext rest{resting, 1, nullptr, {}, {}};
  // Clock 4 falls in the rest, which lasts from 3.3 to 6.3 s.
  DrawFlash(rest, toolkit::Matrix{}, mask, {0, 0, 200, 100}, flash, 4, 1);
  EXPECT_EQ(resting.triangles, 0);
}

}  // namespace
