#include "platform/web_window.h"

#include <SDL.h>
#include <emscripten.h>

#include <cstdio>
#include <memory>

#include "engine/clock.h"
#include "engine/engine.h"

namespace {

struct WebWindow {
  engine::Engine* engine = nullptr;
  engine::ManualClock* stepped = nullptr;
  SDL_Window* window = nullptr;
  std::unique_ptr<WindowFrames> frames;
};

WebWindow gWeb;  // the page's one window, kept for the page's life

void Ended() {
  // The player ended the game (the exit window): the store is written and the page says so.
  emscripten_cancel_main_loop();
  gWeb.engine->Quit();
  EM_ASM({
    if (Module.pelmoraEnded) Module.pelmoraEnded();
  });
}

void Turn(void*) {
  if (!gWeb.frames || gWeb.stepped) return;
  // The page may ask for every frame drawn whole, to time the drawing; it hears each turn's time.
  const double start = emscripten_get_now();
  if (EM_ASM_INT({ return Module.pelmoraRedrawEachTurn ? 1 : 0; })) gWeb.frames->Redraw();
  const bool going = gWeb.frames->Turn();
  EM_ASM(
      {
        if (Module.pelmoraTurned) Module.pelmoraTurned($0);
      },
      emscripten_get_now() - start);
  if (!going || gWeb.engine->quitRequested) Ended();
}

}  // namespace

bool StartWebWindow(engine::Engine& engine, const DesktopWindowOptions& options,
                    engine::ManualClock* stepped) {
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches come as finger events, not twice
  SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "pelmora: no canvas: %s\n", SDL_GetError());
    return false;
  }
  // The page gives the canvas its size on screen (the whole window); a resizable window follows it
  // and draws at the device's pixel ratio.
  gWeb.window = SDL_CreateWindow("Pelmora", 0, 0, options.screenWidth / 2, options.screenHeight / 2,
                                 SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!gWeb.window) {
    std::fprintf(stderr, "pelmora: no canvas: %s\n", SDL_GetError());
    return false;
  }
  gWeb.engine = &engine;
  gWeb.stepped = stepped;
  gWeb.frames = std::make_unique<WindowFrames>(engine, options, gWeb.window);
  // A stepped game's first frame is the page's first step, as the driver's is its first command.
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(gWeb.window, &w, &h);
  if (!stepped) gWeb.frames->Prime(w, h);
  const bool own = options.drawing == WindowDrawing::Own;
  if (!gWeb.frames->MakeRenderer(own) && (own || !gWeb.frames->MakeRenderer(true))) {
    std::fprintf(stderr, "pelmora: no renderer: %s\n", SDL_GetError());
    gWeb.frames.reset();
    return false;
  }
  emscripten_set_main_loop_arg(Turn, nullptr, 0, 0);  // the browser's animation frames
  return true;
}

extern "C" EMSCRIPTEN_KEEPALIVE int PelmoraFrames(int count, double ms) {
  if (!gWeb.frames || !gWeb.stepped) return 0;
  for (int i = 0; i < count && !gWeb.engine->quitRequested; ++i) {
    gWeb.stepped->AdvanceMs(ms);
    if (!gWeb.frames->Turn(ms / 1000.0, i + 1 == count)) break;
  }
  if (gWeb.engine->quitRequested) Ended();
  return 1;
}

extern "C" EMSCRIPTEN_KEEPALIVE void PelmoraBackKey() {
  if (gWeb.engine) gWeb.engine->input().PressKey(engine::Key::Back);
}

extern "C" EMSCRIPTEN_KEEPALIVE void PelmoraPageHidden() {
  if (gWeb.engine) gWeb.engine->SetPaused(true);  // a paused game writes its values to the store
}
