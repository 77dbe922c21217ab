// The UI toolkit: events, controllers, transitions, tweens, lists and packages.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/particles.h"
#include "fixed_text_engine.h"
#include "test_support.h"
#include "toolkit/particle_content.h"
#include "toolkit/ui_button.h"
#include "toolkit/ui_graph.h"
#include "toolkit/ui_image.h"
#include "toolkit/ui_list.h"
#include "toolkit/ui_package.h"
#include "toolkit/ui_root.h"
#include "toolkit/ui_services.h"
#include "toolkit/ui_text.h"
#include "ui/block_effect.h"

namespace {

using namespace toolkit;

class ToolkitTest : public EngineTest {
 protected:
  void SetUp() override {
    StartEngine();
    UiServices::Get().text = &text;
    UiServices::Get().logError = [this](std::string_view line) { errors.emplace_back(line); };
    stage = eng().CreateObject("Stage").AddComponent<Stage>();
    stage->root().SetContentScale(1, 720, 1280);
  }
  UiRoot& root() { return stage->root(); }
  std::shared_ptr<UiButton> Button(float x, float y, float w, float h) {
    auto b = UiButton::Create();
    b->SetXY(x, y);
    b->SetSize(w, h);
    return b;
  }
  void Tap(Vec2 p) {
    root().TouchBegin(p, 0);
    root().TouchEnd(p, 0);
  }
  // Writes package `name` with its components (name, file), adds it and forgets what was logged.
  void AddTestPackage(const std::string& name,
                      const std::vector<std::pair<std::string, std::string>>& components) {
    WriteAsset("UI/" + name + "/package.json", R"({"name": ")" + name + R"("})");
    for (const auto& [component, file] : components)
      WriteAsset("UI/" + name + "/" + component + ".json", file);
    ASSERT_NE(UiPackage::AddPackage("UI/" + name), nullptr);
    errors.clear();
  }

  FixedTextEngine text;
  Stage* stage = nullptr;
  std::vector<std::string> errors;
};

TEST(ImageDecodeSize, DrawnExtentsAreClampedBeforeTheyBecomePixels) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float extent;
    int pixels;
  } cases[] = {
      {31.2f, 32}, {0, 0},        {-5, 0},     {std::nanf(""), 0},
      {-inf, 0},   {1e30f, 4096}, {inf, 4096}, {4096.5f, 4096},
  };
  for (const auto& c : cases) EXPECT_EQ(toolkit::ImageItem::DecodePixels(c.extent), c.pixels) << c.extent;
}

