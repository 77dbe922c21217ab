#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/driver/driver_options.h"
#include "app/game.h"
#include "engine/clock.h"
#include "engine/input.h"
#include "platform/recording.h"
#include "platform/sim_web.h"
#include "services/sim_ad_network.h"
#include "toolkit/geometry.h"

class RecordingAudio;
class HeadlessPlugin;
namespace toolkit {
class RecordedFrame;
}

using Json = nlohmann::ordered_json;

// What every driver command acts on: the game running on the driver's clock, and what it did
// towards the outside since it was last asked. It lives as long as the session; the game inside it
// is replaced at each relaunch.
class DriverContext {
 public:
  // Writes the --pref values into the store, then wakes the game.
  explicit DriverContext(DriverOptions options);
  ~DriverContext();
  DriverContext(const DriverContext&) = delete;
  DriverContext& operator=(const DriverContext&) = delete;

  engine::Engine& engine() { return game_->engine(); }
  // Binds the game's run on this thread: commands read the game between frames.
  void MakeCurrent() { game_->MakeCurrent(); }
  engine::ManualClock& clock() { return *clock_; }
  RecordingAudio& audio() { return *audio_; }
  HeadlessPlugin& plugin() { return *plugin_; }

  // The simulated advert networks as the driver set them. They are outside the game: they keep
  // their settings across relaunches. ApplyAds hands a change to the running game's networks.
  SimAdsControl& ads() { return ads_; }
  // The simulated web's table (with --web sim) and the addresses the game asked (either web); it
  // keeps its rules across relaunches.
  SimWebTable& web() { return web_; }
  // The other apps installed on the device, by package; kept across relaunches.
  std::vector<std::string>& installed() { return installed_; }
  void ApplyAds();

  // Runs `count` engine frames of `ms` milliseconds each.
  void Frames(int64_t count, double ms);
  // Finger 0 at a point in design units of the UI root; no frame runs.
  void Touch(engine::TouchPhase phase, toolkit::Vec2 at);
  // The process is killed and the game wakes again on the same store and options; the wall clock
  // goes on from where it was.
  void Relaunch();

  // The log lines and analytics events since the previous call (the newest, when more came than
  // the recording keeps), each a JSON array.
  Recording<Json>::Taken TakeLogs() { return logs_.Take(); }
  Recording<Json>::Taken TakeEvents() { return events_.Take(); }

  // The orderly end (`quit`, or the end of input): the game is told it quits, so that everything
  // it holds reaches the store; the session takes no more commands. Only `relaunch` is a kill.
  void End();
  bool quitRequested() const { return quit_; }

 private:
  void Launch();
  void Draw();  // the frame recorded, as a window records it to draw it

  DriverOptions options_;
  int64_t utcMs_;  // the wall clock carried across relaunches
  std::unique_ptr<Game> game_;
  engine::ManualClock* clock_ = nullptr;  // owned by the game's engine
  RecordingAudio* audio_ = nullptr;       // owned by the game's engine
  HeadlessPlugin* plugin_ = nullptr;      // owned by the game
  SimAdsControl ads_;
  SimWebTable web_;
  std::vector<std::string> installed_;
  Recording<Json> logs_;
  Recording<Json> events_;
  bool quit_ = false;
  std::unique_ptr<toolkit::RecordedFrame> drawn_;  // with --draw-frames: each frame, as a window records it
};
