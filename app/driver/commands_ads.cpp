// The simulated advert networks: what each format's next loads get, how the next adverts shown
// end, how long loads take, which network answers at all, and what is loaded and showing.
#include <array>
#include <variant>

#include "app/driver/driver_commands.h"

namespace {

constexpr double kMaxLatencySeconds = 3600;

// `ads FORMAT ready|empty`: the formats by their word, and where their choice is kept.
struct FormatWord {
  const char* word;
  // A pointer to the member, so that one loop in ParseAds can set whichever format the word names.
  AdFill SimAdsControl::*fill;
};
constexpr std::array<FormatWord, 3> kFormats{{
    {"rewarded", &SimAdsControl::rewarded},
    {"interstitial", &SimAdsControl::interstitial},
    {"openad", &SimAdsControl::openad},
}};

struct OutcomeWord {
  const char* word;
  AdOutcome outcome;
};
constexpr std::array<OutcomeWord, 3> kOutcomes{{
    {"watched", AdOutcome::Watched},
    {"closed", AdOutcome::Closed},
    {"failed", AdOutcome::Failed},
}};

struct NetworkWord {
  const char* word;
  bool SimAdsControl::*on;
};
constexpr std::array<NetworkWord, 2> kNetworks{{
    {"primary", &SimAdsControl::primaryOn},
    {"secondary", &SimAdsControl::secondaryOn},
}};

constexpr const char* kUsage =
    "ads, ads rewarded|interstitial|openad ready|empty, ads outcome watched|closed|failed, ads latency S, "
    "ads network primary|secondary on|off";

// What an `ads` line does: report, or change the networks.
struct Report {};
using Change = std::function<void(SimAdsControl&)>;
using AdsAction = std::variant<Report, Change>;

// Checks the whole line before anything changes: an accepted setting comes back as a closure that
// UseAds runs later on the controls, so a refused line leaves them as they were. No words at all
// means a report.
Parsed<AdsAction> ParseAds(Words w) {
  if (w.empty()) return AdsAction{Report{}};
  const std::string& first = w[0].text;
  for (const FormatWord& f : kFormats) {
    if (first != f.word) continue;
    // A known format word settles the search here, so a bad second word is answered with this
    // format's own usage and not the general one.
    if (w.size() != 2 || (w[1].text != "ready" && w[1].text != "empty"))
      return Refusal{"ads " + first + " ready|empty"};
    // The test above let only two words through, so what is not "ready" is "empty".
    const AdFill fill = w[1].text == "ready" ? AdFill::Ready : AdFill::Empty;
    return AdsAction{Change{[member = f.fill, fill](SimAdsControl& c) { c.*member = fill; }}};
  }
  if (first == "outcome") {
    // Word count and word are tested together; when no entry fits, the loop runs out and the usage
    // below is the answer.
    for (const OutcomeWord& o : kOutcomes)
      if (w.size() == 2 && w[1].text == o.word)
        return AdsAction{Change{[outcome = o.outcome](SimAdsControl& c) { c.outcome = outcome; }}};
    return Refusal{"ads outcome watched|closed|failed"};
  }
  if (first == "latency") {
    auto s = w.size() == 2 ? ParseNumber(w[1].text) : std::nullopt;
    // Both ends are allowed: 0 and 3600 pass, -1 and 3600.5 are refused. A missing or extra word
    // leaves s empty and is refused the same way.
    if (!s || !(*s >= 0) || *s > kMaxLatencySeconds)
      return Refusal{"ads latency S: S must be a number of seconds from 0 to 3600"};
    return AdsAction{Change{[latency = *s](SimAdsControl& c) { c.latency = latency; }}};
  }
  if (first == "network") {
    for (const NetworkWord& n : kNetworks)
      if (w.size() == 3 && w[1].text == n.word && (w[2].text == "on" || w[2].text == "off"))
        return AdsAction{
            Change{[member = n.on, on = w[2].text == "on"](SimAdsControl& c) { c.*member = on; }}};
    return Refusal{"ads network primary|secondary on|off"};
  }
  return Refusal{kUsage};
}

// Runs the closure on the controls first and ApplyAds after it, so that the new setting is in
// place when it is applied. A report changes nothing.
Json UseAds(DriverContext& game, const AdsAction& action) {
  if (const Change* change = std::get_if<Change>(&action)) {
    (*change)(game.ads());
    game.ApplyAds();
    return Ok();
  }
  Json loaded = Json::object();
  // Without simulated networks the report still answers ok, with an empty `loaded` and a null
  // `showing`.
  Json showing = nullptr;
  if (SimAdSdks* sim = SimAdSdks::Find()) {
    for (const auto& [format, count] : sim->Loaded()) loaded[format] = count;
    if (const char* format = sim->Showing()) showing = format;
  }
  Json j;
  j["ok"] = true;
  j["loaded"] = loaded;
  j["showing"] = showing;
  return j;
}

}  // namespace

void AddAdsCommands(DriverCommandTable& table) {
  table.Add(Command("ads", ParseAds, UseAds));
}
