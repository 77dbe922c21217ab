// Fuzz target of the settings file: any text either reads into settings with no error, or is
// refused with an error that says why and leaves every setting empty.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "frame/settings.h"
#include "tests/fuzz/fuzz_run.h"

namespace {

bool AllEmpty(const Settings& s) {
  for (const std::string* v :
       {&s.dataMarker, &s.supportEmail, &s.privacyUrl, &s.launchLogUrl, &s.errorLogUrl, &s.storePageHost,
        &s.analyticsAppKey, &s.analyticsChannel, &s.moreGameHost, &s.installReportUrl, &s.videoChannel,
        &s.adsPublisherId, &s.adsMediationAppKey, &s.leaderboardId})
    if (!v->empty()) return false;
  return s.adUnitIds.empty() && s.achievementIds.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const Settings s = Settings::Parse(text, &error);
  if (!error.empty()) {
    FuzzCheck(AllEmpty(s), "refused settings leave every value empty");
    return 0;
  }
  // Read settings come from a JSON object, and say what it says.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  FuzzCheck(j.is_object(), "only a JSON object reads as settings");
  FuzzCheck(s.dataMarker == j.value("data_marker", std::string()), "the data marker is the file's");
  FuzzCheck(s.adUnitIds.size() == (j.contains("ad_unit_ids") ? j["ad_unit_ids"].size() : 0),
            "every role of the advert units is read");
  // Without the error out-parameter, the same text reads the same.
  const Settings quiet = Settings::Parse(text, nullptr);
  FuzzCheck(quiet.dataMarker == s.dataMarker && quiet.adUnitIds == s.adUnitIds &&
                quiet.achievementIds == s.achievementIds,
            "reading does not depend on whether the error is asked for");
  return 0;
}
