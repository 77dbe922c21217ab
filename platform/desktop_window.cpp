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
#ifdef __EMSCRIPTEN__
#include "platform/web_canvas.h"
#endif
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
bool SwapRedAndBlue(const SDL_Surface& from, SDL_Surface& to, const SDL_Rect& part) {
  if (SDL_BYTEORDER != SDL_LIL_ENDIAN || from.format->format != SDL_PIXELFORMAT_RGBA32) return false;
  if (to.format->format != SDL_PIXELFORMAT_RGB888 && to.format->format != SDL_PIXELFORMAT_ARGB8888)
    return false;
  if (from.w != to.w || from.h != to.h || SDL_MUSTLOCK(&to)) return false;
  const int left = std::max(part.x, 0), right = std::min(part.x + part.w, from.w);
  for (int y = std::max(part.y, 0); y < std::min(part.y + part.h, from.h); ++y) {
    const auto* in =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(from.pixels) + y * from.pitch);
    auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(to.pixels) + y * to.pitch);
    for (int x = left; x < right; ++x) {
      const uint32_t v = in[x];
      out[x] = (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
    }
  }
  return true;
}

// In the browser our surface goes onto the page's canvas as it is; elsewhere through SDL's window
// surface.
bool ShownOnPage([[maybe_unused]] const SDL_Surface& frame) {
#ifdef __EMSCRIPTEN__
  return ShowOnPageCanvas(frame);
#else
  return false;
#endif
}

}  // namespace

// The window's frames drawn by our own canvas into a surface in memory (RGBA, as it blits fastest)
// and copied onto the window's own surface to be shown.
class OwnDrawing {
 public:
  ~OwnDrawing() { Drop(); }
  // A surface of `w` x `h` pixels with a software renderer on it; false when SDL cannot make one.
  bool Resize(int w, int h) {
    if (surface_ && surface_->w == w && surface_->h == h) return true;
    Drop();
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), std::max(1, h), 32, SDL_PIXELFORMAT_RGBA32);
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    return renderer_ != nullptr;
  }
  // Copies `part` of the frame onto the window (the rest shows the previous frame's, which it
  // keeps); false when the window has no surface to show it on.
  bool Present(SDL_Window* window, SDL_Rect part) {
    SDL_RenderFlush(renderer_);
    if (ShownOnPage(*surface_)) return true;
    SDL_Surface* shown = SDL_GetWindowSurface(window);
    if (!shown) return false;
    if (!SwapRedAndBlue(*surface_, *shown, part)) {
      SDL_Rect to = part;
      if (SDL_BlitSurface(surface_, &part, shown, &to) != 0) return false;
    }
    return SDL_UpdateWindowSurfaceRects(window, &part, 1) == 0;
  }
  SDL_Renderer* renderer() const { return renderer_; }
  SDL_Surface* surface() const { return surface_; }

 private:
  void Drop() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    renderer_ = nullptr;
    surface_ = nullptr;
  }
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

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

WindowFrames::WindowFrames(engine::Engine& engine, const DesktopWindowOptions& options, SDL_Window* window)
    : engine_(engine),
      options_(options),
      window_(window),
      frame_(std::make_unique<toolkit::RecordedFrame>(options.screenWidth, options.screenHeight)),
      own_(std::make_unique<OwnDrawing>()) {}

WindowFrames::~WindowFrames() {
  canvas_.reset();
  if (!ownDrawing_ && renderer_) SDL_DestroyRenderer(renderer_);
}

void WindowFrames::Record(int outW, int outH) {
  const Letterbox box = Fit(outW, outH, options_.screenWidth, options_.screenHeight);
  toolkit::UiRoot* root = toolkit::UiRoot::Inst();
  const int dimming = options_.display ? DimmingAlpha(options_.display->brightness) : 0;
  frame_->Begin(outW, outH, static_cast<uint64_t>(dimming) | (root ? 1u << 8 : 0u));
  if (root) root->Render(*frame_, box.scale * root->contentScale(), {box.x, box.y});
}

