#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

// The analytics service: started with an app key and a channel, then told labelled events and
// level starts, finishes and fails.
class AnalyticsSdk {
 public:
  virtual ~AnalyticsSdk() = default;
  virtual void Start(std::string_view appKey, std::string_view channel) = 0;
  virtual void Event(std::string_view name, std::string_view label) = 0;
  virtual void LevelStart(std::string_view level) = 0;
  virtual void LevelFinish(std::string_view level) = 0;
  virtual void LevelFail(std::string_view level) = 0;

  // The service of the running game (owned by the host); null when there is none.
  static AnalyticsSdk* Inst();
  static void Install(AnalyticsSdk* sdk);
};

// Appends one JSON object per line to a file: {"event":..,"label":..,"utc_ms":..}. Level events
// are the events "level_start", "level_finish" and "level_fail" with the level number as label.
class JsonLinesAnalytics final : public AnalyticsSdk {
 public:
  explicit JsonLinesAnalytics(std::filesystem::path file);
  void Start(std::string_view appKey, std::string_view channel) override;
  void Event(std::string_view name, std::string_view label) override;
  void LevelStart(std::string_view level) override { Event("level_start", level); }
  void LevelFinish(std::string_view level) override { Event("level_finish", level); }
  void LevelFail(std::string_view level) override { Event("level_fail", level); }

 private:
  std::filesystem::path file_;
  std::ofstream out_;
};

// Hands every event, level events included (named as above), to a callback: the driver records them.
class RecordingAnalytics final : public AnalyticsSdk {
 public:
  using Sink = std::function<void(std::string_view name, std::string_view label)>;
  explicit RecordingAnalytics(Sink sink) : sink_(std::move(sink)) {}
  void Start(std::string_view, std::string_view) override {}
  void Event(std::string_view name, std::string_view label) override { sink_(name, label); }
  void LevelStart(std::string_view level) override { sink_("level_start", level); }
  void LevelFinish(std::string_view level) override { sink_("level_finish", level); }
  void LevelFail(std::string_view level) override { sink_("level_fail", level); }

 private:
  Sink sink_;
};
