#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace engine {
class Engine;
}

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