void WindowFrames::Prime(int outW, int outH) {
  engine_.Frame(0);
  // The splash's drawings are rasterised beside the first frame, which shows without them.
  toolkit::UiServices::Get().decodeInBackground = true;
  Record(outW, outH);
  toolkit::UiServices::Get().decodeInBackground = false;
  primedW_ = outW;
  primedH_ = outH;
  primed_ = true;
}

bool WindowFrames::MakeRenderer(bool own) {
  ownDrawing_ = own;
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window_, &w, &h);
  if (own) {
    // The window's own surface, not one SDL would otherwise back with an OpenGL renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (own_->Resize(w, h)) renderer_ = own_->renderer();
    // The window's surface made (and its memory touched) now, while the first frame is worked out.
    if (SDL_Surface* shown = SDL_GetWindowSurface(window_)) SDL_FillRect(shown, nullptr, 0);
  } else {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer_) return false;
  canvas_ = std::make_unique<SdlCanvas>(renderer_, own ? own_->surface() : nullptr);
  return true;
}

std::pair<float, float> WindowFrames::ToScreen(float wx, float wy) const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  const Letterbox box = Fit(w, h, options_.screenWidth, options_.screenHeight);
  return {(wx - box.x) / box.scale, (wy - box.y) / box.scale};
}

void WindowFrames::Handle(const SDL_Event& ev) {
  switch (ev.type) {
    case SDL_QUIT:
      running_ = false;
      break;
    case SDL_WINDOWEVENT:
      redraw_ = true;
      if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) engine_.SetFocus(true);
      if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) engine_.SetFocus(false);
      // A minimised window, and a browser tab out of sight, pause the game.
      if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED || ev.window.event == SDL_WINDOWEVENT_HIDDEN)
        engine_.SetPaused(true);
      if (ev.window.event == SDL_WINDOWEVENT_RESTORED || ev.window.event == SDL_WINDOWEVENT_SHOWN)
        engine_.SetPaused(false);
      break;
    case SDL_RENDER_DEVICE_RESET:
      if (canvas_) canvas_->ForgetTextures();  // they went with the device: bitmaps are uploaded again
      redraw_ = true;
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      engine_.SetPaused(true);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      engine_.SetPaused(false);
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (ev.button.button == SDL_BUTTON_LEFT) {
        mouseDown_ = true;
        auto [x, y] = ToScreen(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
        engine_.input().Touch(engine::TouchPhase::Began, 0, x, y);
      }
      break;
    case SDL_MOUSEMOTION:
      if (mouseDown_) {
        auto [x, y] = ToScreen(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y));
        engine_.input().Touch(engine::TouchPhase::Moved, 0, x, y);
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (ev.button.button == SDL_BUTTON_LEFT && mouseDown_) {
        mouseDown_ = false;
        auto [x, y] = ToScreen(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
        engine_.input().Touch(engine::TouchPhase::Ended, 0, x, y);
      }
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (!engine_.multiTouchEnabled) {
        if (ev.type == SDL_FINGERDOWN && activeFinger_ == -1) activeFinger_ = ev.tfinger.fingerId;
        if (ev.tfinger.fingerId != activeFinger_) break;
        if (ev.type == SDL_FINGERUP) activeFinger_ = -1;
      }
      // Finger positions are fractions of the window.
      int w = 0, h = 0;
      SDL_GetWindowSize(window_, &w, &h);
      auto [x, y] = ToScreen(ev.tfinger.x * static_cast<float>(w), ev.tfinger.y * static_cast<float>(h));
      const auto phase = ev.type == SDL_FINGERDOWN ? engine::TouchPhase::Began
                         : ev.type == SDL_FINGERUP ? engine::TouchPhase::Ended
                                                   : engine::TouchPhase::Moved;
      engine_.input().Touch(phase, 1 + static_cast<int>(ev.tfinger.fingerId & 0xFFFF), x, y);
      break;
    }
    case SDL_KEYDOWN:
      if (ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.sym == SDLK_AC_BACK)
        engine_.input().PressKey(engine::Key::Back);
      if (ev.key.keysym.sym == SDLK_BACKSPACE && engine_.input().wantsText) engine_.input().Backspace();
      break;
    case SDL_TEXTINPUT:
      if (engine_.input().wantsText) engine_.input().TypeText(ev.text.text);
      break;
    default:
      break;
  }
}

