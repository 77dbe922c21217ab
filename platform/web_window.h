#pragma once

#include "platform/desktop_window.h"

namespace engine {
class Engine;
class ManualClock;
}  // namespace engine

// The browser's front end: the page's canvas (sized by the page to the window, in device pixels)
// shows the game's screen letterboxed as the desktop window does; the mouse and touches become
// touches, Escape and the browser's back gesture the back key, a hidden tab pauses the game and a
// lost focus takes the focus. One turn runs in each of the browser's animation frames. Returns
// at once: the turns run after the caller returns to the browser; false when no window or
// renderer could be made. `engine` must live as long as the page.
// With a `stepped` clock (the engine's, moved by nothing else) the game runs only when the page
// asks (PelmoraFrames), as the driver runs it: each frame moves that clock and the game's time by
// the same milliseconds, so the page plays what the driver plays from the same seed and time.
bool StartWebWindow(engine::Engine& engine, const DesktopWindowOptions& options,
                    engine::ManualClock* stepped = nullptr);

// Runs `count` frames of `ms` milliseconds each (the input that came meanwhile handled before the
// first) and draws the last. 0 (and nothing run) until the game runs on a stepped clock.
extern "C" int PelmoraFrames(int count, double ms);
// The browser's back gesture, passed on by the page: the back key.
extern "C" void PelmoraBackKey();
// The page is being hidden or left (pagehide): everything reaches the store and the page's storage.
extern "C" void PelmoraPageHidden();
