#pragma once

#include <functional>

namespace engine {
class Engine;
}

// The desktop front end: a resizable portrait window that shows the game's screen letterboxed,
// turns the mouse and touch screens into touches, Escape and the Android back key into the back
// key, and runs the engine frame by frame until the window closes.
struct DesktopWindowOptions {
  int screenWidth = 720;  // the game's screen in pixels
  int screenHeight = 1280;
};

// Runs until the window closes or `stop` answers true; returns the process exit code.
int RunDesktopWindow(engine::Engine& engine, const DesktopWindowOptions& options, std::function<bool()> stop);
