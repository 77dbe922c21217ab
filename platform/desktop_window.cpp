#include "platform/desktop_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "engine/engine.h"
#include "engine/run_state.h"
#include "platform/sdl_canvas.h"
#include "toolkit/recorded_frame.h"
#include "toolkit/ui_root.h"
#include "toolkit/ui_services.h"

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

// Copies RGBA pixels onto a window surface of the same size that holds them as BGR(A) in memory,
// the common X11 and Windows form, a word at a time (SDL's converter takes each channel apart);
// false for any other pair, which SDL then converts.
bool SwapRedAndBlue(const SDL_Surface& from, SDL_Surface& to) {
  if (SDL_BYTEORDER != SDL_LIL_ENDIAN || from.format->format != SDL_PIXELFORMAT_RGBA32) return false;
  if (to.format->format != SDL_PIXELFORMAT_RGB888 && to.format->format != SDL_PIXELFORMAT_ARGB8888)
    return false;
  if (from.w != to.w || from.h != to.h || SDL_MUSTLOCK(&to)) return false;
  for (int y = 0; y < from.h; ++y) {
    const auto* in =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(from.pixels) + y * from.pitch);
    auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(to.pixels) + y * to.pitch);
    for (int x = 0; x < from.w; ++x) {
      const uint32_t v = in[x];
      out[x] = (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
    }
  }
  return true;
}

// Owners of SDL's handles.
struct SdlDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using WindowPtr = std::unique_ptr<SDL_Window, SdlDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using SurfacePtr = std::unique_ptr<SDL_Surface, SdlDeleter>;

// SDL's video and events, open for as long as it lives.
class VideoSession {
 public:
  VideoSession() : open_(InitVideo()) {}
  ~VideoSession() {
    if (open_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
  VideoSession(const VideoSession&) = delete;
  VideoSession& operator=(const VideoSession&) = delete;
  bool open() const { return open_; }

 private:
  bool open_;
};

// A portrait window of the game's shape that fits the display's usable area.
WindowPtr OpenWindow(const DesktopWindowOptions& options) {
  SDL_Rect usable{0, 0, 800, 1000};
  SDL_GetDisplayUsableBounds(0, &usable);
  int winH = std::max(480, usable.h * 9 / 10);
  int winW = winH * options.screenWidth / options.screenHeight;
  if (winW > usable.w) {
    winW = usable.w * 9 / 10;
    winH = winW * options.screenHeight / options.screenWidth;
  }
  return WindowPtr(SDL_CreateWindow("Pelmora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, winW, winH,
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
}

// The window's frames drawn by our own canvas into a surface in memory (RGBA, as it blits fastest)
// and copied onto the window's own surface to be shown.
class OwnDrawing {
 public:
  // A surface of `w` x `h` pixels with a software renderer on it; false when SDL cannot make one.
  bool Resize(int w, int h) {
    if (surface_ && surface_->w == w && surface_->h == h) return true;
    renderer_.reset();
    surface_.reset(
        SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), std::max(1, h), 32, SDL_PIXELFORMAT_RGBA32));
    if (surface_) renderer_.reset(SDL_CreateSoftwareRenderer(surface_.get()));
    return renderer_ != nullptr;
  }
  // Copies the frame onto the window; false when the window has no surface to show it on.
  bool Present(SDL_Window* window) {
    SDL_RenderFlush(renderer_.get());
    SDL_Surface* shown = SDL_GetWindowSurface(window);
    if (!shown) return false;
    if (!SwapRedAndBlue(*surface_, *shown) && SDL_BlitSurface(surface_.get(), nullptr, shown, nullptr) != 0)
      return false;
    return SDL_UpdateWindowSurface(window) == 0;
  }
  SDL_Renderer* renderer() const { return renderer_.get(); }
  SDL_Surface* surface() const { return surface_.get(); }

 private:
  SurfacePtr surface_;
  RendererPtr renderer_;  // draws on surface_: declared after it, so let go of first
};

// What the window draws with: the graphics driver's renderer on the window, or our own drawing
// onto its surface.
class WindowRenderer {
 public:
  // Made for a window of `w` x `h` pixels; get() is null when neither could be made.
  WindowRenderer(SDL_Window* window, bool own, int w, int h) : own_(own) {
    if (own) {
      // The window's own surface, not one SDL would otherwise back with an OpenGL renderer.
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      ownDrawing_.Resize(w, h);
      // The window's surface made (and its memory touched) now, while the first frame is worked out.
      if (SDL_Surface* shown = SDL_GetWindowSurface(window)) SDL_FillRect(shown, nullptr, 0);
    } else {
      driver_.reset(SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
      if (!driver_) driver_.reset(SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE));
    }
  }
  SDL_Renderer* get() const { return own_ ? ownDrawing_.renderer() : driver_.get(); }
  bool own() const { return own_; }
  // Our drawing's surface, or null for the driver's.
  SDL_Surface* surface() const { return own_ ? ownDrawing_.surface() : nullptr; }
  // Our surface follows the window's size in pixels: true when it was made anew (the canvas on it
  // must be made again; it was let go of first).
  bool Follow(SDL_Window* window, std::unique_ptr<SdlCanvas>& canvas, bool& failed) {
    failed = false;
    if (!own_) return false;
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window, &w, &h);
    if (ownDrawing_.surface()->w == w && ownDrawing_.surface()->h == h) return false;
    canvas.reset();
    failed = !ownDrawing_.Resize(w, h);
    return !failed;
  }
  // Shows the frame drawn; false when it could not be (our drawing: the window had no surface).
  bool Present(SDL_Window* window) {
    if (own_) return ownDrawing_.Present(window);
    SDL_RenderPresent(driver_.get());
    return true;
  }

 private:
  bool own_;
  OwnDrawing ownDrawing_;
  RendererPtr driver_;
};

// Works out a window's first frame on a second thread while the caller makes the renderer. What
// the work throws is kept for the caller; the thread is always joined before this goes.
class FirstFrame {
 public:
  explicit FirstFrame(std::function<void()> work)
      : thread_([this, work = std::move(work)] {
          try {
            work();
          } catch (...) {
            failed_ = std::current_exception();
          }
          readyAt_ = std::chrono::steady_clock::now();
        }) {}
  ~FirstFrame() { Wait(); }
  FirstFrame(const FirstFrame&) = delete;
  FirstFrame& operator=(const FirstFrame&) = delete;

