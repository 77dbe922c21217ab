#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "engine/game_object.h"

// The game's own analytics client: labelled and level events go to the analytics endpoint of the
// game's server in small batches. Each event carries the random device id, a number of its own
// (counted per device and kept in the store, so that the server keeps a batch sent twice once), its
// name, its label and the wall-clock time; nothing else about the player. Nothing is queued before
// the player has answered the consent question. While the server cannot be reached the events
// wait in a bounded queue (the oldest go first when it is full) and are sent again later.
class AnalyticsUploader {
 public:
  static constexpr size_t Batch_ = 10;       // events per request at most
  static constexpr size_t QueueMax_ = 200;   // events kept while offline
  static constexpr double FlushAfter_ = 10;  // seconds an event waits for its batch to fill
  static constexpr size_t LabelMax_ = 200;   // bytes of a label kept
  static constexpr const char* SeqKey_ = "Analytics.Seq";

  void Add(std::string_view name, std::string_view label);
  // Sends a batch when one is full or has waited long enough, and none is on its way.
  void Tick(double now);
  size_t queued() const { return queue_.size(); }
  int64_t dropped() const { return dropped_; }

  // The uploader of the bound run, or null when the game has no analytics endpoint.
  static AnalyticsUploader* Inst();

 private:
  struct Event {
    int64_t seq;
    std::string name, label;
    int64_t utcMs;
    double queuedAt;  // the uploader's clock when it came
  };
  void Send();

  std::deque<Event> queue_;
  double now_ = 0;
  double retryAt_ = 0;  // after a failed batch, nothing goes before this
  bool sending_ = false;
  int64_t dropped_ = 0;
};

// Placed on "main": starts the analytics service with the app key and the channel of RequestSign,
// and ticks the game's own analytics client, which it owns, when the build has an endpoint for it.
class AnalyseUtils final : public engine::Component {
 public:
  void Awake() override;
  void Update() override;
  ~AnalyseUtils() override;

 private:
  AnalyticsUploader uploader_;
  bool installed_ = false;
};
