// The desktop window, drawn either way: its first frame, worked out while the renderer is made, is
// the splash's, and every later turn of the loop runs one frame of the game.
#include "platform/desktop_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/game.h"
#include "platform/headless_engine.h"
#include "platform/headless_services.h"
#include "platform/sdl_image_decoder.h"
#include "platform/sdl_text_engine.h"
#include "test_support.h"
#include "ui/wnd_mgr.h"

namespace {

// Drawn by the graphics driver's renderer and by our own drawing onto the window's surface.
class DesktopWindowTest : public ::testing::TestWithParam<WindowDrawing> {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");  // a window without a display
    // The driver's path through SDL's own software renderer on the window's plain surface: an
    // OpenGL library, where there is one, keeps memory of its own to the end of the process.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    HeadlessOptions h;
    h.assets = PELMORA_ASSETS_DIR;
    h.storeFile = dir.path() / "store.db";
    engine::ManualClock* clock = nullptr;
    GameSetup setup;
    setup.engine = HeadlessEngineSetup(h, clock);
    setup.text = std::make_unique<SdlTextEngine>();
    setup.images = std::make_unique<SdlImageDecoder>();
    setup.plugin = std::make_unique<HeadlessPlugin>(720, 1280, 0, 1);
    game = std::make_unique<Game>(std::move(setup));
  }
  TempDir dir;
  std::unique_ptr<Game> game;
};

TEST_P(DesktopWindowTest, TheFirstFrameShownIsTheSplashsAndEachTurnAfterRunsOneFrame) {
  Game& game = *this->game;

  // What the loop saw each time it asked whether to stop: the frames run and the top window.
  struct Turn {
    int64_t frames;
    std::string top;
  };
  std::vector<Turn> turns;
  DesktopWindowOptions options;
  options.drawing = GetParam();
  const int code = RunDesktopWindow(game.engine(), options, [&] {
    WndBase* top = WndMgr::Inst() ? WndMgr::Inst()->TopWnd() : nullptr;
    turns.push_back({game.engine().frameCount(), top ? top->WndName_() : ""});
    return turns.size() > 3;
  });
  EXPECT_EQ(code, 0);
  ASSERT_EQ(turns.size(), 4u);
  EXPECT_EQ(turns[0].frames, 1);  // the first frame, prepared while the renderer was made
  EXPECT_EQ(turns[0].top, "SplashWnd");
  EXPECT_EQ(turns[1].frames, 1);  // the first turn showed it and ran no other
  EXPECT_EQ(turns[1].top, "SplashWnd");
  EXPECT_EQ(turns[2].frames, 2);
  EXPECT_EQ(turns[3].frames, 3);
}

// Keyboard text reaches the game only while it wants text (a text field has the focus), and the
// platform's text input is on exactly then.
TEST_P(DesktopWindowTest, TypedTextAndTheBackspaceReachTheGameOnlyWhileItWantsText) {
  engine::Input& input = game->engine().input();
  std::vector<std::string> heard;
  bool activeWhileWanted = false, activeWhileNot = true;
  auto push = [](const char* text) {
    SDL_Event ev{};
    ev.type = SDL_TEXTINPUT;
    SDL_strlcpy(ev.text.text, text, sizeof(ev.text.text));
    SDL_PushEvent(&ev);
  };
  auto backspace = [] {
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.keysym.sym = SDLK_BACKSPACE;
    SDL_PushEvent(&ev);
  };
  int turn = 0;
  DesktopWindowOptions options;
  options.drawing = GetParam();
  RunDesktopWindow(game->engine(), options, [&] {
    switch (++turn) {
      case 1:
        input.SetTextListener(
            [&](const engine::TextEvent& e) { heard.push_back(e.backspace ? "<backspace>" : e.text); });
        input.wantsText = false;
        push("lost");
        backspace();
        break;
      case 2:
        activeWhileNot = SDL_IsTextInputActive();
        input.wantsText = true;
        push("Zoë");
        backspace();
        break;
      case 3:
        activeWhileWanted = SDL_IsTextInputActive();
        break;
    }
    return turn >= 3;
  });
  EXPECT_EQ(heard, (std::vector<std::string>{"Zoë", "<backspace>"}));
  EXPECT_FALSE(activeWhileNot);
  EXPECT_TRUE(activeWhileWanted);
}

// A component whose frame fails.
struct FailingFrame : engine::Component {
  void Update() override { throw std::runtime_error("the first frame fails"); }
};

TEST_P(DesktopWindowTest, AFirstFrameThatThrowsLetsGoOfTheWindowAndItsRenderer) {
  // Video kept open here, so that a window left behind would still be there to find.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  game->engine().mainObject().AddComponent<FailingFrame>();
  DesktopWindowOptions options;
  options.drawing = GetParam();
  EXPECT_THROW(RunDesktopWindow(game->engine(), options, [] { return true; }), std::runtime_error);
  int windows = 0;
  for (Uint32 id = 1; id < 4096; ++id) windows += SDL_GetWindowFromID(id) != nullptr;
  EXPECT_EQ(windows, 0);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // Its own hold on video and events went too: only the test's, now gone, was left.
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

INSTANTIATE_TEST_SUITE_P(Drawing, DesktopWindowTest,
                         ::testing::Values(WindowDrawing::Driver, WindowDrawing::Own), [](const auto& info) {
                           return info.param == WindowDrawing::Own ? "Own" : "Driver";
                         });

}  // namespace