  void Wait() {
    if (thread_.joinable()) thread_.join();
  }
  // After Wait: when the work was done, and what it threw.
  std::chrono::steady_clock::time_point readyAt() const { return readyAt_; }
  void RethrowFailure() const {
    if (failed_) std::rethrow_exception(failed_);
  }

 private:
  std::exception_ptr failed_;
  std::chrono::steady_clock::time_point readyAt_;
  std::thread thread_;  // last: it starts once the fields it writes exist
};

// How long the renderer's creation took, and the part of it the first frame waited for.
struct RendererTimes {
  std::chrono::steady_clock::time_point start, end;
  std::chrono::steady_clock::duration waited{};
};

void ReportStartup(const DesktopWindowOptions& options, const RendererTimes& times) {
  using Ms = std::chrono::duration<double, std::milli>;
  const double all = Ms(std::chrono::steady_clock::now() - options.startedAt).count();
  const double waited = Ms(times.waited).count();
  std::fprintf(stderr,
               "[startup] first frame shown after %.1f ms: %.1f ms creating the renderer (%.1f ms waited "
               "for), %.1f ms ours\n",
               all, Ms(times.end - times.start).count(), waited, all - waited);
}

// Mouse and touches as the game's touches, in its screen's pixels.
class Pointer {
 public:
  Pointer(engine::Engine& engine, SDL_Window* window, const DesktopWindowOptions& options)
      : engine_(engine), window_(window), options_(options) {}

  // Passes a mouse or finger event on; false for any other event.
  bool Handle(const SDL_Event& ev) {
    switch (ev.type) {
      case SDL_MOUSEBUTTONDOWN:
        if (ev.button.button == SDL_BUTTON_LEFT) {
          mouseDown_ = true;
          Touch(engine::TouchPhase::Began, 0, static_cast<float>(ev.button.x),
                static_cast<float>(ev.button.y));
        }
        return true;
      case SDL_MOUSEMOTION:
        if (mouseDown_)
          Touch(engine::TouchPhase::Moved, 0, static_cast<float>(ev.motion.x),
                static_cast<float>(ev.motion.y));
        return true;
      case SDL_MOUSEBUTTONUP:
        if (ev.button.button == SDL_BUTTON_LEFT && mouseDown_) {
          mouseDown_ = false;
          Touch(engine::TouchPhase::Ended, 0, static_cast<float>(ev.button.x),
                static_cast<float>(ev.button.y));
        }
        return true;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        if (!engine_.multiTouchEnabled) {
          if (ev.type == SDL_FINGERDOWN && activeFinger_ == -1) activeFinger_ = ev.tfinger.fingerId;
          if (ev.tfinger.fingerId != activeFinger_) return true;
          if (ev.type == SDL_FINGERUP) activeFinger_ = -1;
        }
        // Finger positions are fractions of the window.
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        const auto phase = ev.type == SDL_FINGERDOWN ? engine::TouchPhase::Began
                           : ev.type == SDL_FINGERUP ? engine::TouchPhase::Ended
                                                     : engine::TouchPhase::Moved;
        Touch(phase, 1 + static_cast<int>(ev.tfinger.fingerId & 0xFFFF), ev.tfinger.x * static_cast<float>(w),
              ev.tfinger.y * static_cast<float>(h));
        return true;
      }
      default:
        return false;
    }
  }

