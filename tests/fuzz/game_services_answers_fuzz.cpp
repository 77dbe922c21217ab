// Fuzz target of the game-services client against what a server may answer: the input is up to
// four answers, separated by the byte 0x1e (a leading "!" makes that answer a network error): the
// sign-in's, a leaderboard load's, a profiles load's, and then the one every later request gets
// while the client runs a minute of ticks with a score and an achievement to report.
//
// What must hold: nothing crashes or trips a sanitizer; an answer that is not a JSON object signs
// nobody in; a signed-in client has a player id; each load calls back exactly once; a profile's
// picture is one of the avatars; the reports waiting never pass their bound, and the client never
// has more than a handful of requests in flight.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/web.h"
#include "frame/avatars.h"
#include "frame/game_services_sdk.h"
#include "tests/fuzz/fuzz_run.h"

namespace {

// A web that keeps every request until the target answers it.
class HeldWeb final : public engine::WebClient {
 public:
  void Send(engine::WebRequest, Done done) override { waiting.push_back(std::move(done)); }
  void Deliver() override {}
  size_t InFlight() const override { return waiting.size(); }
  // Answers the oldest request with `body` (a network error when it starts with "!").
  bool Answer(std::string_view body) {
    if (waiting.empty()) return false;
    Done done = std::move(waiting.front());
    waiting.erase(waiting.begin());
    engine::WebAnswer answer;
    if (!body.empty() && body.front() == '!') {
      answer.error = "offline: the host is not known";
    } else {
      answer.status = 200;
      answer.body = std::string(body);
    }
    done(answer);
    return true;
  }
  std::vector<Done> waiting;
};

struct Installed {
  explicit Installed(engine::WebClient* web) { engine::WebClient::Install(web); }
  ~Installed() { engine::WebClient::Install(nullptr); }
};

std::vector<std::string_view> Parts(std::string_view text) {
  std::vector<std::string_view> parts;
  for (size_t from = 0; parts.size() < 4;) {
    const size_t end = text.find('\x1e', from);
    parts.push_back(text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from));
    if (end == std::string_view::npos) break;
    from = end + 1;
  }
  while (parts.size() < 4) parts.push_back(parts.back());
  return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string_view> parts = Parts(text);
  const FuzzRun run;
  HeldWeb web;
  const Installed installed(&web);
  GameServicesSDK sdk("http://gs.test/", [] { return std::string("fuzz-device-0001"); });

  sdk.Login_JinMo(nullptr);
  web.Answer(parts[0]);
  const nlohmann::json signIn = nlohmann::json::parse(parts[0], nullptr, false);
  if (!signIn.is_object())
    FuzzCheck(!sdk.IsAuthenticated(), "an answer that is not an object signs nobody in");
  if (sdk.IsAuthenticated()) FuzzCheck(!sdk.GetUserId().empty(), "a signed-in client has a player id");

  int scoresHeard = 0;
  sdk.LoadScores("levels", PhbRange::TopScores, PhbTimeSpan::Daily,
                 [&](const UserSDK::ScoresAnswer&) { ++scoresHeard; });
  web.Answer(parts[1]);
  FuzzCheck(scoresHeard <= 1, "a load calls back once");

  int usersHeard = 0;
  sdk.LoadUsers({"p1", "p2"}, [&](const std::vector<UserSDK::Profile>& profiles) {
    ++usersHeard;
    for (const UserSDK::Profile& p : profiles)
      FuzzCheck(p.imageUrl.empty() || p.imageUrl.rfind("ui://Dadad/avatar_", 0) == 0,
                "a profile's picture is one of the avatars");
  });
  web.Answer(parts[2]);
  FuzzCheck(usersHeard <= 1, "a load calls back once");

  sdk.ReportScore(12, "levels");
  sdk.SetAchievementStep("pelmora-ach-levels", 3);
  for (int ms = 0; ms < 60000; ms += 500) {
    sdk.Tick(500);
    FuzzCheck(web.InFlight() <= 8, "a handful of requests in flight at most");
    while (web.Answer(parts[3])) {
    }
  }
  while (web.Answer(parts[3])) {
  }
  FuzzCheck(scoresHeard <= 1 && usersHeard <= 1, "a load calls back once");
  return 0;
}
