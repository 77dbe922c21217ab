/*
 * Keeps the pointer to the running game's analytics service and writes events to a file, one JSON
 * line each.
 */
#include "services/analytics_sdk.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"

AnalyticsSdk* AnalyticsSdk::Inst() {
  return engine::FindInstanceOf<AnalyticsSdk>();
}
void AnalyticsSdk::Install(AnalyticsSdk* sdk) {
  engine::InstanceOf<AnalyticsSdk>() = sdk;
}

JsonLinesAnalytics::JsonLinesAnalytics(std::filesystem::path file) : file_(std::move(file)) {
  std::error_code ec;
  // An error here is not reported; it shows when the file fails to open, and Event then writes
  // nothing.
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
  out_.open(file_, std::ios::app);
}

void JsonLinesAnalytics::Start(std::string_view appKey, std::string_view channel) {
  Event("start", std::string(appKey) + "|" + std::string(channel));
}

void JsonLinesAnalytics::Event(std::string_view name, std::string_view label) {
  if (!out_) return;
  nlohmann::json line = {{"event", name}, {"label", label}};
  if (engine::Engine::Exists()) line["utc_ms"] = engine::Engine::Inst().clock().UtcNowMs();
  // Invalid UTF-8 in a name or label is replaced; the default handler would throw.
  out_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  out_.flush();
}