TEST(TextShrink, ATextTooLargeForItsBoxIsScaledToFitAndOneThatFitsIsNot) {
  const struct {
    TextSize text;
    float w, h, k;
  } cases[] = {
      {{80, 20}, 100, 40, 1},     {{100, 20}, 100, 20, 1},     {{200, 20}, 100, 40, 0.5f},
      {{100, 80}, 200, 40, 0.5f}, {{400, 80}, 100, 40, 0.25f}, {{0, 0}, 10, 10, 1},
      {{50, 10}, 0, 10, 0},
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(UiText::ShrinkToFit(c.text, c.w, c.h), c.k) << c.text.width << "x" << c.text.height;
}

TEST(TextShrink, AShrinkingTextKeepsItsBoxWhateverItShows) {
  auto text = UiText::Create();
  text->SetAutoSize(toolkit::AutoSize::Shrink);
  text->SetWrap(true);
  text->SetSize(520, 108);
  for (const char* shown : {"a", "a much longer text that would wrap over several lines", ""}) {
    text->SetText(shown);
    EXPECT_FLOAT_EQ(text->width(), 520) << shown;
    EXPECT_FLOAT_EQ(text->height(), 108) << shown;
  }
}

// A one-line text is fitted by its width and by its letter size, not by its font's line box: a font
// whose lines are twice as tall as its letters (as the Arabic ones are) leaves a label that fits at
// its size; several lines, letters larger than the box and a thick outline still shrink.
TEST_F(ToolkitTest, AOneLineTextShrinksForItsWidthAndLetterSizeNotItsLineBox) {
  // 10 units a character wide; a line 2.1 times its size high.
  class TallLines final : public TextEngine {
   public:
    TextSize Measure(const TextRequest& r) override {
      TextSize s;
      float line = 0, lines = 1;
      for (const TextRun& run : r.runs) {
        for (char ch : run.text) lines += ch == '\n';
        s.width += 10.0f * static_cast<float>(run.text.size());
        line = std::max(line, 2.1f * run.size);
      }
      s.height = line * lines;
      return s;
    }
    BitmapPtr Render(const TextRequest&, float) override { return nullptr; }
  } tall;
  UiServices::Get().text = &tall;
  const struct {
    const char* text;
    float size, outline, w, h, k;
  } cases[] = {
      {"Score:", 22, 0, 164, 24, 1},                 // the letters fit the box: no shrinking at all
      {"Score:", 22, 0, 30, 24, 0.5f},               // too wide: by its width
      {"25", 64, 0, 124, 32, 0.5f},                  // letters larger than the box
      {"Score:", 22, 1, 164, 12, 0.5f},              // the outline counts with the letters
      {"[size=48]Sc[/size]", 22, 0, 300, 24, 0.5f},  // the largest size of the markup
      {"a\nb", 20, 0, 100, 42, 0.5f},                // two lines count as tall as they are laid out
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto text = UiText::Create();
    text->SetAutoSize(AutoSize::Shrink);
    text->SetSize(c.w, c.h);
    text->SetFontSize(c.size);
    text->SetOutline(c.outline, {0, 0, 0, 255});
    text->SetText(c.text);
    EXPECT_NEAR(text->ShrinkScale(), c.k, 0.001f);
  }
}

TEST_F(ToolkitTest, ClicksBubbleToEveryListenerWithTheirChain) {
  auto layer = UiComponent::Create();
  layer->SetSize(720, 1280);
  layer->opaque = true;
  root().AddChild(layer);
  auto button = Button(100, 100, 200, 80);
  layer->AddChild(button);
  std::vector<size_t> chains;
  int buttonClicks = 0;
  button->onClick().Add([&](EventContext&) { ++buttonClicks; });
  layer->onClick().Add([&](EventContext& e) { chains.push_back(e.chain->size()); });
  Tap({150, 120});  // on the button: button and layer listen
  Tap({600, 900});  // on the bare layer
  EXPECT_EQ(buttonClicks, 1);
  EXPECT_EQ(chains, (std::vector<size_t>{2, 1}));
}

TEST_F(ToolkitTest, APressThatLeavesItsObjectOrIsStoppedDoesNotClickFurther) {
  auto a = Button(0, 0, 100, 100), b = Button(200, 0, 100, 100);
  root().AddChild(a);
  root().AddChild(b);
  int clicks = 0;
  a->onClick().Add([&](EventContext&) { ++clicks; });
  root().TouchBegin({50, 50}, 0);
  root().TouchMove({250, 50}, 0);
  root().TouchEnd({250, 50}, 0);
  EXPECT_EQ(clicks, 0);
  // Stopping propagation keeps the event from the parent.
  auto parent = UiComponent::Create();
  parent->SetSize(720, 1280);
  root().AddChild(parent);
  auto inner = Button(0, 300, 100, 100);
  parent->AddChild(inner);
  int parentClicks = 0;
  inner->onClick().Add([](EventContext& e) { e.StopPropagation(); });
  parent->onClick().Add([&](EventContext&) { ++parentClicks; });
  Tap({50, 350});
  EXPECT_EQ(parentClicks, 0);
}

TEST_F(ToolkitTest, HitTestingSkipsHiddenAndUntouchableAndRespectsTheTopmost) {
  auto below = Button(0, 0, 300, 300);
  auto cover = UiComponent::Create();
  cover->SetSize(720, 1280);
  cover->opaque = true;
  root().AddChild(below);
  root().AddChild(cover);
  EXPECT_EQ(root().ObjectAt({10, 10}), cover.get());
  cover->SetTouchable(false);
  EXPECT_EQ(root().ObjectAt({10, 10}), below.get());
  below->SetVisible(false);
  EXPECT_EQ(root().ObjectAt({10, 10}), nullptr);
}

TEST_F(ToolkitTest, ScaledAndRotatedObjectsHitWhereTheyAreDrawn) {
  auto b = Button(100, 100, 100, 50);
  b->SetPivot(0.5f, 0.5f);
  b->SetScale(2, 2);
  root().AddChild(b);
  EXPECT_EQ(root().ObjectAt({60, 80}), b.get());  // inside the doubled box, outside the original
  b->SetScale(1, 1);
  b->SetRotation(90);
  EXPECT_EQ(root().ObjectAt({150, 160}), b.get());  // the box turned upright around its centre
  EXPECT_EQ(root().ObjectAt({105, 125}), nullptr);
}

TEST_F(ToolkitTest, ADraggableObjectFollowsTheTouchOnceItHasMovedFarEnough) {
  auto piece = Button(100, 100, 100, 100);
  piece->draggable = true;
  root().AddChild(piece);
  int starts = 0, clicks = 0;
  piece->on(EventType::DragStart).Add([&](EventContext&) { ++starts; });
  piece->onClick().Add([&](EventContext&) { ++clicks; });
  root().TouchBegin({150, 150}, 0);
  root().TouchMove({155, 152}, 0);  // within the slop: no drag yet
  EXPECT_EQ(piece->xy(), (Vec2{100, 100}));
  root().TouchMove({250, 400}, 0);
  EXPECT_EQ(piece->xy(), (Vec2{200, 350}));
  root().TouchEnd({250, 400}, 0);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(clicks, 0);  // a drag is no click
}

// A view marked to mirror stands mirrored only while the language reads right to left: each object
// where its mirror image across its parent's width would be (scaled and anchored ones included), a
// row's children mirrored inside the mirrored row, and an object marked Off keeps its place with
// everything in it. Touches find the objects where they are drawn.
TEST_F(ToolkitTest, AMirroredViewStandsMirroredOnlyRightToLeftAndKeepsWhatOptsOut) {
  auto view = UiComponent::Create();
  view->SetSize(720, 1280);
  view->mirror = Mirror::Root;
  root().AddChild(view);
  auto add = [](UiComponent& parent, float x, float y, float w, float h) {
    auto b = UiButton::Create();
    b->SetXY(x, y);
    b->SetSize(w, h);
    parent.AddChild(b);
    return b.get();
  };
  auto box = [](UiComponent& parent, float x, float y, float w, float h) {
    auto c = UiComponent::Create();
    c->SetXY(x, y);
    c->SetSize(w, h);
    c->opaque = true;
    parent.AddChild(c);
    return c.get();
  };
  UiObject* plain = add(*view, 20, 10, 100, 50);
  UiComponent* row = box(*view, 100, 200, 400, 100);
  UiObject* inRow = add(*row, 0, 0, 50, 50);
  UiComponent* board = box(*view, 100, 400, 200, 100);
  board->mirror = Mirror::Off;
  UiObject* cell = add(*board, 10, 0, 50, 50);
  UiObject* scaled = add(*view, 40, 600, 100, 100);
  scaled->SetScale(0.5f, 0.5f);  // around its top-left corner: it stands in 40 to 90
  UiObject* anchored = add(*view, 100, 800, 40, 40);
  anchored->SetPivot(0.5f, 0.5f, true);  // its centre stands at 100
  const struct {
    const char* name;
    UiObject* object;
    float ltrX, rtlX, w;
  } cases[] = {
      {"a child of the view", plain, 20, 600, 100},
      {"a row", row, 100, 220, 400},
      {"a child of the row", inRow, 100, 570, 50},
      {"a board marked Off", board, 100, 100, 200},
      {"a cell of that board", cell, 110, 110, 50},
      {"a scaled child", scaled, 40, 630, 50},
      {"a child placed by its centre", anchored, 80, 600, 40},
  };
  for (bool rtl : {false, true}) {
    UiServices::Get().rightToLeft = rtl;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (rtl ? " right to left" : " left to right"));
      const Rect r = c.object->GlobalRect();
      EXPECT_NEAR(r.x, rtl ? c.rtlX : c.ltrX, 0.01f);
      EXPECT_NEAR(r.w, c.w, 0.01f);
      EXPECT_EQ(root().HitTest({r.x + r.w / 2, r.y + r.h / 2}), c.object);
    }
  }
  // Outside a mirroring view nothing moves.
  auto loose = Button(20, 10, 100, 50);
  root().AddChild(loose);
  EXPECT_FLOAT_EQ(loose->GlobalRect().x, 20);
}

// Code that puts an object at a point (a hand on a dot, a flight's start) or drags it gets the
// point whether the object stands mirrored or not.
TEST_F(ToolkitTest, PlacingAndDraggingFollowTheFingerInAMirroredView) {
  auto view = UiComponent::Create();
  view->SetSize(720, 1280);
  view->mirror = Mirror::Root;
  root().AddChild(view);
  for (bool rtl : {false, true}) {
    SCOPED_TRACE(rtl ? "right to left" : "left to right");
    UiServices::Get().rightToLeft = rtl;
    auto piece = Button(0, 0, 100, 100);
    piece->SetScale(2, 2);
    view->AddChild(piece);
    piece->SetXY(piece->XYPlacing(view->GlobalToLocal({300, 500}), {10, 20}));
    const Vec2 at = piece->LocalToGlobal({10, 20});
    EXPECT_NEAR(at.x, 300, 0.01f);
    EXPECT_NEAR(at.y, 500, 0.01f);
    piece->draggable = true;
    const Rect before = piece->GlobalRect();
    root().TouchBegin({before.x + 50, before.y + 50}, 0);
    root().TouchMove({before.x + 150, before.y + 90}, 0);
    root().TouchEnd({before.x + 150, before.y + 90}, 0);
    const Rect after = piece->GlobalRect();
    EXPECT_NEAR(after.x - before.x, 100, 0.01f);
    EXPECT_NEAR(after.y - before.y, 40, 0.01f);
    piece->Dispose();
  }
}

