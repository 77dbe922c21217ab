// A layer that keeps its drawing (the cells of a board): drawn again from what it recorded while
// nothing in it changes, and afresh where anything did, it looks frame after frame as the same
// layer drawn afresh each frame.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/offscreen.h"
#include "test_support.h"
#include "toolkit/ui_graph.h"
#include "toolkit/ui_image.h"
#include "toolkit/ui_root.h"
#include "toolkit/ui_services.h"

namespace {

using namespace toolkit;

// Decodes every file as a bitmap of its size in a colour of its own name's first letter, with a
// darker left half.
class PlainDecoder final : public ImageDecoder {
 public:
  BitmapPtr Decode(const char* path, int w, int h, std::string*) override {
    auto b = std::make_shared<Bitmap>(w, h);
    const auto tone = static_cast<uint8_t>(std::string_view(path).front() * 37);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t rgba[4] = {tone, static_cast<uint8_t>(x < w / 2 ? 60 : 200),
                                 static_cast<uint8_t>(255 - tone), 255};
        std::copy(rgba, rgba + 4, b->pixels().begin() + (y * w + x) * 4);
      }
    return b;
  }
  bool NaturalSize(const char*, int& w, int& h) override {
    w = h = 10;
    return true;
  }
};

// Counts its draws; a provisional one says that it will look different in a later frame.
class Counted final : public UiObject {
 public:
  explicit Counted(bool provisional = false) : provisional_(provisional) {}
  void Draw(DrawContext& ctx, const Matrix&, float, bool) const override {
    ++draws;
    if (provisional_) ctx.provisional = true;
  }
  mutable int draws = 0;

 private:
  bool provisional_;
};

// A screen with a layer of 150 cells (more than one block of the kept drawing), each a component
// holding a floor image, a dot image and a ring (a shape); the layer keeps its drawing or not, and
// so does every seventh cell (a kept drawing within a kept drawing).
struct Board {
  explicit Board(bool keep) {
    root.SetContentScale(1, 300, 200);
    layer = UiComponent::Create();
    layer->SetXY(5, 5);
    layer->SetSize(290, 190);
    layer->SetKeepDrawing(keep);
    root.AddChild(layer);
    for (int i = 0; i < 150; ++i) {
      layer->AddChild(Cell(i));
      if (i % 7 == 0) CellAt(i).SetKeepDrawing(keep);
    }
  }
  static ImageItemPtr Item(const char* file) {
    return std::make_shared<ImageItem>("Demo", file, file, 10, 10, std::nullopt);
  }
  UiObjectPtr Cell(int i) {
    auto cell = UiComponent::Create();
    cell->SetXY(static_cast<float>(i % 15 * 19), static_cast<float>(i / 15 * 19));
    cell->SetSize(18, 18);
    auto floor = UiImage::Create(floor_);
    floor->SetSize(18, 18);
    cell->AddChild(floor);
    auto dot = UiImage::Create(i % 2 ? red_ : blue_);
    dot->SetXY(3, 3);
    dot->SetSize(12, 12);
    cell->AddChild(dot);
    auto ring = UiGraph::Create();
    ring->SetShape(Shape::Ellipse);
    ring->SetXY(1, 1);
    ring->SetSize(16, 16);
    ring->SetFill({0, 0, 0, 0}, {0, 0, 0, 0});
    ring->SetLine(1, {250, 250, 90, 255});
    cell->AddChild(ring);
    return cell;
  }
  UiComponent& CellAt(int i) { return *dynamic_cast<UiComponent*>(layer->GetChildAt(i)); }
  UiImage& DotOf(int i) { return *dynamic_cast<UiImage*>(CellAt(i).GetChildAt(1)); }
  UiGraph& RingOf(int i) { return *dynamic_cast<UiGraph*>(CellAt(i).GetChildAt(2)); }

  ImageItemPtr floor_ = Item("floor.png"), red_ = Item("red.png"), blue_ = Item("blue.png");
  UiRoot root;
  UiComponentPtr layer;
};

int Differing(const Offscreen& a, const Offscreen& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += !(a.Pixel(x, y) == b.Pixel(x, y));
  return n;
}