 private:
  // A touch at window coordinates (in window points), given to the game in its screen's pixels.
  void Touch(engine::TouchPhase phase, int id, float wx, float wy) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const Letterbox box = Fit(w, h, options_.screenWidth, options_.screenHeight);
    engine_.input().Touch(phase, id, (wx - box.x) / box.scale, (wy - box.y) / box.scale);
  }

  engine::Engine& engine_;
  SDL_Window* window_;
  const DesktopWindowOptions& options_;
  bool mouseDown_ = false;
  SDL_FingerID activeFinger_ = -1;  // with multi-touch off only the first finger down counts
};

// Passes one window or app event on to the game; false when the window closes. `redraw` is set
// when the window's content was lost.
bool HandleEvent(const SDL_Event& ev, engine::Engine& engine, Pointer& pointer, SdlCanvas& canvas,
                 bool& redraw) {
  if (pointer.Handle(ev)) return true;
  switch (ev.type) {
    case SDL_QUIT:
      return false;
    case SDL_WINDOWEVENT:
      redraw = true;
      if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) engine.SetFocus(true);
      if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) engine.SetFocus(false);
      if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED) engine.SetPaused(true);
      if (ev.window.event == SDL_WINDOWEVENT_RESTORED) engine.SetPaused(false);
      break;
    case SDL_RENDER_DEVICE_RESET:
      canvas.ForgetTextures();  // they went with the device: drawn bitmaps are uploaded again
      redraw = true;
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      engine.SetPaused(true);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      engine.SetPaused(false);
      break;
    case SDL_KEYDOWN:
      if (ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.sym == SDLK_AC_BACK)
        engine.input().PressKey(engine::Key::Back);
      break;
    default:
      break;
  }
  return true;
}

// Draws the recorded frame letterboxed in a window of `outW` x `outH` pixels, under the dimming
// overlay, and shows it; false when it could not be shown (to be drawn again).
bool DrawFrame(const toolkit::RecordedFrame& frame, WindowRenderer& renderer, SdlCanvas& canvas,
               SDL_Window* window, const DesktopWindowOptions& options, int outW, int outH) {
  SDL_Renderer* r = renderer.get();
  const Letterbox box = Fit(outW, outH, options.screenWidth, options.screenHeight);
  const int dimming = options.display ? DimmingAlpha(options.display->brightness) : 0;
  SDL_SetRenderDrawColor(r, 16, 10, 32, 255);
  SDL_RenderClear(r);
  if (toolkit::UiRoot::Inst()) {
    const SDL_Rect area{static_cast<int>(box.x), static_cast<int>(box.y),
                        static_cast<int>(options.screenWidth * box.scale),
                        static_cast<int>(options.screenHeight * box.scale)};
    canvas.PushClip({static_cast<float>(area.x), static_cast<float>(area.y), static_cast<float>(area.w),
                     static_cast<float>(area.h)});
    if (renderer.own())
      frame.ReplayInBands(canvas, toolkit::RecordedFrame::kCachedRows);
    else
      frame.Replay(canvas);
    if (dimming > 0) {
      SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(r, 0, 0, 0, static_cast<Uint8>(dimming));
      SDL_RenderFillRect(r, &area);
    }
    canvas.PopClip();
  }
  canvas.EndFrame();
  return renderer.Present(window);
}