// A text whose box is laid out mirrored draws from the other side of its box: left and right
// alignment swap, centred stays centred; a text marked Off keeps its alignment.
TEST_F(ToolkitTest, AMirroredTextSwapsItsLeftAndRightAlignment) {
  // Draws every text as a white block 10 units a character wide and `size` high.
  class BlockText final : public FixedTextEngine {
   public:
    BitmapPtr Render(const TextRequest& r, float scale) override {
      const TextSize s = Measure(r);
      auto b = std::make_shared<Bitmap>(static_cast<int>(std::ceil(s.width * scale)),
                                        static_cast<int>(std::ceil(s.height * scale)));
      std::fill(b->pixels().begin(), b->pixels().end(), uint8_t{255});
      return b;
    }
  } blocks;
  // Keeps the left edge of the last quad drawn.
  class LeftEdge final : public Canvas {
   public:
    void DrawTriangles(const Bitmap*, const Vertex* v, int n, const int*, int) override {
      left = v[0].pos.x;
      for (int i = 1; i < n; ++i) left = std::min(left, v[i].pos.x);
      ++drawn;
    }
    void PushClip(const Rect&) override {}
    void PopClip() override {}
    int width() const override { return 720; }
    int height() const override { return 1280; }
    float left = 0;
    int drawn = 0;
  };
  UiServices::Get().text = &blocks;
  auto view = UiComponent::Create();
  view->SetSize(720, 1280);
  view->mirror = Mirror::Root;
  root().AddChild(view);
  const struct {
    AlignH align;
    bool optOut;
    float ltrInk, rtlInk;  // where the ink starts, from the box's left edge
  } cases[] = {
      {AlignH::Left, false, 0, 160}, {AlignH::Right, false, 160, 0},  {AlignH::Center, false, 80, 80},
      {AlignH::Left, true, 0, 0},    {AlignH::Right, true, 160, 160},
  };
  for (const auto& c : cases) {
    auto text = UiText::Create();
    text->SetAutoSize(AutoSize::None);
    text->SetSize(200, 30);
    text->SetXY(260, 100);  // a box symmetrical about the middle of the view
    text->SetFontSize(20);
    text->SetAlign(c.align, AlignV::Top);
    text->SetText("abcd");
    if (c.optOut) text->mirror = Mirror::Off;
    view->AddChild(text);
    for (bool rtl : {false, true}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(c.align)) + (c.optOut ? " off" : "") +
                   (rtl ? " rtl" : ""));
      UiServices::Get().rightToLeft = rtl;
      LeftEdge canvas;
      DrawContext ctx{canvas, 1, &blocks, {}, {}, 0};
      root().Draw(ctx, Matrix{}, 1, false);
      ASSERT_GT(canvas.drawn, 0);
      EXPECT_NEAR(canvas.left - 260, rtl ? c.rtlInk : c.ltrInk, 0.01f);
    }
    text->Dispose();
  }
}

TEST_F(ToolkitTest, CheckAndRadioButtonsKeepTheirSelection) {
  auto check = Button(0, 0, 100, 100);
  check->mode = ButtonMode::Check;
  root().AddChild(check);
  Tap({50, 50});
  EXPECT_TRUE(check->selected());
  Tap({50, 50});
  EXPECT_FALSE(check->selected());
  auto group = UiComponent::Create();
  group->SetSize(720, 200);
  group->SetXY(0, 500);
  root().AddChild(group);
  auto r1 = Button(0, 0, 100, 100), r2 = Button(200, 0, 100, 100);
  r1->mode = r2->mode = ButtonMode::Radio;
  group->AddChild(r1);
  group->AddChild(r2);
  Tap({50, 550});
  Tap({250, 550});
  EXPECT_FALSE(r1->selected());
  EXPECT_TRUE(r2->selected());
}

TEST_F(ToolkitTest, ControllerPagesApplyGearsAndTellListeners) {
  auto com = UiComponent::Create();
  auto child = UiText::Create();
  child->name = "t";
  Gear g;
  g.controller = "_Status";
  g.visible = {true, false};
  g.text = {std::string("off"), std::string("on")};
  g.xy = {Vec2{0, 0}, Vec2{10, 20}};
  child->gears.push_back(g);
  com->AddChild(child);
  Controller* c =
      com->AddController(std::make_unique<Controller>("_Status", std::vector<std::string>{"a", "b"}));
  int changes = 0;
  c->onChanged.Add([&](EventContext&) { ++changes; });
  c->SetSelectedPage("b");
  EXPECT_FALSE(child->visible());
  EXPECT_EQ(child->text(), "on");
  EXPECT_EQ(child->xy(), (Vec2{10, 20}));
  c->SetSelectedIndex(1);  // same page: no change to report
  c->SetSelectedIndex(7);  // out of range: ignored
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(c->selectedPage(), "b");
}

TEST_F(ToolkitTest, TransitionsAnimateRelativeLoopAndComplete) {
  auto com = UiComponent::Create();
  auto dot = UiComponent::Create();
  dot->name = "dot";
  dot->SetXY(100, 100);
  com->AddChild(dot);
  root().AddChild(com);
  TransitionItem slide;
  slide.target = "dot";
  slide.prop = TransitionProp::XY;
  slide.relative = true;
  slide.duration = 1;
  slide.from = std::array<float, 4>{0, -100, 0, 0};
  slide.to = {0, 0, 0, 0};
  slide.ease = Ease::Linear;
  Transition* t = com->AddTransition(std::make_unique<Transition>("in", std::vector<TransitionItem>{slide}));
  int done = 0;
  t->Play([&] { ++done; });
  EXPECT_FLOAT_EQ(dot->y(), 0);  // the first value applies at once
  root().Update(0.5f);
  EXPECT_FLOAT_EQ(dot->y(), 50);
  root().Update(0.6f);
  EXPECT_FLOAT_EQ(dot->y(), 100);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(t->playing());
  t->Play([&] { ++done; }, -1);
  for (int i = 0; i < 5; ++i) root().Update(0.5f);
  EXPECT_TRUE(t->playing());
  t->Stop(true, false);
  EXPECT_FLOAT_EQ(dot->y(), 100);
  EXPECT_EQ(done, 1);
}

TEST_F(ToolkitTest, TweensEaseCompleteAndDieWithTheirObject) {
  auto a = UiComponent::Create();
  root().AddChild(a);
  bool completed = false;
  a->TweenMove({100, 0}, 1).SetEase(Ease::Linear).OnComplete([&] { completed = true; });
  root().Update(0.25f);
  EXPECT_FLOAT_EQ(a->x(), 25);
  root().Update(1);
  EXPECT_TRUE(completed);
  auto b = UiComponent::Create();
  root().AddChild(b);
  b->TweenFade(0, 1);
  b->Dispose();
  EXPECT_FALSE(TweenManager::IsTweening(b.get()));
  root().Update(1);  // nothing left touches the disposed object
  int calls = 0;
  TweenManager::DelayedCall(0.3f).OnComplete([&] { ++calls; });
  root().Update(0.2f);
  EXPECT_EQ(calls, 0);
  root().Update(0.2f);
  EXPECT_EQ(calls, 1);
}

