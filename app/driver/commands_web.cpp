// The simulated web: what requests (GETs and POSTs alike) of an address prefix answer.
#include "app/driver/driver_commands.h"

namespace {

constexpr const char* kUsage = "web PREFIX STATUS \"BODY\" or web PREFIX offline";

struct WebRule {
  std::string prefix;
  bool offline = false;
  int status = 0;
  std::string body;
};

Parsed<WebRule> ParseWeb(Words w) {
  if (w.size() == 2 && w[1].text == "offline" && !w[1].quoted) return WebRule{w[0].text, true, 0, {}};
  if (w.size() != 3 || !w[2].quoted) return Refusal{kUsage};
  const auto status = ParseInt(w[1].text);
  if (!status || *status < 100 || *status > 599)
    return Refusal{"web: STATUS must be an HTTP status from 100 to 599"};
  return WebRule{w[0].text, false, static_cast<int>(*status), w[2].text};
}

Json UseWeb(DriverContext& game, const WebRule& rule) {
  if (rule.offline)
    game.web().Offline(rule.prefix);
  else
    game.web().Answer(rule.prefix, rule.status, rule.body);
  return Ok();
}

// `apps PKG ...`: the apps installed on the device besides the game (none without arguments).
Parsed<std::vector<std::string>> ParseApps(Words w) {
  std::vector<std::string> packages;
  for (const Token& t : w) packages.push_back(t.text);
  return packages;
}

Json UseApps(DriverContext& game, const std::vector<std::string>& packages) {
  game.installed() = packages;
  return Ok();
}

}  // namespace

void AddWebCommands(DriverCommandTable& table) {
  table.Add(Command("web", ParseWeb, UseWeb));
  table.Add(Command("apps", ParseApps, UseApps));
}
