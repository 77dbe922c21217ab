#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace engine {
class Engine;
}
namespace toolkit {
class RecordedFrame;
}
class OwnDrawing;
class SdlCanvas;
struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

// The desktop front end: a resizable portrait window that shows the game's screen letterboxed,
// turns the mouse and touch screens into touches, Escape and the Android back key into the back
// key, and runs the engine frame by frame until the window closes.
// What the desktop's native side changes on the window: the game's brightness (drawn as a dark
// overlay; -1 leaves the screen as it is) and the title (which carries the badge number).
struct DesktopDisplay {
  float brightness = -1;
  std::string title = "Pelmora";
};

// How the window's frames are drawn: by the graphics driver (OpenGL and the like), or by the game's
// own drawing into memory, copied onto the window. Automatic takes the driver where the machine
// has a graphics device and our own drawing where it has none (its OpenGL would be a software
// rasterizer: slower to start, three times the memory).
enum class WindowDrawing { Automatic, Driver, Own };

struct DesktopWindowOptions {
  int screenWidth = 720;  // the game's screen in pixels
  int screenHeight = 1280;
  DesktopDisplay* display = nullptr;  // not owned
  // When the process started; with `reportStartup`, the time to the first frame shown is written
  // to standard error once, with the part the renderer's own creation took.
  std::chrono::steady_clock::time_point startedAt = std::chrono::steady_clock::now();
  bool reportStartup = false;
  WindowDrawing drawing = WindowDrawing::Automatic;
};

// Whether this machine has a graphics device to draw with (on Linux, a render node under /dev/dri).
bool HasGraphicsDevice();

// The frame rate the window keeps to (vsync or not): the engine's target, or 60 when it has none.
int PacedFrameRate(int targetFrameRate);

// The overlay's opacity (0 to 255) for a brightness: darker as the brightness falls, never quite
// black; none for -1 (the system's brightness).
int DimmingAlpha(float brightness);

// Runs until the window closes or `stop` answers true; returns the process exit code.
int RunDesktopWindow(engine::Engine& engine, const DesktopWindowOptions& options, std::function<bool()> stop);

// One window's frames: its events turned into touches, keys, focus and pauses; the engine's frame;
// the screen recorded and drawn letterboxed when it changed. The desktop runs its turns in a loop
// of its own pace; the browser runs one a display frame.
class WindowFrames {
 public:
  // `window` is not owned and must outlive this.
  WindowFrames(engine::Engine& engine, const DesktopWindowOptions& options, SDL_Window* window);
  ~WindowFrames();
  WindowFrames(const WindowFrames&) = delete;
  WindowFrames& operator=(const WindowFrames&) = delete;

  // The first frame: the engine's frame 0 recorded for a window of `outW` x `outH` pixels, drawn by
  // the next Turn. It touches no renderer, so it may run while MakeRenderer does.
  void Prime(int outW, int outH);
  // The renderer: the graphics driver's, or (`own`) our drawing onto the window's surface. False
  // when SDL has none.
  bool MakeRenderer(bool own);
  // Handles the waiting events, runs a frame and draws it; false once the window was closed. The
  // frame lasts the time since the last turn, or `seconds` when given. Without `draw` the frame is
  // recorded but left undrawn (the next drawn turn draws the whole frame).
  bool Turn(std::optional<double> seconds = std::nullopt, bool draw = true);
  // One event, as Turn handles it.
  void Handle(const SDL_Event& event);
  // Window coordinates (in window points) to the game's screen pixels.
  std::pair<float, float> ToScreen(float wx, float wy) const;
  // The next turn draws the whole frame, changed or not (to time the drawing).
  void Redraw() { redraw_ = true; }

 private:
  void Record(int outW, int outH);

  engine::Engine& engine_;
  DesktopWindowOptions options_;
  SDL_Window* window_;
  std::unique_ptr<toolkit::RecordedFrame> frame_;
  std::unique_ptr<OwnDrawing> own_;
  std::unique_ptr<SdlCanvas> canvas_;
  SDL_Renderer* renderer_ = nullptr;
  bool ownDrawing_ = false;
  bool redraw_ = true;  // the window's content was lost or changed size
  bool primed_ = false;
  int primedW_ = 0, primedH_ = 0;
  bool running_ = true;
  bool mouseDown_ = false;
  int64_t activeFinger_ = -1;  // with multi-touch off only the first finger down counts
  uint64_t last_ = 0;
  std::string title_ = "Pelmora";
};
