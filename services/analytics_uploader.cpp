/*
 * Queues analytics events and sends them in batches to the game's endpoint, one request at a time.
 * AnalyseUtils owns the uploader, publishes its pointer only when an endpoint is set, and drives
 * Tick each frame. Add fills the queue, Tick decides when to call Send, and the answer's callback
 * either removes the batch or sets the time of the next try.
 */
#include "services/analytics_uploader.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/run_state.h"
#include "frame/isdk_utils.h"
#include "frame/settings.h"
#include "services/analytics_sdk.h"
#include "services/download_json.h"
#include "services/log_mgr.h"
#include "services/ql_utils_ads.h"
#include "services/sdk_utils.h"

AnalyticsUploader* AnalyticsUploader::Inst() {
  return engine::FindInstanceOf<AnalyticsUploader>();
}

void AnalyticsUploader::Add(std::string_view name, std::string_view label) {
  QlUtilsAds* ads = QlUtilsAds::inst();
  if (!ads || ads->IsChildAds_ == 0) return;  // the player has not answered the consent question
  engine::Engine& e = engine::Engine::Inst();
  // The number is stored before the event is queued, so a restart does not give it out again;
  // events lost from the queue leave gaps.
  const int64_t seq = e.store().GetInt(SeqKey_, 0) + 1;
  e.store().SetInt(SeqKey_, static_cast<int>(seq));
  if (queue_.size() >= QueueMax_) {
    queue_.pop_front();
    ++dropped_;
  }
  std::string kept(label.substr(0, LabelMax_));
  // Uses the time of the last Tick, so that Tick can compare it with its own clock.
  queue_.push_back({seq, std::string(name), std::move(kept), e.clock().UtcNowMs(), now_});
}

void AnalyticsUploader::Tick(double now) {
  now_ = now;
  if (sending_ || queue_.empty() || now < retryAt_) return;
  // The front event is the oldest: three events whose first came at 20 are sent at 30, while ten
  // go at once.
  if (queue_.size() < Batch_ && now - queue_.front().queuedAt < FlushAfter_) return;
  Send();
}

void AnalyticsUploader::Send() {
  ISDKUtils* sdk = ISDKUtils::inst();
  const std::string device = sdk ? PickDeviceId(sdk->GetDeviceID()) : std::string();
  const std::string& endpoint = Settings::Get().analyticsUrl;
  if (device.empty() || endpoint.empty()) return;
  // At least 1, since Tick calls only with a filled queue; the index n - 1 below relies on it.
  const size_t n = std::min(queue_.size(), Batch_);
  nlohmann::json events = nlohmann::json::array();
  for (size_t i = 0; i < n; ++i) {
    const Event& ev = queue_[i];
    events.push_back({ev.seq, ev.name, ev.label, ev.utcMs});
  }
  // A label cut by bytes may end inside a character; the replace handler keeps that from throwing.
  const std::string url =
      endpoint + "?device=" + PercentEncode(device) +
      "&events=" + PercentEncode(events.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  sending_ = true;
  // The batch is removed by number because Add may drop front events meanwhile: if 1 to 10 were
  // sent and 1 to 3 dropped, the answer removes 4 to 10 and keeps 11.
  const int64_t lastSeq = queue_[n - 1].seq;
  DownloadJson::DownJson(url, [this, lastSeq](const std::string& answer) {
    sending_ = false;
    // A failed download arrives as an empty text, so it waits and retries like a refusal.
    if (answer != "Ok") {
      retryAt_ = now_ + FlushAfter_;  // tried again once the wait is over, full or not
      return;
    }
    while (!queue_.empty() && queue_.front().seq <= lastSeq) queue_.pop_front();
  });
}

void AnalyseUtils::Awake() {
  if (ISDKUtils* sdk = ISDKUtils::inst()) {
    const std::string sign = sdk->RequestSign();
    if (!sign.empty()) {
      const size_t a = sign.find('|');
      const size_t b = a == std::string::npos ? a : sign.find('|', a + 1);
      // For "x|key|chan" the bars are at 1 and 5, giving "key" and "chan"; with fewer than two
      // bars the service is not started.
      if (AnalyticsSdk* service = AnalyticsSdk::Inst(); service && b != std::string::npos)
        service->Start(sign.substr(a + 1, b - a - 1), sign.substr(b + 1));
    }
  }
  if (!Settings::Get().analyticsUrl.empty()) {
    engine::InstanceOf<AnalyticsUploader>() = &uploader_;
    installed_ = true;
  }
}

void AnalyseUtils::Update() {
  if (installed_) uploader_.Tick(engine::Engine::Inst().realtimeSinceStartup());
}

AnalyseUtils::~AnalyseUtils() {
  // Runs before uploader_ is destroyed, so the shared pointer does not outlive it.
  if (installed_ && engine::RunState::Current()) engine::InstanceOf<AnalyticsUploader>() = nullptr;
}
