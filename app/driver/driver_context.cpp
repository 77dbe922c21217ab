#include "app/driver/driver_context.h"

#include <algorithm>
#include <stdexcept>

#include "engine/sqlite_store.h"
#ifndef __EMSCRIPTEN__
#include "platform/curl_web.h"
#endif
#include "platform/headless_engine.h"
#include "platform/headless_services.h"
#include "platform/sdl_image_decoder.h"
#include "platform/sdl_text_engine.h"
#include "toolkit/recorded_frame.h"
#include "toolkit/ui_root.h"

DriverContext::DriverContext(DriverOptions options) : options_(std::move(options)) {
  // The driver's viewer watches every advert to its end unless told otherwise.
  ads_.outcome = AdOutcome::Watched;
  ads_.consent = options_.consent == "ask"            ? ConsentMode::Ask
                 : options_.consent == "personalized" ? ConsentMode::Personalized
                                                      : ConsentMode::NonPersonalized;
  RequireGameAssets(engine::Assets(options_.assets, options_.overlay));
  utcMs_ = options_.localNowMs - int64_t{options_.utcOffsetSeconds} * 1000;
  // --pref goes straight into the engine's store before the game first wakes.
  if (!options_.prefs.empty()) {
    engine::Log quiet;
    quiet.SetEcho(false);
    engine::SqliteStore store(options_.store, &quiet);
    bool written = store.BeginBatch();
    for (const DriverPref& p : options_.prefs)
      written = written && (p.isInt ? store.SetInt(p.key, p.intValue) : store.SetString(p.key, p.strValue));
    if (!store.CommitBatch() || !written)
      throw std::runtime_error("cannot write the --pref values into the store file " +
                               options_.store.string() + " (" + store.LastError() + ")");
  }
  Launch();
}

DriverContext::~DriverContext() {
  drawn_.reset();
  game_.reset();
}

void DriverContext::Launch() {
  auto log = std::make_unique<engine::Log>();
  log->SetVerbose(options_.verbose);
  log->Subscribe([this](engine::LogType type, std::string_view message, std::string_view) {
    const char* kind = type == engine::LogType::Warning ? "warning"
                       : type == engine::LogType::Log   ? "log"
                                                        : "error";
    logs_.Add(Json::array({kind, std::string(message)}));
  });
  HeadlessOptions h;
  h.assets = options_.assets;
  h.overlay = options_.overlay;
  h.storeFile = options_.store;
  h.seed = options_.seed;
  h.utcMs = utcMs_;
  h.utcOffsetSeconds = options_.utcOffsetSeconds;
  h.language = options_.language;
  GameSetup setup;
  setup.engine = HeadlessEngineSetup(h, clock_, std::move(log));
  auto audio = std::make_unique<RecordingAudio>();
  audio_ = audio.get();
  setup.engine.audio = std::move(audio);
  auto plugin =
      std::make_unique<HeadlessPlugin>(options_.screenW, options_.screenH, options_.screenTop, options_.seed);
  plugin_ = plugin.get();
  plugin->dataFolder = options_.store.string() + ".files";
  plugin->installed = &installed_;
  setup.plugin = std::move(plugin);
  setup.text = std::make_unique<SdlTextEngine>(SdlTextEngine::DefaultFontFiles(), [](std::string_view line) {
    if (engine::Engine::Exists()) engine::Engine::Inst().log().Error(line);
  });
  setup.images = std::make_unique<SdlImageDecoder>();
  setup.analytics =
      std::make_unique<RecordingAnalytics>([this](std::string_view name, std::string_view label) {
        events_.Add(Json::array({std::string(name), std::string(label)}));
      });
#ifndef __EMSCRIPTEN__
  if (options_.web == "live")
    setup.web = std::make_unique<RecordedWeb>(std::make_unique<CurlWeb>(), web_);
  else
    setup.web = std::make_unique<SimWeb>(web_);
#else
  // The network layer on libcurl is native only: the browser build's driver (its tests under Node)
  // always answers from the web command's table.
  setup.web = std::make_unique<SimWeb>(web_);
#endif
  setup.server = options_.server;
  setup.screenWidth = options_.screenW;
  setup.screenHeight = options_.screenH;
  game_ = std::make_unique<Game>(std::move(setup));
  ApplyAds();
}

void DriverContext::ApplyAds() {
  game_->MakeCurrent();
  if (SimAdSdks* sim = SimAdSdks::Find()) sim->control() = ads_;
}

void DriverContext::Frames(int64_t count, double ms) {
  // Once the game has asked to end the app no further frame runs.
  for (int64_t i = 0; i < count && !game_->engine().quitRequested; ++i) {
    RunHeadlessFrame(game_->engine(), *clock_, ms);
    if (options_.drawFrames) Draw();
  }
}

void DriverContext::Draw() {
  toolkit::UiRoot* root = toolkit::UiRoot::Inst();
  if (!root) return;
  const engine::Engine& e = game_->engine();
  const int w = std::min(e.screenWidth, e.screenHeight), h = std::max(e.screenWidth, e.screenHeight);
  if (!drawn_) drawn_ = std::make_unique<toolkit::RecordedFrame>(w, h);
  // Recorded only: the pictures are asked for at their sizes while the frame is recorded; laying
  // its pixels would change nothing a later frame or screenshot shows.
  drawn_->Begin(w, h, 0);
  root->Render(*drawn_, root->contentScale(), {0, 0});
}

void DriverContext::Touch(engine::TouchPhase phase, toolkit::Vec2 at) {
  const float scale = toolkit::UiRoot::Inst() ? toolkit::UiRoot::Inst()->contentScale() : 1.0f;
  game_->engine().input().Touch(phase, 0, at.x * scale, at.y * scale);
}

void DriverContext::Relaunch() {
  utcMs_ = clock_->UtcNowMs();
  drawn_.reset();  // it held the killed run's pictures
  game_.reset();   // killed: nothing more reaches the store
  clock_ = nullptr;
  Launch();
}

void DriverContext::End() {
  if (quit_) return;
  quit_ = true;
  game_->MakeCurrent();
  game_->engine().Quit();
}