// Killing the tweens of one target among many running ends its own and no other's, including one
// given to it after it started and none taken from it; a target whose tweens are over or killed
// (however many targets came and went) has none.
TEST_F(ToolkitTest, KillingATargetsTweensEndsItsOwnAmongMany) {
  std::vector<int> targets(300);
  std::vector<int> updates(targets.size());
  for (size_t i = 0; i < targets.size(); ++i)
    TweenManager::To(0, 1, i % 3 == 0 ? 0.1f : 10)
        .SetTarget(&targets[i])
        .OnUpdate([&updates, i](const Tweener&) { ++updates[i]; });
  int moved = 0;
  TweenManager::To(0, 1, 10).SetTarget(&targets[1]).SetTarget(&targets[2]).OnUpdate([&](const Tweener&) {
    ++moved;
  });
  root().Update(0.2f);  // every third is over
  for (size_t i = 0; i < targets.size(); ++i)
    EXPECT_EQ(TweenManager::IsTweening(&targets[i]), i % 3 != 0) << i;
  for (size_t i = 1; i < targets.size(); i += 3) TweenManager::Kill(&targets[i]);
  EXPECT_FALSE(TweenManager::IsTweening(&targets[1]));
  EXPECT_TRUE(TweenManager::IsTweening(&targets[2]));
  TweenManager::Kill(&targets[2]);
  const std::vector<int> before = updates;
  root().Update(0.2f);
  for (size_t i = 0; i < targets.size(); ++i)
    EXPECT_EQ(updates[i] - before[i], i % 3 == 0 ? 0 : i % 3 == 1 ? 0 : i == 2 ? 0 : 1) << i;
  EXPECT_EQ(moved, 1);  // killed with its second target
}

TEST_F(ToolkitTest, MarkupSplitsColourAndSizeRuns) {
  const Color white{255, 255, 255, 255}, red{255, 0, 0, 255};
  struct Case {
    const char* text;
    std::vector<TextRun> runs;
  };
  const Case cases[] = {
      {"plain", {{"plain", 24, white}}},
      {"a[color=#FF0000]b[/color]c", {{"a", 24, white}, {"b", 24, red}, {"c", 24, white}}},
      {"[size=40]big[/size]", {{"big", 40, white}}},
      {"[color=#FF0000][size=30]x[/size]y[/color]", {{"x", 30, red}, {"y", 24, red}}},
      {"[color=nope]x", {{"[color=nope]x", 24, white}}},
      {"[/color]stray", {{"[/color]stray", 24, white}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseMarkup(c.text, 24, white), c.runs) << c.text;
}

class ListTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    WriteAsset("UI/Demo/package.json", R"({"name": "Demo"})");
    WriteAsset("UI/Demo/Row.json", R"({"kind": "label", "size": [700, 100],
      "children": [{"type": "text", "name": "title", "w": 600, "h": 40}]})");
    ASSERT_NE(UiPackage::AddPackage("UI/Demo"), nullptr);
    list = UiList::Create();
    list->defaultItem = "ui://Demo/Row";
    list->SetSize(700, 1000);
    list->gap = 0;
    list->itemRenderer = [this](int i, UiObject* item) {
      item->SetText(std::to_string(i));
      ++rendered;
    };
    root().AddChild(list);
  }
  std::shared_ptr<UiList> list;
  int rendered = 0;
};

TEST_F(ListTest, AVirtualListOfThousandsKeepsOnlyTheVisibleRowsAlive) {
  list->SetVirtual();
  list->SetNumItems(5000);
  EXPECT_EQ(list->numItems(), 5000);
  EXPECT_LE(list->aliveCount(), 11);  // ten rows in view, eleven when two are cut at the edges
  UiObject* item = list->GetItem(4321);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text(), "4321");
  const Rect r = item->GlobalRect();
  EXPECT_GE(r.y, 0);
  EXPECT_LE(r.y + r.h, 1000.01f);
  EXPECT_LE(list->aliveCount(), 11);
  EXPECT_FLOAT_EQ(list->maxScroll(), 5000 * 100 - 1000);
}

// A virtual list of tiny items in a huge view keeps at most a thousand alive (the first ones in
// view), whatever its layout.
TEST_F(ListTest, TinyItemsInAHugeViewKeepABoundedNumberAlive) {
  WriteAsset("UI/Demo/Dot.json", R"({"size": [1, 1]})");
  UiPackage::RemovePackage("Demo");  // a package's components are listed when it is added
  ASSERT_NE(UiPackage::AddPackage("UI/Demo"), nullptr);
  for (ListLayout layout : {ListLayout::Column, ListLayout::Row, ListLayout::Flow}) {
    auto huge = UiList::Create();
    huge->defaultItem = "ui://Demo/Dot";
    huge->layout = layout;
    huge->SetVirtual();
    huge->SetSize(16384, 16384);
    huge->SetNumItems(100000);
    EXPECT_EQ(huge->aliveCount(), 1000) << static_cast<int>(layout);
    huge->SetScrollPos(huge->maxScroll());
    EXPECT_EQ(huge->aliveCount(), 1000) << static_cast<int>(layout);
  }
}

TEST_F(ListTest, ScrollingRecyclesRowsThroughThePool) {
  list->SetVirtual();
  list->SetNumItems(200);
  const int firstRenders = rendered;
  for (int i = 0; i < 100; ++i) list->SetScrollPos(list->scrollPos() + 37);
  EXPECT_GT(rendered, firstRenders);
  EXPECT_LE(list->aliveCount(), 11);
  EXPECT_EQ(list->IndexOf(list->GetItem(list->numItems() - 1)), 199);
}

// Items stand in the drawing order of their indices, also those that came into view as the list
// scrolled back towards its start.
TEST_F(ListTest, AVirtualListDrawsItsItemsInTheOrderOfTheirIndices) {
  list->SetVirtual();
  list->SetNumItems(200);
  list->SetScrollPos(list->maxScroll());
  for (int i = 0; i < 100; ++i) list->SetScrollPos(list->scrollPos() - 53);
  ASSERT_GT(list->aliveCount(), 1);
  for (int i = 1; i < list->aliveCount(); ++i)
    EXPECT_LT(list->IndexOf(list->GetChildAt(i - 1)), list->IndexOf(list->GetChildAt(i))) << i;
}

TEST_F(ListTest, APlainListMakesEveryItemAndClicksReportTheItem) {
  list->SetNumItems(3);
  ASSERT_EQ(list->numChildren(), 3);
  EXPECT_EQ(list->GetChildAt(2)->y(), 200);
  int clicked = -1;
  list->onClickItem.Add([&](EventContext& e) { clicked = list->IndexOf(e.initiator); });
  Tap({50, 150});
  EXPECT_EQ(clicked, 1);
  list->SetNumItems(1);
  EXPECT_EQ(list->numChildren(), 1);
}

// Decodes nothing: every file is unreadable.
class BrokenDecoder final : public ImageDecoder {
 public:
  BitmapPtr Decode(const char*, int, int, std::string* error) override {
    *error = "bad file";
    return nullptr;
  }
  bool NaturalSize(const char*, int&, int&) override { return false; }
};

TEST_F(ListTest, AnUnreadableImageIsLoggedOnceAndDrawsNothing) {
  BrokenDecoder decoder;
  UiServices::Get().images = &decoder;
  ImageItem item("Demo", "pic", "UI/Demo/images/pic.svg", 50, 50, std::nullopt);
  EXPECT_EQ(item.Get(50, 50, false)->width(), 0);
  EXPECT_EQ(item.Get(100, 100, true)->width(), 0);
  EXPECT_EQ(
      std::count_if(errors.begin(), errors.end(),
                    [](const std::string& e) { return e.find("图片无法读取：UI/Demo/images/pic.svg") == 0; }),
      1);
  UiServices::Get().images = nullptr;
}

