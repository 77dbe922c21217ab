#include "platform/desktop_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <thread>

#include "engine/engine.h"
#include "engine/run_state.h"
#include "platform/sdl_canvas.h"
#include "toolkit/recorded_frame.h"
#include "toolkit/ui_root.h"

namespace {

constexpr double kMaxStallSeconds = 0.1;  // the longest frame the desktop hands the engine

struct Letterbox {
  float scale = 1;  // window pixels per screen pixel
  float x = 0, y = 0;
};

Letterbox Fit(int outW, int outH, int screenW, int screenH) {
  Letterbox box;
  box.scale = std::min(static_cast<float>(outW) / static_cast<float>(screenW),
                       static_cast<float>(outH) / static_cast<float>(screenH));
  box.x = (static_cast<float>(outW) - screenW * box.scale) / 2;
  box.y = (static_cast<float>(outH) - screenH * box.scale) / 2;
  return box;
}

// Opens SDL's video and events. The game reads no typed text, so the X input method that SDL opens
// with the display is spared the locale's table of compose sequences (thousands of lines read at
// every start, a good part of the time to the first frame), unless the user names one.
bool InitVideo() {
  const bool spare = !std::getenv("XCOMPOSEFILE");
  if (spare) setenv("XCOMPOSEFILE", "/dev/null", 0);
  const bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  if (spare) unsetenv("XCOMPOSEFILE");  // programs the game starts (a browser) read their own
  return ok;
}

}  // namespace

int PacedFrameRate(int targetFrameRate) {
  return targetFrameRate > 0 ? targetFrameRate : 60;
}

int DimmingAlpha(float brightness) {
  if (brightness < 0) return 0;
  return static_cast<int>((1 - std::min(brightness, 1.0f)) * 0.85f * 255);
}