bool WindowFrames::Turn(std::optional<double> seconds, bool draw) {
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) Handle(ev);
  if (!running_) return false;
  // The platform's text input (an on-screen keyboard where there is one) runs while a text field
  // of the game has the focus.
  if (engine_.input().wantsText != static_cast<bool>(SDL_IsTextInputActive())) {
    if (engine_.input().wantsText)
      SDL_StartTextInput();
    else
      SDL_StopTextInput();
  }
  if (engine_.neverSleep && SDL_IsScreenSaverEnabled()) SDL_DisableScreenSaver();
  const Uint64 now = SDL_GetPerformanceCounter();
  const double dt =
      last_ ? static_cast<double>(now - last_) / static_cast<double>(SDL_GetPerformanceFrequency()) : 0;
  last_ = now;
  int outW = 0, outH = 0;
  if (ownDrawing_) {
    // Our surface follows the window's size in pixels.
    SDL_GetWindowSizeInPixels(window_, &outW, &outH);
    if (own_->surface()->w != outW || own_->surface()->h != outH) {
      canvas_.reset();
      if (!own_->Resize(outW, outH)) {
        std::fprintf(stderr, "pelmora: no surface to draw on: %s\n", SDL_GetError());
        return false;
      }
      renderer_ = own_->renderer();
      canvas_ = std::make_unique<SdlCanvas>(renderer_, own_->surface());
      redraw_ = true;
    }
  }
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  if (!primed_) {
    // A stall (a laptop waking from sleep, a window dragged) counts as a few frames, as on a
    // phone whose paused app does not run: a timed level does not lose its seconds to it.
    engine_.Frame(seconds ? *seconds : std::min(dt, kMaxStallSeconds));
    Record(outW, outH);
  } else if (outW != primedW_ || outH != primedH_) {
    Record(outW, outH);  // the renderer draws at another size than the window had
  }
  primed_ = false;
  if (!draw) {
    redraw_ = redraw_ || frame_->changed();
    return true;
  }
  const Letterbox box = Fit(outW, outH, options_.screenWidth, options_.screenHeight);
  toolkit::UiRoot* root = toolkit::UiRoot::Inst();
  const int dimming = options_.display ? DimmingAlpha(options_.display->brightness) : 0;
  // Our own surface keeps the last frame: only the rows whose calls changed are drawn again.
  int top = 0, bottom = outH, left = 0, right = outW;
  const bool whole = redraw_ || !ownDrawing_ || !frame_->ChangedRows(top, bottom, left, right);
  if (whole) top = 0, bottom = outH, left = 0, right = outW;
  if ((frame_->changed() || redraw_) && top < bottom && left < right) {
    redraw_ = false;
    // Our own drawing starts from what the frame paints opaquely over the whole surface, when it
    // does: clearing under it first would fill every pixel for nothing.
    SDL_SetRenderDrawColor(renderer_, 16, 10, 32, 255);
    if (!ownDrawing_ || !frame_->coversTarget()) {
      if (whole) {
        SDL_RenderClear(renderer_);
      } else {
        const SDL_Rect changed{left, top, right - left, bottom - top};
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(renderer_, &changed);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
      }
    }
    if (root) {
      const SDL_Rect area{static_cast<int>(box.x), static_cast<int>(box.y),
                          static_cast<int>(options_.screenWidth * box.scale),
                          static_cast<int>(options_.screenHeight * box.scale)};
      canvas_->PushClip({static_cast<float>(area.x), static_cast<float>(area.y), static_cast<float>(area.w),
                         static_cast<float>(area.h)});
      if (ownDrawing_)
        frame_->ReplayInBands(*canvas_, toolkit::RecordedFrame::kCachedRows, top, bottom, left, right);
      else
        frame_->Replay(*canvas_);
      if (dimming > 0) {
        const SDL_Rect dimmed{std::max(area.x, left), std::max(area.y, top),
                              std::min(area.x + area.w, right) - std::max(area.x, left),
                              std::min(area.y + area.h, bottom) - std::max(area.y, top)};
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, static_cast<Uint8>(dimming));
        if (dimmed.w > 0 && dimmed.h > 0) SDL_RenderFillRect(renderer_, &dimmed);
      }
      canvas_->PopClip();
    }
    canvas_->EndFrame();
    if (!ownDrawing_)
      SDL_RenderPresent(renderer_);
    else if (!own_->Present(window_, {left, top, right - left, bottom - top}))
      redraw_ = true;  // the window had no surface yet (being resized): drawn again next turn
  }
  if (options_.display && options_.display->title != title_) {
    title_ = options_.display->title;
    SDL_SetWindowTitle(window_, title_.c_str());
  }
  return true;
}