TEST_F(ListTest, PackagesReportWhatIsMissing) {
  EXPECT_EQ(UiPackage::AddPackage("UI/Nowhere"), nullptr);
  EXPECT_EQ(UiPackage::CreateObject("Demo", "NoSuchComponent"), nullptr);
  EXPECT_EQ(UiPackage::CreateObject("NotLoaded", "Row"), nullptr);
  const std::vector<std::string> expected = {"UI包不存在：UI/Nowhere", "UI组件不存在：Demo/NoSuchComponent",
                                             "UI包没有加载：NotLoaded"};
  for (const std::string& e : expected)
    EXPECT_NE(std::find(errors.begin(), errors.end(), e), errors.end()) << e;
  auto row = std::dynamic_pointer_cast<UiComponent>(UiPackage::CreateObject("Demo", "Row"));
  ASSERT_TRUE(row);
  EXPECT_THROW(row->RequireChild("icon"), std::logic_error);
  // A child made of a component the package lacks becomes an empty placeholder, so the rest of
  // the view stands.
  WriteAsset("UI/Broken/package.json", R"({"name": "Broken"})");
  WriteAsset("UI/Broken/Panel.json",
             R"({"children": [{"type": "component", "name": "gone", "component": "Nope"},
    {"type": "text", "name": "kept", "text": "still here"}]})");
  ASSERT_NE(UiPackage::AddPackage("UI/Broken"), nullptr);
  auto panel = std::dynamic_pointer_cast<UiComponent>(UiPackage::CreateObject("Broken", "Panel"));
  ASSERT_TRUE(panel);
  EXPECT_NE(panel->GetChild("gone"), nullptr);
  EXPECT_EQ(panel->GetChild("kept")->text(), "still here");
  EXPECT_NE(std::find(errors.begin(), errors.end(), "UI组件不存在：Broken/Nope"), errors.end());
}

}  // namespace

namespace {

// Every shipped package, and every component in it, loads without a complaint: a typo in our own
// packages fails here.
TEST_F(ToolkitTest, EveryShippedPackageLoadsWithoutAWarning) {
  StopEngine();
  assetsRoot = PELMORA_ASSETS_DIR;
  StartEngine();
  int components = 0;
  for (const auto& folder : std::filesystem::directory_iterator(assetsRoot / "UI")) {
    const std::string package = folder.path().filename().string();
    SCOPED_TRACE(package);
    UiPackage* pkg = UiPackage::AddPackage("UI/" + package);
    ASSERT_NE(pkg, nullptr);
    for (const auto& file : std::filesystem::directory_iterator(folder.path())) {
      const std::string component = file.path().stem().string();
      if (file.path().extension() != ".json" || component == "package") continue;
      EXPECT_NE(UiPackage::CreateObject(pkg->name(), component), nullptr) << component;
      ++components;
    }
  }
  EXPECT_GT(components, 0);
  for (const std::string& e : errors) ADD_FAILURE() << e;
  for (const auto& [type, text] : logs) EXPECT_NE(type, engine::LogType::Error) << text;
}

// What a package holds that the loader cannot use is logged once, with the path of the object that
// holds it; building the component again says nothing more.
TEST_F(ToolkitTest, AnUnusableKeyOrValueIsLoggedOnceWithItsPath) {
  const struct {
    const char* name;
    const char* component;  // the component Bad of package CaseN
    const char* inner;      // a component Inner beside it, or null
    const char* line;       // the one line logged, with N for the package's number
  } cases[] = {
      {"unknown key of a component", R"({"sise": [10, 10]})", nullptr, "UI包未知字段：CaseN/Bad sise"},
      {"unknown key of a child", R"({"children": [{"type": "text", "name": "title", "colour": "#FF0000"}]})",
       nullptr, "UI包未知字段：CaseN/Bad/title colour"},
      {"unknown key of an unnamed child",
       R"({"children": [{"type": "graph"}, {"type": "graph", "radious": 4}]})", nullptr,
       "UI包未知字段：CaseN/Bad/[1] radious"},
      {"unknown key of a relation",
       R"({"children": [{"type": "graph", "name": "bg", "relation": {"x": "width", "z": "top"}}]})", nullptr,
       "UI包未知字段：CaseN/Bad/bg.relation z"},
      {"unknown key inside a nested component",
       R"({"children": [{"type": "component", "name": "in", "component": "Inner"}]})",
       R"({"children": [{"type": "graph", "name": "pic", "colr": "#FFFFFF"}]})",
       "UI包未知字段：CaseN/Inner/pic colr"},
      {"number as text", R"({"children": [{"type": "graph", "name": "bg", "x": "10"}]})", nullptr,
       "UI包字段类型错误：CaseN/Bad/bg x 应为数字"},
      {"flag as number", R"({"children": [{"type": "graph", "name": "bg", "visible": 0}]})", nullptr,
       "UI包字段类型错误：CaseN/Bad/bg visible"},
      {"pair of one number", R"({"size": [720]})", nullptr, "UI包字段类型错误：CaseN/Bad size"},
      {"malformed colour", R"({"children": [{"type": "text", "name": "t", "color": "red"}]})", nullptr,
       "UI包字段类型错误：CaseN/Bad/t color"},
      {"pages as text", R"({"controllers": [{"name": "c", "pages": "on"}]})", nullptr,
       "UI包字段类型错误：CaseN/Bad.controllers[0] pages"},
      {"gear page of the wrong type",
       R"({"controllers": [{"name": "c", "pages": ["a", "b"]}],
           "children": [{"type": "graph", "name": "bg", "gears": {"c": {"visible": [true, 1]}}}]})",
       nullptr, "UI包字段类型错误：CaseN/Bad/bg.gears.c visible[1]"},
      {"children as an object", R"({"children": {"type": "graph"}})", nullptr,
       "UI包字段类型错误：CaseN/Bad children"},
      {"unknown kind", R"({"kind": "buton"})", nullptr, "UI包未知取值：CaseN/Bad kind=buton"},
      {"unknown child type", R"({"children": [{"type": "img", "name": "p"}]})", nullptr,
       "UI包未知取值：CaseN/Bad/p type=img"},
      {"unknown alignment", R"({"children": [{"type": "text", "name": "t", "align": "centre"}]})", nullptr,
       "UI包未知取值：CaseN/Bad/t align=centre"},
      {"unknown relation", R"({"children": [{"type": "graph", "name": "bg", "relation": {"x": "middle"}}]})",
       nullptr, "UI包未知取值：CaseN/Bad/bg.relation x=middle"},
      {"unknown button mode", R"({"kind": "button", "mode": "toggle"})", nullptr,
       "UI包未知取值：CaseN/Bad mode=toggle"},
      {"unknown easing",
       R"({"transitions": [{"name": "show", "items": [{"prop": "alpha", "to": 1, "ease": "Bounce"}]}]})",
       nullptr, "UI包未知取值：CaseN/Bad.transitions[0].items[0] ease=Bounce"},
      {"unknown transition property",
       R"({"transitions": [{"name": "show", "items": [{"prop": "opacity", "to": 1}]}]})", nullptr,
       "UI包未知取值：CaseN/Bad.transitions[0].items[0] prop=opacity"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string package = "Case" + std::to_string(++n);
    WriteAsset("UI/" + package + "/package.json", R"({"name": ")" + package + R"("})");
    WriteAsset("UI/" + package + "/Bad.json", c.component);
    if (c.inner) WriteAsset("UI/" + package + "/Inner.json", c.inner);
    ASSERT_NE(UiPackage::AddPackage("UI/" + package), nullptr);
    errors.clear();
    EXPECT_NE(UiPackage::CreateObject(package, "Bad"), nullptr);
    EXPECT_NE(UiPackage::CreateObject(package, "Bad"), nullptr);
    std::string line = c.line;
    line.replace(line.find("CaseN"), 5, package);
    ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "" : errors.back());
    EXPECT_EQ(errors[0].find(line), 0u) << errors[0];
  }
}