// Waits out the rest of a turn of the loop that began at `frameStart`. A paused game, and a dimmed
// one (frame rate 0), run slowly. The loop keeps to the frame rate itself: where vsync paces the
// presentation there is nothing left to wait, and where it does not (a software renderer, a
// display that ignores it) the loop would otherwise spin.
void PaceFrame(const engine::Engine& engine, Uint64 frameStart) {
  if (engine.paused()) SDL_Delay(50);
  if (engine.targetFrameRate == 0) SDL_Delay(100);
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  const double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / frequency;
  const double wait = 1.0 / PacedFrameRate(engine.targetFrameRate) - spent;
  if (wait > 0.001) SDL_Delay(static_cast<Uint32>(wait * 1000));
}

}  // namespace

bool HasGraphicsDevice() {
#ifdef __linux__
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  return false;
#else
  return true;
#endif
}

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
  const VideoSession video;
  if (!video.open()) {
    std::fprintf(stderr, "pelmora: cannot open a window: %s\n", SDL_GetError());
    return 1;
  }
  const WindowPtr windowOwner = OpenWindow(options);
  SDL_Window* const window = windowOwner.get();
  if (!window) {
    std::fprintf(stderr, "pelmora: cannot open a window: %s\n", SDL_GetError());
    return 1;
  }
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
  const bool own = options.drawing == WindowDrawing::Own ||
                   (options.drawing == WindowDrawing::Automatic && !HasGraphicsDevice());
  RendererTimes times;
  std::optional<WindowRenderer> renderer;
  {
    FirstFrame firstFrame([&] {
      std::optional<engine::RunState::Scope> bind;
      if (run) bind.emplace(*run);
      engine.Frame(0);
      // The splash's drawings are rasterised beside the first frame, which shows without them.
      toolkit::UiServices::Get().decodeInBackground = true;
      record(firstW, firstH);
      toolkit::UiServices::Get().decodeInBackground = false;
    });
    times.start = std::chrono::steady_clock::now();
    renderer.emplace(window, own, firstW, firstH);
    times.end = std::chrono::steady_clock::now();
    firstFrame.Wait();
    // The renderer's creation the first frame waited for: what it took beyond the first frame's work.
    times.waited = std::max(times.end - std::max(firstFrame.readyAt(), times.start),
                            std::chrono::steady_clock::duration::zero());
    if (!renderer->get()) {
      std::fprintf(stderr, "pelmora: no renderer: %s\n", SDL_GetError());
      return 1;
    }
    firstFrame.RethrowFailure();
  }
  auto canvas = std::make_unique<SdlCanvas>(renderer->get(), renderer->surface());
  Pointer pointer(engine, window, options);
  bool redraw = true;  // the window's content was lost or changed size
  bool first = true;
  std::string title = "Pelmora";
  bool running = true;
  Uint64 last = SDL_GetPerformanceCounter();
  while (running && !(stop && stop())) {
    const Uint64 frameStart = SDL_GetPerformanceCounter();
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) running = HandleEvent(ev, engine, pointer, *canvas, redraw) && running;
    if (engine.neverSleep && SDL_IsScreenSaverEnabled()) SDL_DisableScreenSaver();
    const Uint64 now = SDL_GetPerformanceCounter();
    const double dt = static_cast<double>(now - last) / static_cast<double>(SDL_GetPerformanceFrequency());
    last = now;
    bool failed = false;
    if (renderer->Follow(window, canvas, failed)) {
      canvas = std::make_unique<SdlCanvas>(renderer->get(), renderer->surface());
      redraw = true;
    }
    if (failed) {
      std::fprintf(stderr, "pelmora: no surface to draw on: %s\n", SDL_GetError());
      break;
    }
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer->get(), &outW, &outH);
    if (!first) {
      // A stall (a laptop waking from sleep, a window dragged) counts as a few frames, as on a
      // phone whose paused app does not run: a timed level does not lose its seconds to it.
      engine.Frame(std::min(dt, kMaxStallSeconds));
      record(outW, outH);
    } else if (outW != firstW || outH != firstH) {
      record(outW, outH);  // the renderer draws at another size than the window had
    }
    if (frame.changed() || redraw) {
      // Not shown (the window had no surface yet, being resized): drawn again next turn.
      redraw = !DrawFrame(frame, *renderer, *canvas, window, options, outW, outH);
    }
    if (first && options.reportStartup) ReportStartup(options, times);
    first = false;
    if (options.display && options.display->title != title) {
      title = options.display->title;
      SDL_SetWindowTitle(window, title.c_str());
    }
    PaceFrame(engine, frameStart);
  }
  return 0;
}