int RunDesktopWindow(engine::Engine& engine, const DesktopWindowOptions& options,
                     std::function<bool()> stop) {
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches come as finger events, not twice
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  if (!InitVideo()) {
    std::fprintf(stderr, "pelmora: cannot open a window: %s\n", SDL_GetError());
    return 1;
  }
  // A portrait window that fits the display.
  SDL_Rect usable{0, 0, 800, 1000};
  SDL_GetDisplayUsableBounds(0, &usable);
  int winH = std::max(480, usable.h * 9 / 10);
  int winW = winH * options.screenWidth / options.screenHeight;
  if (winW > usable.w) {
    winW = usable.w * 9 / 10;
    winH = winW * options.screenHeight / options.screenWidth;
  }
  SDL_Window* window = SDL_CreateWindow("Pelmora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, winW, winH,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    std::fprintf(stderr, "pelmora: cannot open a window: %s\n", SDL_GetError());
    return 1;
  }
  bool redraw = true;  // the window's content was lost or changed size
  toolkit::RecordedFrame frame(options.screenWidth, options.screenHeight);
  // Records the screen the game shows for a window of `outW` x `outH` pixels. The frame is
  // recorded first and drawn only when it differs from the one on screen (or the window asks for a
  // redraw): a screen where nothing moves costs no drawing.
  auto record = [&](int outW, int outH) {
    const Letterbox box = Fit(outW, outH, options.screenWidth, options.screenHeight);
    toolkit::UiRoot* root = toolkit::UiRoot::Inst();
    const int dimming = options.display ? DimmingAlpha(options.display->brightness) : 0;
    frame.Begin(outW, outH, static_cast<uint64_t>(dimming) | (root ? 1u << 8 : 0u));
    if (root) root->Render(frame, box.scale * root->contentScale(), {box.x, box.y});
  };
  // The first frame (the splash's first picture: its images decoded, its texts laid out) is worked
  // out on a second thread while the graphics driver makes the renderer, which takes it a while:
  // only the drawing waits for both. The game's run is bound on that thread meanwhile, and the main
  // thread leaves the game alone until the thread is done.
  int firstW = 0, firstH = 0;
  SDL_GetWindowSizeInPixels(window, &firstW, &firstH);
  engine::RunState* const run = engine::RunState::Current();
  std::exception_ptr firstFailed;
  std::thread firstFrame([&] {
    try {
      std::optional<engine::RunState::Scope> bind;
      if (run) bind.emplace(*run);
      engine.Frame(0);
      record(firstW, firstH);
    } catch (...) {
      firstFailed = std::current_exception();
    }
  });
  const auto rendererStart = std::chrono::steady_clock::now();
  SDL_Renderer* renderer =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  const auto rendererTime = std::chrono::steady_clock::now() - rendererStart;
  firstFrame.join();
  if (!renderer) {
    std::fprintf(stderr, "pelmora: no renderer: %s\n", SDL_GetError());
    SDL_DestroyWindow(window);
    return 1;
  }
  if (firstFailed) std::rethrow_exception(firstFailed);
  bool first = true;
  auto canvas = std::make_unique<SdlCanvas>(renderer);

  // Window coordinates (in window points) to the game's screen pixels.
  auto toScreen = [&](float wx, float wy) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    const Letterbox box = Fit(w, h, options.screenWidth, options.screenHeight);
    return std::pair<float, float>{(wx - box.x) / box.scale, (wy - box.y) / box.scale};
  };

  std::string title = "Pelmora";
  bool running = true;
  bool mouseDown = false;
  SDL_FingerID activeFinger = -1;  // with multi-touch off only the first finger down counts
  Uint64 last = SDL_GetPerformanceCounter();
  while (running && !(stop && stop())) {
    const Uint64 frameStart = SDL_GetPerformanceCounter();
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
      switch (ev.type) {
        case SDL_QUIT:
          running = false;
          break;
        case SDL_WINDOWEVENT:
          redraw = true;
          if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) engine.SetFocus(true);
          if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) engine.SetFocus(false);
          if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED) engine.SetPaused(true);
          if (ev.window.event == SDL_WINDOWEVENT_RESTORED) engine.SetPaused(false);
          break;
        case SDL_RENDER_DEVICE_RESET:
          canvas->ForgetTextures();  // they went with the device: drawn bitmaps are uploaded again
          redraw = true;
          break;
        case SDL_APP_WILLENTERBACKGROUND:
          engine.SetPaused(true);
          break;
        case SDL_APP_DIDENTERFOREGROUND:
          engine.SetPaused(false);
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (ev.button.button == SDL_BUTTON_LEFT) {
            mouseDown = true;
            auto [x, y] = toScreen(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
            engine.input().Touch(engine::TouchPhase::Began, 0, x, y);
          }
          break;
        case SDL_MOUSEMOTION:
          if (mouseDown) {
            auto [x, y] = toScreen(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y));
            engine.input().Touch(engine::TouchPhase::Moved, 0, x, y);
          }
          break;
        case SDL_MOUSEBUTTONUP:
          if (ev.button.button == SDL_BUTTON_LEFT && mouseDown) {
            mouseDown = false;
            auto [x, y] = toScreen(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
            engine.input().Touch(engine::TouchPhase::Ended, 0, x, y);
          }
          break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
          if (!engine.multiTouchEnabled) {
            if (ev.type == SDL_FINGERDOWN && activeFinger == -1) activeFinger = ev.tfinger.fingerId;
            if (ev.tfinger.fingerId != activeFinger) break;
            if (ev.type == SDL_FINGERUP) activeFinger = -1;
          }
          // Finger positions are fractions of the window.
          int w = 0, h = 0;
          SDL_GetWindowSize(window, &w, &h);
          auto [x, y] = toScreen(ev.tfinger.x * static_cast<float>(w), ev.tfinger.y * static_cast<float>(h));
          const auto phase = ev.type == SDL_FINGERDOWN ? engine::TouchPhase::Began
                             : ev.type == SDL_FINGERUP ? engine::TouchPhase::Ended
                                                       : engine::TouchPhase::Moved;
          engine.input().Touch(phase, 1 + static_cast<int>(ev.tfinger.fingerId & 0xFFFF), x, y);
          break;
        }
        case SDL_KEYDOWN:
          if (ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.sym == SDLK_AC_BACK)
            engine.input().PressKey(engine::Key::Back);
          break;
        default:
          break;
      }
    }
    if (engine.neverSleep && SDL_IsScreenSaverEnabled()) SDL_DisableScreenSaver();
    const Uint64 now = SDL_GetPerformanceCounter();
    const double dt = static_cast<double>(now - last) / static_cast<double>(SDL_GetPerformanceFrequency());
    last = now;
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer, &outW, &outH);
    if (!first) {
      // A stall (a laptop waking from sleep, a window dragged) counts as a few frames, as on a
      // phone whose paused app does not run: a timed level does not lose its seconds to it.
      engine.Frame(std::min(dt, kMaxStallSeconds));
      record(outW, outH);
    } else if (outW != firstW || outH != firstH) {
      record(outW, outH);  // the renderer draws at another size than the window had
    }
    const Letterbox box = Fit(outW, outH, options.screenWidth, options.screenHeight);
    toolkit::UiRoot* root = toolkit::UiRoot::Inst();
    const int dimming = options.display ? DimmingAlpha(options.display->brightness) : 0;
    if (frame.changed() || redraw) {
      redraw = false;
      SDL_SetRenderDrawColor(renderer, 16, 10, 32, 255);
      SDL_RenderClear(renderer);
      if (root) {
        const SDL_Rect area{static_cast<int>(box.x), static_cast<int>(box.y),
                            static_cast<int>(options.screenWidth * box.scale),
                            static_cast<int>(options.screenHeight * box.scale)};
        SDL_RenderSetClipRect(renderer, &area);
        frame.Replay(*canvas);
        if (dimming > 0) {
          SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
          SDL_SetRenderDrawColor(renderer, 0, 0, 0, static_cast<Uint8>(dimming));
          SDL_RenderFillRect(renderer, &area);
        }
        SDL_RenderSetClipRect(renderer, nullptr);
      }
      canvas->EndFrame();
      SDL_RenderPresent(renderer);
    }
    if (first && options.reportStartup) {
      using Ms = std::chrono::duration<double, std::milli>;
      const double all = Ms(std::chrono::steady_clock::now() - options.startedAt).count();
      const double ofRenderer = Ms(rendererTime).count();
      std::fprintf(stderr,
                   "[startup] first frame shown after %.1f ms: %.1f ms creating the renderer, %.1f ms ours\n",
                   all, ofRenderer, all - ofRenderer);
    }
    first = false;
    if (options.display && options.display->title != title) {
      title = options.display->title;
      SDL_SetWindowTitle(window, title.c_str());
    }
    // A paused game, and a dimmed one (frame rate 0), run slowly.
    if (engine.paused()) SDL_Delay(50);
    if (engine.targetFrameRate == 0) SDL_Delay(100);
    // The loop keeps to the frame rate itself: where vsync paces the presentation there is
    // nothing left to wait, and where it does not (a software renderer, a display that ignores
    // it) the loop would otherwise spin.
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / frequency;
    const double wait = 1.0 / PacedFrameRate(engine.targetFrameRate) - spent;
    if (wait > 0.001) SDL_Delay(static_cast<Uint32>(wait * 1000));
  }
  canvas.reset();
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  return 0;
}