// Replaces every "PKG" in `text` with `package`.
std::string WithPackage(std::string text, const std::string& package) {
  for (size_t at = text.find("PKG"); at != std::string::npos; at = text.find("PKG", at + package.size()))
    text.replace(at, 3, package);
  return text;
}

std::vector<std::string> WithPackage(const std::vector<std::string>& lines, const std::string& package) {
  std::vector<std::string> out;
  for (const std::string& line : lines) out.push_back(WithPackage(line, package));
  return out;
}

// A component file of any JSON value is read without a fault: one that holds no object is not built
// (an including child becomes a placeholder), a key of the wrong type reads as its default.
TEST_F(ToolkitTest, AComponentFileOfAnyShapeIsLoggedAndNeverEndsTheGame) {
  const std::string notAnObject = "UI包字段类型错误：PKG/Bad 应为对象";
  const struct {
    std::string file;
    bool built;
    std::vector<std::string> lines;  // every line logged, in order
  } cases[] = {
      {"[]", false, {notAnObject}},
      {std::string(100000, '[') + std::string(100000, ']'), false, {notAnObject}},
      {R"("x")", false, {notAnObject}},
      {"null", false, {notAnObject}},
      {"7", false, {notAnObject}},
      {R"([{"kind": "button"}])", false, {notAnObject}},
      {R"({"kind": 1})", true, {"UI包字段类型错误：PKG/Bad kind 应为文字"}},
      {R"({"kind": null})", true, {"UI包字段类型错误：PKG/Bad kind 应为文字"}},
      {R"({"kind": ["button"]})", true, {"UI包字段类型错误：PKG/Bad kind 应为文字"}},
      {R"({"children": [7]})",
       true,
       {"UI包字段类型错误：PKG/Bad/[0] 应为对象", "UI包缺少字段：PKG/Bad/[0] type"}},
      {R"({"controllers": [null]})", true, {"UI包字段类型错误：PKG/Bad.controllers[0] 应为对象"}},
      {R"({"transitions": [7]})", true, {"UI包字段类型错误：PKG/Bad.transitions[0] 应为对象"}},
      {R"({"transitions": [{"items": [[]]}]})",
       true,
       {"UI包字段类型错误：PKG/Bad.transitions[0].items[0] 应为对象",
        "UI包缺少字段：PKG/Bad.transitions[0].items[0] prop",
        "UI包缺少字段：PKG/Bad.transitions[0].items[0] to"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.substr(0, 40));
    const std::string package = "Bad" + std::to_string(++n);
    AddTestPackage(
        package, {{"Bad", c.file},
                  {"Outer", R"({"children": [{"type": "component", "name": "bad", "component": "Bad"}]})"}});
    for (int build = 0; build < 2; ++build) {
      EXPECT_EQ(UiPackage::CreateObject(package, "Bad") != nullptr, c.built);
      auto outer = std::dynamic_pointer_cast<UiComponent>(UiPackage::CreateObject(package, "Outer"));
      ASSERT_NE(outer, nullptr);
      EXPECT_NE(outer->GetChild("bad"), nullptr);
    }
    EXPECT_EQ(errors, WithPackage(c.lines, package));
  }
}

// A size, count or scale past what any view needs is logged once with its path and reads as its
// default; an inclusion of the component is then as small as the component is without it.
TEST_F(ToolkitTest, SizesCountsAndScalesPastTheirBoundsReadAsTheDefault) {
  const auto Child = [](std::string_view fields) {
    return R"({"children": [{"type": "graph", "name": "c", )" + std::string(fields) + "}]}";
  };
  const auto Of = [](UiComponent& bad) { return bad.GetChild("c"); };
  const struct {
    std::string component;  // the component Bad of package PKG
    const char* line;       // the one line logged
    std::function<bool(UiComponent&)> readsAsDefault;
  } cases[] = {
      {R"({"size": [720, 99999]})", "UI包取值超出范围：PKG/Bad size=[720,99999] 应在 -16384 到 16384 之间",
       [](UiComponent& b) { return b.width() == 0 && b.height() == 0; }},
      {R"({"pivot": [0.5, 1e9]})", "UI包取值超出范围：PKG/Bad pivot=[0.5,1000000000.0] 应在 -100 到 100 之间",
       [](UiComponent& b) {
         return b.pivot() == Vec2{0, 0};
       }},
      {Child(R"("w": 60000, "h": 10)"), "UI包取值超出范围：PKG/Bad/c w=60000 应在 -16384 到 16384 之间",
       [&](UiComponent& b) { return Of(b)->width() == 0 && Of(b)->height() == 10; }},
      {Child(R"("x": 1e300)"), "UI包取值超出范围：PKG/Bad/c x=1e+300 应在 -16384 到 16384 之间",
       [&](UiComponent& b) { return Of(b)->x() == 0; }},
      {Child(R"("scale": [1000, 1])"), "UI包取值超出范围：PKG/Bad/c scale=[1000,1] 应在 -100 到 100 之间",
       [&](UiComponent& b) {
         return Of(b)->scale() == Vec2{1, 1};
       }},
      {Child(R"("radius": -1e7)"), "UI包取值超出范围：PKG/Bad/c radius=-10000000.0 应在 -16384 到 16384 之间",
       [](UiComponent&) { return true; }},
      {R"({"children": [{"type": "text", "name": "c", "size": 0}]})",
       "UI包取值超出范围：PKG/Bad/c size=0 应在 1 到 500 之间",
       [&](UiComponent& b) { return dynamic_cast<UiText*>(Of(b))->fontSize() == 24; }},
      {R"({"children": [{"type": "text", "name": "c", "size": 1e6}]})",
       "UI包取值超出范围：PKG/Bad/c size=1000000.0 应在 1 到 500 之间",
       [&](UiComponent& b) { return dynamic_cast<UiText*>(Of(b))->fontSize() == 24; }},
      {R"({"children": [{"type": "text", "name": "c", "text": "ab", "w": 100000}]})",  // read twice, said
                                                                                       // once
       "UI包取值超出范围：PKG/Bad/c w=100000 应在 -16384 到 16384 之间",
       [&](UiComponent& b) { return Of(b)->width() == 0; }},
      {R"({"children": [{"type": "text", "name": "c", "outline": 5000}]})",
       "UI包取值超出范围：PKG/Bad/c outline=5000 应在 0 到 100 之间", [](UiComponent&) { return true; }},
      {R"({"children": [{"type": "list", "name": "c", "item": "Row", "count": 500000}]})",
       "UI包取值超出范围：PKG/Bad/c count=500000 应在 0 到 2000 之间",
       [&](UiComponent& b) { return dynamic_cast<UiList*>(Of(b))->numItems() == 0; }},
      {R"({"children": [{"type": "list", "name": "c", "item": "Row", "count": -1}]})",
       "UI包取值超出范围：PKG/Bad/c count=-1 应在 0 到 2000 之间",
       [&](UiComponent& b) { return dynamic_cast<UiList*>(Of(b))->numItems() == 0; }},
      {R"({"children": [{"type": "list", "name": "c", "item": "Row", "virtual": true, "count": 5000000}]})",
       "UI包取值超出范围：PKG/Bad/c count=5000000 应在 0 到 100000 之间",
       [&](UiComponent& b) { return dynamic_cast<UiList*>(Of(b))->numItems() == 0; }},
      {R"({"children": [{"type": "list", "name": "c", "item": "Row", "gap": -1e9}]})",
       "UI包取值超出范围：PKG/Bad/c gap=-1000000000.0 应在 -16384 到 16384 之间",
       [&](UiComponent& b) { return dynamic_cast<UiList*>(Of(b))->gap == 0; }},
      {R"({"controllers": [{"name": "s", "pages": ["a", "b"], "selected": 99999999999}]})",
       "UI包取值超出范围：PKG/Bad.controllers[0] selected=99999999999 应在 -2147483648 到 2147483647 之间",
       [](UiComponent& b) { return b.GetController("s")->selectedIndex() == 0; }},
      {R"({"children": [{"type": "graph", "name": "c"}],
           "transitions": [{"name": "t", "items": [{"target": "c", "prop": "scale", "to": [1000, 1000]}]}]})",
       "UI包取值超出范围：PKG/Bad.transitions[0].items[0] to=[1000,1000] 应在 -100 到 100 之间",
       [&](UiComponent& b) {
         b.GetTransition("t")->Play();
         return Of(b)->scale() == Vec2{1, 1};
       }},
      {R"({"controllers": [{"name": "s", "pages": ["a", "b"]}],
           "children": [{"type": "graph", "name": "c", "gears": {"s": {"xy": [[0, 0], [0, 1e8]]}}}]})",
       "UI包字段类型错误：PKG/Bad/c.gears.s xy[1] 应为两个 -16384 到 16384 之间的数字 [x, y]",
       [&](UiComponent& b) {
         b.GetController("s")->SetSelectedIndex(1);
         return Of(b)->xy() == Vec2{0, 0};
       }},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.component);
    const std::string package = "Big" + std::to_string(++n);
    AddTestPackage(package, {{"Bad", c.component}, {"Row", R"({"size": [100, 10]})"}});
    for (int build = 0; build < 2; ++build) {
      auto bad = std::dynamic_pointer_cast<UiComponent>(UiPackage::CreateObject(package, "Bad"));
      ASSERT_NE(bad, nullptr);
      EXPECT_TRUE(c.readsAsDefault(*bad));
    }
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0], WithPackage(c.line, package));
    EXPECT_EQ(errors.size(), 1u) << errors.back();
  }
  // A virtual list is as long as the level map needs.
  AddTestPackage("Long", {{"Map", R"({"size": [700, 1000], "children": [{"type": "list", "name": "c",
      "item": "Row", "virtual": true, "count": 5000, "w": 700, "h": 1000}]})"},
                          {"Row", R"({"size": [700, 100]})"}});
  auto map = std::dynamic_pointer_cast<UiComponent>(UiPackage::CreateObject("Long", "Map"));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(dynamic_cast<UiList*>(map->GetChild("c"))->numItems(), 5000);
  EXPECT_EQ(errors, std::vector<std::string>{});
}

