// What the screen shows, read back from the offscreen surface.
#include <gtest/gtest.h>

#include <filesystem>

#include "driver_fixture.h"
#include "engine/assets.h"
#include "platform/offscreen.h"
#include "toolkit/ui_root.h"

namespace {

class ScreenTest : public DriverFixture {
 protected:
  void Start(const std::string& lang) {
    ASSERT_NO_FATAL_FAILURE(DriverFixture::Start({"--lang", lang}));
    PastSplash();
  }
  // The share of pixels in a box (design units) that differ clearly from the box's first pixel.
  static double Ink(const Offscreen& shot, int x0, int y0, int x1, int y1) {
    const toolkit::Color base = shot.Pixel(x0, y0);
    int differing = 0, all = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const toolkit::Color c = shot.Pixel(x, y);
        differing += std::abs(c.r - base.r) + std::abs(c.g - base.g) + std::abs(c.b - base.b) > 90;
        ++all;
      }
    return static_cast<double>(differing) / all;
  }
};

TEST_F(ScreenTest, TheStopWindowIsDrawnWithItsTextsInEveryScript) {
  for (const char* lang :
       {"English", "Arabic", "Japanese", "Korean", "ChineseTraditional", "Vietnamese", "Russian"}) {
    SCOPED_TRACE(lang);
    Start(lang);
    session->Handle("send OpenStopWnd");
    session->Handle("wait 1");
    const Json button = session->Handle("ui /StopWnd/_CloseBtn 0")["node"];
    Offscreen shot(720, 1280);
    shot.Render(*toolkit::UiRoot::Inst(), 1);
    // The green button is green where no text covers it, and its title leaves ink on it.
    const int bx = button["x"].get<int>(), by = button["y"].get<int>();
    int green = 0, all = 0;
    for (int y = by; y < by + button["h"].get<int>(); ++y)
      for (int x = bx; x < bx + button["w"].get<int>(); ++x) {
        const toolkit::Color c = shot.Pixel(x, y);
        green += c.g > c.r + 40 && c.g > c.b + 20;
        ++all;
      }
    EXPECT_GT(green, all / 3);
    EXPECT_GT(Ink(shot, bx + 40, by + 20, bx + button["w"].get<int>() - 40, by + button["h"].get<int>() - 20),
              0.05);
    // The bottom panel's title.
    const Json title = session->Handle("ui /StopWnd/_BtmPanel/title 0")["node"];
    EXPECT_GT(
        Ink(shot, title["x"].get<int>(), title["y"].get<int>(), title["x"].get<int>() + title["w"].get<int>(),
            title["y"].get<int>() + title["h"].get<int>()),
        0.02);
    session.reset();
  }
}

TEST_F(ScreenTest, TheBoardShowsItsDotsInTheirCells) {
  Start("English");
  const Json lv = session->Handle("level");
  Offscreen shot(720, 1280);
  shot.Render(*toolkit::UiRoot::Inst(), 1);
  // Every cell's dot covers the centre of its cell: the centre is far from the dark tile colour.
  for (int cell = 0; cell < lv["x"].get<int>() * lv["y"].get<int>(); ++cell) {
    const Json dot =
        session->Handle("ui /DadadWnd/_GridCollects/_ItemRoot/[" + std::to_string(cell) + "] 0")["node"];
    const toolkit::Color c = shot.Pixel(dot["x"].get<int>() + dot["w"].get<int>() / 2,
                                        dot["y"].get<int>() + dot["h"].get<int>() / 2 + 20);
    EXPECT_GT(std::max({c.r, c.g, c.b}), 120) << cell;
  }
}

// Draws its bitmap over its rectangle, as an image does.
class Picture final : public toolkit::UiObject {
 public:
  explicit Picture(toolkit::BitmapPtr bitmap) : bitmap_(std::move(bitmap)) {}
  void Draw(toolkit::DrawContext& ctx, const toolkit::Matrix& world, float, bool) const override {
    toolkit::DrawQuad(ctx, world, {0, 0, width(), height()}, bitmap_.get(), {0, 0, 1, 1},
                      {255, 255, 255, 255});
  }

 private:
  toolkit::BitmapPtr bitmap_;
};

// Four squares of four colours.
toolkit::BitmapPtr Squares() {
  auto bitmap = std::make_shared<toolkit::Bitmap>(2, 2);
  const uint8_t colours[4][4] = {
      {230, 40, 40, 255}, {40, 200, 60, 255}, {50, 60, 220, 255}, {240, 240, 240, 255}};
  for (int i = 0; i < 4; ++i) std::copy(colours[i], colours[i] + 4, bitmap->pixels().begin() + i * 4);
  return bitmap;
}

// A picture that reaches far past the screen is drawn as it would be on a larger screen, and one
// larger than any screen costs no more than the screen it covers.
TEST(OffscreenTest, APictureFarPastTheScreenIsDrawnAsOnALargerOneWithoutItsCost) {
  toolkit::UiRoot root;
  auto picture = std::make_shared<Picture>(Squares());
  root.AddChild(picture);
  picture->SetSize(3000, 5000);
  picture->SetRotation(10);
  picture->SetXY(-500, -1500);
  Offscreen screen(720, 1280);
  screen.Render(root, 1);
  // The same picture in the middle of a screen three times as large reaches no further than it.
  picture->SetXY(-500 + 720, -1500 + 1280);
  Offscreen larger(3 * 720, 3 * 1280);
  larger.Render(root, 1);
  int differing = 0, all = 0;
  for (int y = 0; y < 1280; y += 7)
    for (int x = 0; x < 720; x += 7) {
      const toolkit::Color a = screen.Pixel(x, y), b = larger.Pixel(x + 720, y + 1280);
      differing += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 6;
      ++all;
    }
  EXPECT_LT(differing, all / 100) << differing;
  EXPECT_NE(screen.Pixel(360, 640), (toolkit::Color{0, 0, 0, 255}));

  picture->SetSize(1e7f, 1e7f);
  picture->SetXY(-5e6f, -5e6f);
  // Ten million units a side: the canvas cuts what lies past the screen, so this draws at the cost of
  // the screen (a cost that grew with the picture would not finish; the benchmarks time drawing).
  screen.Render(root, 1);
  EXPECT_NE(screen.Pixel(360, 640), (toolkit::Color{0, 0, 0, 255}));
}

// A window's bottom panel (its title and close button) stands clear of the bottom banner: the
// banner is 50 units tall at the foot of the 1280 units of the screen, and the panel 150.
TEST(ScreenLayoutTest, EveryBottomPanelStandsClearOfTheBottomBanner) {
  int panels = 0;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(std::filesystem::path(PELMORA_ASSETS_DIR) / "UI")) {
    if (entry.path().extension() != ".json") continue;
    const Json package = Json::parse(*engine::ReadFile(entry.path()), nullptr, false);
    if (!package.is_object() || !package.contains("children") || !package["children"].is_array()) continue;
    for (const Json& child : package["children"]) {
      if (child.value("name", "") != "_BtmPanel" || !child.contains("relation")) continue;
      if (child["relation"].value("y", "") != "bottom") continue;  // the game window's theme panel fills it
      ++panels;
      EXPECT_LE(child.value("y", 0) + 150, 1280 - 50) << entry.path().filename();
    }
  }
  EXPECT_GT(panels, 10);
}

}  // namespace