namespace {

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

struct WindowDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;

}  // namespace

int RunDesktopWindow(engine::Engine& engine, const DesktopWindowOptions& options,
                     std::function<bool()> stop) {
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches come as finger events, not twice
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  // Video, the window and the window's frames are let go of in the reverse order, also when the
  // first frame throws.
  const VideoSession video;
  if (!video.open()) {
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
  const WindowPtr owned(SDL_CreateWindow("Pelmora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, winW,
                                         winH, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  SDL_Window* const window = owned.get();
  if (!window) {
    std::fprintf(stderr, "pelmora: cannot open a window: %s\n", SDL_GetError());
    return 1;
  }
  auto frames = std::make_unique<WindowFrames>(engine, options, window);
  // The first frame (the splash's first picture: its images decoded, its texts laid out) is worked
  // out on a second thread while the graphics driver makes the renderer, which takes it a while:
  // only the drawing waits for both. The game's run is bound on that thread meanwhile, and the main
  // thread leaves the game alone until the thread is done.
  int firstW = 0, firstH = 0;
  SDL_GetWindowSizeInPixels(window, &firstW, &firstH);
  engine::RunState* const run = engine::RunState::Current();
  std::exception_ptr firstFailed;
  std::chrono::steady_clock::time_point firstReady;
  std::thread firstFrame([&] {
    try {
      std::optional<engine::RunState::Scope> bind;
      if (run) bind.emplace(*run);
      frames->Prime(firstW, firstH);
    } catch (...) {
      firstFailed = std::current_exception();
    }
    firstReady = std::chrono::steady_clock::now();
  });
  const bool own = options.drawing == WindowDrawing::Own ||
                   (options.drawing == WindowDrawing::Automatic && !HasGraphicsDevice());
  const auto rendererStart = std::chrono::steady_clock::now();
  const bool made = frames->MakeRenderer(own);
  const auto rendererEnd = std::chrono::steady_clock::now();
  firstFrame.join();
  // The renderer's creation the first frame waited for: what it took beyond the first frame's work.
  const auto rendererWaited = std::max(rendererEnd - std::max(firstReady, rendererStart),
                                       std::chrono::steady_clock::duration::zero());
  if (!made) {
    std::fprintf(stderr, "pelmora: no renderer: %s\n", SDL_GetError());
    return 1;
  }
  if (firstFailed) std::rethrow_exception(firstFailed);
  bool first = true;
  while (!(stop && stop())) {
    const Uint64 frameStart = SDL_GetPerformanceCounter();
    if (!frames->Turn()) break;
    if (first && options.reportStartup) {
      using Ms = std::chrono::duration<double, std::milli>;
      const double all = Ms(std::chrono::steady_clock::now() - options.startedAt).count();
      const double waited = Ms(rendererWaited).count();
      std::fprintf(stderr,
                   "[startup] first frame shown after %.1f ms: %.1f ms creating the renderer (%.1f ms waited "
                   "for), %.1f ms ours\n",
                   all, Ms(rendererEnd - rendererStart).count(), waited, all - waited);
    }
    first = false;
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
  return 0;
}