// Says every image file is 60000 x 30000 and decodes nothing.
class HugeImageDecoder final : public ImageDecoder {
 public:
  BitmapPtr Decode(const char*, int, int, std::string*) override { return nullptr; }
  bool NaturalSize(const char*, int& w, int& h) override {
    w = 60000;
    h = 30000;
    return true;
  }
};

// An image's size in the package file is bounded as a child's is; an image file that says it is
// larger is shown as large as a view may be, in its own proportions.
TEST_F(ToolkitTest, AnImageLargerThanAnyViewIsRefusedOrShrunk) {
  HugeImageDecoder decoder;
  UiServices::Get().images = &decoder;
  WriteAsset("UI/Pics/package.json", R"({"name": "Pics", "images": {"huge": "images/huge.svg",
      "wide": {"file": "images/wide.svg", "width": 60000, "height": 10}}})");
  WriteAsset("UI/Pics/Bad.json", R"({"children": [{"type": "image", "name": "c", "image": "huge"}]})");
  ASSERT_NE(UiPackage::AddPackage("UI/Pics"), nullptr);
  auto bad = std::dynamic_pointer_cast<UiComponent>(UiPackage::CreateObject("Pics", "Bad"));
  UiServices::Get().images = nullptr;
  ASSERT_NE(bad, nullptr);
  EXPECT_EQ(bad->GetChild("c")->width(), 16384);
  EXPECT_EQ(bad->GetChild("c")->height(), 8192);
  EXPECT_EQ(UiPackage::GetByName("Pics")->GetImage("wide")->width(), 16384);  // its file's size instead
  const std::vector<std::string> expected = {
      "UI图片尺寸过大：UI/Pics/huge 60000x30000",
      "UI包取值超出范围：UI/Pics/package.images.wide width=60000 应在 -16384 到 16384 之间",
      "UI图片尺寸过大：UI/Pics/wide 60000x30000",
  };
  EXPECT_EQ(errors, expected);
}

// A component of `n` children that are each an instance of `child`.
std::string Fan(const std::string& child, int n) {
  std::string children;
  for (int i = 0; i < n; ++i)
    children += std::string(i ? ", " : "") + R"({"type": "component", "component": ")" + child + R"("})";
  return R"({"children": [)" + children + "]}";
}

// A component that includes itself, at any depth and by any way, is cut at the inclusion (a
// placeholder stands there), and a build that would make more objects than a view needs fails
// whole. Each says so in one line however often the package is built, and neither takes long.
TEST_F(ToolkitTest, AComponentThatIncludesItselfOrMakesTooManyObjectsIsCutShort) {
  const std::string self = R"({"children": [{"type": "component", "name": "again", "component": "A"}]})";
  const std::string twice = R"({"children": [{"type": "component", "name": "again", "component": "A"},
      {"type": "component", "name": "more", "component": "A"}, {"type": "text", "name": "kept"}]})";
  const std::string toB = R"({"children": [{"type": "component", "name": "again", "component": "B"}]})";
  const std::string twentyGraphs = Fan("G", 20);
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // component ("Other/X": of package PKGOther)
    bool built;                                              // whether A is built
    std::vector<const char*> standing;                       // children of A that stand in its view
    std::vector<std::string> lines;                          // every line logged, in order
  } cases[] = {
      {"itself", {{"A", self}}, true, {"again"}, {"UI组件循环包含：PKG/A > PKG/A"}},
      {"itself twice", {{"A", twice}}, true, {"again", "more", "kept"}, {"UI组件循环包含：PKG/A > PKG/A"}},
      {"through another",
       {{"A", toB}, {"B", self}},
       true,
       {"again"},
       {"UI组件循环包含：PKG/A > PKG/B > PKG/A"}},
      {"inside what it includes",
       {{"A", toB},
        {"B", R"({"children": [{"type": "component", "component": "C"}]})"},
        {"C", R"({"children": [{"type": "component", "component": "B"}]})"}},
       true,
       {"again"},
       {"UI组件循环包含：PKG/B > PKG/C > PKG/B"}},
      {"through another package",
       {{"A", R"({"children": [{"type": "component", "name": "x", "pkg": "PKGOther", "component": "B"}]})"},
        {"Other/B", R"({"children": [{"type": "component", "pkg": "PKG", "component": "A"}]})"}},
       true,
       {"x"},
       {"UI组件循环包含：PKG/A > PKGOther/B > PKG/A"}},
      {"as its own list item",
       {{"A", R"({"children": [{"type": "list", "name": "l", "item": "A", "count": 3}]})"}},
       true,
       {"l"},
       {"UI组件循环包含：PKG/A > PKG/A"}},
      {"a million objects without a loop",
       {{"A", Fan("B", 10)},
        {"B", Fan("C", 10)},
        {"C", Fan("D", 10)},
        {"D", Fan("E", 10)},
        {"E", Fan("F", 10)},
        {"F", Fan("G", 10)},
        {"G", R"({})"}},
       false,
       {},
       {"UI组件对象过多：PKG/A 超过 20000 个对象"}},
      {"a list of too many items",
       {{"A", R"({"children": [{"type": "list", "item": "B", "count": 1500}]})"},
        {"B", twentyGraphs},
        {"G", R"({"children": [{"type": "graph"}]})"}},
       false,
       {},
       {"UI组件对象过多：PKG/A 超过 20000 个对象"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string package = "Loop" + std::to_string(++n);
    std::vector<std::pair<std::string, std::string>> own, other;
    for (const auto& [component, json] : c.files) {
      if (component.rfind("Other/", 0) == 0)
        other.emplace_back(component.substr(6), WithPackage(json, package));
      else
        own.emplace_back(component, WithPackage(json, package));
    }
    AddTestPackage(package + "Other", other);
    AddTestPackage(package, own);
    for (int build = 0; build < 2; ++build) {
      auto a = std::dynamic_pointer_cast<UiComponent>(UiPackage::CreateObject(package, "A"));
      ASSERT_EQ(a != nullptr, c.built);
      for (const char* child : c.standing) EXPECT_NE(a->GetChild(child), nullptr) << child;
    }
    EXPECT_EQ(errors, WithPackage(c.lines, package));
  }
  // A build within bounds after one that failed makes all it should.
  auto b = std::dynamic_pointer_cast<UiComponent>(UiPackage::CreateObject("Loop8", "B"));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->numChildren(), 20);
}