TEST(KeptDrawingTest, AKeptLayerLooksAsOneDrawnAfreshAfterEveryChange) {
  engine::RunState run;
  engine::RunState::Scope scope(run);
  PlainDecoder decoder;
  UiServices::Get().images = &decoder;
  {
    Board kept(true), fresh(false);
    // The kept layer's screen is drawn only when its frame tells itself apart from the one before,
    // and then only where its calls differ from those before: a change that did not reach the
    // frame's signature, or the calls of a kept drawing, would leave the old picture.
    Offscreen keptScreen(300, 200), freshScreen(300, 200);
    keptScreen.SkipUnchangedFrames(true);
    struct Change {
      const char* what;
      std::function<void(Board&)> apply;
    };
    const Change changes[] = {
        {"nothing", [](Board&) {}},
        {"a dot moves", [](Board& b) { b.DotOf(3).SetXY(5, 1); }},
        {"a dot in the last block hides", [](Board& b) { b.DotOf(149).SetVisible(false); }},
        {"a dot takes another picture", [](Board& b) { b.DotOf(70).SetItem(b.red_); }},
        {"a dot is tinted",
         [](Board& b) {
           b.DotOf(71).SetColor({255, 0, 0, 255});
         }},
        {"a cell grows and fades",
         [](Board& b) { b.CellAt(80).SetScale(1.3f, 1.3f), b.CellAt(80).SetAlpha(0.5f); }},
        {"a cell is greyed", [](Board& b) { b.CellAt(90).SetGrayed(true); }},
        {"a dot in a kept cell moves", [](Board& b) { b.DotOf(91).SetXY(2, 6); }},
        {"a kept cell moves", [](Board& b) { b.CellAt(98).SetXY(3, 160); }},
        {"a ring is filled",
         [](Board& b) {
           b.RingOf(44).SetColor({20, 200, 20, 255});
         }},
        {"a ring in a kept cell is rounded into a square",
         [](Board& b) {
           b.RingOf(35).SetShape(Shape::Rect);
           b.RingOf(35).SetRadius(4);
         }},
        {"a ring's line thickens",
         [](Board& b) {
           b.RingOf(46).SetLine(3, {255, 0, 0, 255});
         }},
        {"a ring goes blank", [](Board& b) { b.RingOf(47).SetShape(Shape::None); }},
        {"a cell goes", [](Board& b) { b.layer->RemoveChild(b.layer->GetChildAt(10)); }},
        {"a cell comes", [](Board& b) { b.layer->AddChild(b.Cell(7))->SetXY(280, 170); }},
        {"a cell is put first", [](Board& b) { b.layer->SetChildIndex(b.layer->GetChildAt(100), 0); }},
        {"a dot leaves its cell for another",
         [](Board& b) {
           UiObjectPtr dot = b.DotOf(20).shared_from_this();
           b.CellAt(130).AddChild(dot);
         }},
        {"the layer moves", [](Board& b) { b.layer->SetXY(7, 4); }},
        {"the layer is greyed", [](Board& b) { b.layer->SetGrayed(true); }},
        {"the layer is clipped and faded",
         [](Board& b) {
           b.layer->clip = true;
           b.layer->SetSize(200, 120);
           b.layer->SetAlpha(0.7f);
         }},
    };
    for (const Change& c : changes) {
      SCOPED_TRACE(c.what);
      c.apply(kept);
      c.apply(fresh);
      for (int frame = 0; frame < 2; ++frame) {
        keptScreen.Render(kept.root, 1);
        freshScreen.Render(fresh.root, 1);
        EXPECT_EQ(Differing(keptScreen, freshScreen), 0) << "frame " << frame;
      }
    }
  }
  UiServices::Get().images = nullptr;
}

// While nothing in a kept layer changes its objects are not drawn again; a changed one is, and so
// is one that said its drawing was provisional, every frame.
TEST(KeptDrawingTest, OnlyWhatChangedOrIsProvisionalIsDrawnAgain) {
  engine::RunState run;
  engine::RunState::Scope scope(run);
  UiRoot root;
  root.SetContentScale(1, 300, 200);
  auto layer = UiComponent::Create();
  layer->SetKeepDrawing(true);
  root.AddChild(layer);
  std::vector<std::shared_ptr<Counted>> still;
  for (int i = 0; i < 200; ++i) {
    still.push_back(std::make_shared<Counted>());
    still.back()->SetSize(1, 1);
    layer->AddChild(still.back());
  }
  auto changing = still[150];
  auto provisional = std::make_shared<Counted>(true);
  layer->AddChild(provisional);
  Offscreen screen(300, 200);
  for (int frame = 0; frame < 4; ++frame) screen.Render(root, 1);
  EXPECT_EQ(still[0]->draws, 1);
  EXPECT_EQ(changing->draws, 1);
  EXPECT_EQ(provisional->draws, 4);
  changing->SetXY(1, 0);
  screen.Render(root, 1);
  screen.Render(root, 1);
  EXPECT_EQ(changing->draws, 2);
  EXPECT_EQ(still[0]->draws, 1);  // another block
  layer->SetKeepDrawing(false);
  screen.Render(root, 1);
  EXPECT_EQ(still[0]->draws, 2);
}

}  // namespace