TEST_F(ToolkitTest, ThePackageFileIsCheckedOnceWhenAdded) {
  WriteAsset("UI/Pics/package.json", R"({"name": "Pics", "imgaes": {},
    "images": {"panel": {"file": "images/panel.svg", "widht": 120}},
    "transitions": {"in": [{"prop": "alpha", "to": 1, "tiem": 0.2}]}})");
  ASSERT_NE(UiPackage::AddPackage("UI/Pics"), nullptr);
  ASSERT_NE(UiPackage::AddPackage("UI/Pics"), nullptr);
  const std::vector<std::string> expected = {
      "UI包未知字段：UI/Pics/package.images.panel widht",
      "UI包未知字段：UI/Pics/package.transitions.in[0] tiem",
      "UI包未知字段：UI/Pics/package imgaes",
  };
  EXPECT_EQ(errors, expected);
}

class BlockEffectTest : public EngineTest {
 protected:
  void SetUp() override {
    assetsRoot = PELMORA_ASSETS_DIR;
    StartEngine();
  }
};

TEST_F(BlockEffectTest, PlaceholderGraphsGetSparklesThatMoveAndFade) {
  auto button = toolkit::UiComponent::Create();
  auto g1 = toolkit::UiGraph::Create(), g2 = toolkit::UiGraph::Create();
  g1->name = "imgEffect1";
  g2->name = "imgEffect2";
  button->AddChild(g1);
  button->AddChild(g2);
  BlockEffectUtil::Attach(button.get());
  auto* effect = dynamic_cast<toolkit::ParticleContent*>(g1->content());
  ASSERT_NE(effect, nullptr);
  ASSERT_NE(g2->content(), nullptr);
  EXPECT_NE(g1->content(), g2->content());
  for (int i = 0; i < 30; ++i) button->Advance(0.016f);
  ASSERT_FALSE(effect->system().particles().empty());
  const engine::Particle& p = effect->system().particles().front();
  EXPECT_LT(p.vy, 0);  // sparkles rise
  EXPECT_LT(effect->system().SizeOf(p), effect->system().templ().sizeStart);
  // A component without the placeholders is left alone.
  auto plain = toolkit::UiComponent::Create();
  BlockEffectUtil::Attach(plain.get());
  EXPECT_EQ(plain->numChildren(), 0);
}

TEST(ParticleTemplateTest, ABrokenTemplateIsReported) {
  TempDir dir;
  dir.Write("Effect/Bad.json", R"({"lifeMin": 0})");
  dir.Write("Effect/Worse.json", "{");
  engine::Assets assets(dir.path());
  std::string error;
  EXPECT_FALSE(engine::ParticleTemplate::Load(assets, "Effect/Bad", error));
  EXPECT_NE(error.find("Effect/Bad"), std::string::npos);
  EXPECT_FALSE(engine::ParticleTemplate::Load(assets, "Effect/Worse", error));
  EXPECT_FALSE(engine::ParticleTemplate::Load(assets, "Effect/Missing", error));
  EXPECT_NE(error.find("特效不存在"), std::string::npos);
}

}  // namespace

namespace {

// An effect hosted in a graph that counts the frames it is advanced.
class CountingContent final : public GraphContent {
 public:
  void Advance(float) override { ++frames; }
  void Draw(DrawContext&, const Matrix&, float) override {}
  int frames = 0;
};

}  // namespace

// A subtree of pictures rests: once walked it is not walked again each frame. Whatever may move
// below it again (an effect added deep inside, one hosted later by a graph already there, a
// component with one moved in) is advanced from the next frame on, every frame.
TEST(StillSubtreeTest, WhatMayMoveIsAdvancedEveryFrameWhereverItJoinsAResting) {
  struct Case {
    const char* what;
    std::function<std::shared_ptr<CountingContent>(UiComponent& deep, UiGraph& graph)> stir;
  };
  const Case cases[] = {
      {"a graph with an effect added deep inside",
       [](UiComponent& deep, UiGraph&) {
         auto content = std::make_shared<CountingContent>();
         auto g = UiGraph::Create();
         g->SetContent(content);
         deep.AddChild(g);
         return content;
       }},
      {"an effect given to a graph already there",
       [](UiComponent&, UiGraph& graph) {
         auto content = std::make_shared<CountingContent>();
         graph.SetContent(content);
         return content;
       }},
      {"a component holding an effect moved in",
       [](UiComponent& deep, UiGraph&) {
         auto content = std::make_shared<CountingContent>();
         auto box = UiComponent::Create();
         auto g = UiGraph::Create();
         g->SetContent(content);
         box->AddChild(g);
         deep.AddChild(box);
         return content;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UiRoot root;
    auto board = UiComponent::Create();
    root.AddChild(board);
    UiComponent* deep = board.get();
    for (int level = 0; level < 3; ++level) {
      auto cell = UiComponent::Create();
      cell->AddChild(UiImage::Create());
      deep->AddChild(cell);
      deep = cell.get();
    }
    auto graph = UiGraph::Create();  // a plain shape for now
    deep->AddChild(graph);
    root.Update(0.016f);
    EXPECT_TRUE(board->Still());
    const auto content = c.stir(*deep, *graph);
    EXPECT_FALSE(board->Still());
    for (int frame = 0; frame < 5; ++frame) root.Update(0.016f);
    EXPECT_EQ(content->frames, 5);
    EXPECT_FALSE(board->Still());  // it keeps playing
  }
}
