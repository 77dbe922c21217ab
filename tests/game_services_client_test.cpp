// The game-services client of the game's server against an in-process web whose requests the test
// answers one by one: sign-in and its in-progress rule, reports only when signed in and kept while
// the server is away, the 401 re-sign-in, the loads and what they make of the answers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/web.h"
#include "frame/avatars.h"
#include "frame/game_services_sdk.h"
#include "frame/player_prefs_mgr.h"
#include "test_support.h"

namespace {

constexpr const char* kDevice = "dev-1234567890abcdef";

// A web that keeps every request until the test answers it.
class HeldWeb final : public engine::WebClient {
 public:
  struct Asked {
    engine::WebRequest request;
    Done done;
  };
  void Send(engine::WebRequest request, Done done) override {
    asked.push_back({std::move(request), std::move(done)});
  }
  void Deliver() override {}
  size_t InFlight() const override { return asked.size(); }

  // "POST /gs/score" of the oldest request waiting.
  std::string Next() const {
    if (asked.empty()) return "nothing";
    const auto& r = asked.front().request;
    std::string path = r.url.substr(std::string("http://gs.test").size());
    return (r.method == engine::WebMethod::Post ? "POST " : "GET ") + path;
  }
  const engine::WebRequest& NextRequest() const { return asked.front().request; }
  std::string Auth() const {
    for (const auto& h : asked.front().request.headers)
      if (h.name == "Authorization") return h.value;
    return "";
  }
  // Answers the oldest request (status 0: a network error).
  void Answer(int status, std::string body = "{}") {
    ASSERT_FALSE(asked.empty());
    Asked a = std::move(asked.front());
    asked.erase(asked.begin());
    engine::WebAnswer answer;
    answer.status = status;
    answer.body = std::move(body);
    if (status == 0) answer.error = "offline: the host is not known";
    a.done(answer);
  }

  std::vector<Asked> asked;
};

std::string SignedIn(const std::string& token, const std::string& player = "p1",
                     const std::string& name = "Player0001", int avatar = 0) {
  return R"({"player":")" + player + R"(","token":")" + token + R"(","expires":1900000000,"name":")" + name +
         R"(","avatar":)" + std::to_string(avatar) + "}";
}

class GameServicesClientTest : public EngineTest {
 protected:
  GameServicesClientTest() {
    StartEngine();
    engine::WebClient::Install(&web);
  }
  ~GameServicesClientTest() override { engine::WebClient::Install(nullptr); }

  std::unique_ptr<GameServicesSDK> NewSdk(std::string device = kDevice) {
    return std::make_unique<GameServicesSDK>("http://gs.test/", [device] { return device; });
  }
  // A client signed in silently with `token`.
  std::unique_ptr<GameServicesSDK> SignedInSdk(const std::string& token = "tok1") {
    auto sdk = NewSdk();
    sdk->Login_JinMo(nullptr);
    EXPECT_EQ(web.Next(), "POST /gs/signin");
    web.Answer(200, SignedIn(token));
    EXPECT_TRUE(sdk->IsAuthenticated());
    return sdk;
  }

  HeldWeb web;
};

// Sign-in: silent 2 s after the start with the device's id; one at a time, the requests made
// meanwhile dropped without an answer; a signed-in player's sign-in answers at once.
TEST_F(GameServicesClientTest, SignInRunsOneAtATimeAndDropsWhatIsAskedMeanwhile) {
  auto sdk = NewSdk();
  for (int t = 0; t < 2000 - 16; t += 16) sdk->Tick(16);
  EXPECT_EQ(web.Next(), "nothing");
  sdk->Tick(16);
  ASSERT_EQ(web.Next(), "POST /gs/signin");
  EXPECT_EQ(web.NextRequest().body, std::string(R"({"device":")") + kDevice + "\"}");
  EXPECT_EQ(web.Auth(), "");
  EXPECT_TRUE(sdk->SigningIn());
  std::vector<std::string> heard;
  EXPECT_TRUE(
      sdk->SignInWithProfile("Ann", 1, [&](bool ok) { heard.push_back(ok ? "zhudong yes" : "zhudong no"); }));
  EXPECT_TRUE(sdk->Login_JinMo([&](bool ok) { heard.push_back(ok ? "jinmo yes" : "jinmo no"); }));
  EXPECT_EQ(web.asked.size(), 1u);  // dropped, not queued
  web.Answer(200, SignedIn("tok1", "p1", "Player0042", 5));
  EXPECT_FALSE(sdk->SigningIn());
  EXPECT_TRUE(sdk->IsAuthenticated());
  EXPECT_EQ(sdk->GetUserId(), "p1");
  EXPECT_EQ(sdk->GetUserName(), "Player0042");
  EXPECT_EQ(sdk->GetUserAvatar(), 5);
  EXPECT_TRUE(heard.empty());  // the dropped callbacks never run
  sdk->Login_JinMo([&](bool ok) { heard.push_back(ok ? "signed in: yes" : "signed in: no"); });
  sdk->Login_Zhudong([&](bool ok) { heard.push_back(ok ? "again: yes" : "again: no"); });
  EXPECT_EQ(heard, (std::vector<std::string>{"signed in: yes", "again: yes"}));
  EXPECT_EQ(web.Next(), "nothing");  // the dropped profile is not sent later either

  // Failed sign-ins answer false and say why; the flag is cleared for the next one.
  struct Case {
    const char* name;
    int status;
    std::string body;
    UserSDK::SignInProblem problem;
  };
  const Case cases[] = {
      {"no network", 0, "", UserSDK::SignInProblem::Offline},
      {"the server's store is down", 503, R"({"error":"down"})", UserSDK::SignInProblem::Offline},
      {"a refusal", 400, R"({"error":"bad device"})", UserSDK::SignInProblem::Refused},
      {"an answer without a token", 200, R"({"player":"p1"})", UserSDK::SignInProblem::Refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto fresh = NewSdk();
    std::vector<bool> answers;
    fresh->Login_JinMo([&](bool ok) { answers.push_back(ok); });
    web.Answer(c.status, c.body);
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_FALSE(fresh->IsAuthenticated());
    EXPECT_FALSE(fresh->SigningIn());
    EXPECT_EQ(fresh->LastSignInProblem(), c.problem);
  }
  // A device id the server would refuse is not sent.
  auto odd = NewSdk("short");
  bool answer = true;
  odd->Login_JinMo([&](bool ok) { answer = ok; });
  EXPECT_FALSE(answer);
  EXPECT_EQ(web.Next(), "nothing");
}

// The interactive sign-in sends the chosen profile, the name cleaned of control and bidi
// characters; signed in already, it changes the profile; a refused name says so.
TEST_F(GameServicesClientTest, AnInteractiveSignInSetsTheChosenProfile) {
  EXPECT_EQ(CleanProfileName("  \u202eAnn\u0007a\u2066 \u3000"), "Anna");
  EXPECT_EQ(CleanProfileName("\u00a0李 雷\t"), "李 雷");
  auto sdk = NewSdk();
  sdk->SetProfileChoice(" \u200fMia\r\n", 7);
  std::vector<bool> answers;
  sdk->Login_Zhudong([&](bool ok) { answers.push_back(ok); });
  ASSERT_EQ(web.Next(), "POST /gs/signin");
  EXPECT_EQ(web.NextRequest().body,
            std::string(R"({"avatar":7,"device":")") + kDevice + R"(","name":"Mia"})");
  web.Answer(200, SignedIn("tok1", "p1", "Mia", 7));
  EXPECT_EQ(answers, std::vector<bool>{true});

  sdk->SetProfileChoice("Bad word", 2);
  sdk->Login_Zhudong([&](bool ok) { answers.push_back(ok); });
  ASSERT_EQ(web.Next(), "POST /gs/profile");
  EXPECT_EQ(web.Auth(), "Bearer tok1");
  EXPECT_EQ(web.NextRequest().body, R"({"avatar":2,"name":"Bad word"})");
  web.Answer(400, R"({"error":"refused name"})");
  EXPECT_EQ(answers, (std::vector<bool>{true, false}));
  EXPECT_EQ(sdk->LastSignInProblem(), UserSDK::SignInProblem::NameRefused);
  EXPECT_EQ(sdk->GetUserName(), "Mia");

  sdk->SignInWithProfile("Max", 3, [&](bool ok) { answers.push_back(ok); });
  sdk->SignInWithProfile("Other", 4, [&](bool) { ADD_FAILURE() << "asked during another: dropped"; });
  ASSERT_EQ(web.asked.size(), 1u);
  web.Answer(200, R"({"player":"p1","name":"Max","avatar":3})");
  EXPECT_EQ(answers, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(sdk->GetUserName(), "Max");
  EXPECT_EQ(sdk->GetUserAvatar(), 3);
  // Without a new choice a signed-in player's interactive sign-in answers at once.
  sdk->Login_Zhudong([&](bool ok) { answers.push_back(ok); });
  EXPECT_EQ(answers.size(), 4u);
  EXPECT_EQ(web.Next(), "nothing");
}

// Reports go out only while signed in, with the token in the header and never in the address.
TEST_F(GameServicesClientTest, ReportsGoOutOnlyWhenSignedIn) {
  auto sdk = NewSdk();
  sdk->ReportScore(12, "levels");
  sdk->SetAchievement("ach-rich", 100);
  sdk->SetAchievementStep("ach-success", 2);
  EXPECT_EQ(web.Next(), "nothing");
  EXPECT_EQ(sdk->PendingReports(), 0u);
  sdk->Login_JinMo(nullptr);
  web.Answer(200, SignedIn("tok1"));
  struct Case {
    const char* name;
    std::function<void()> report;
    std::string path, body;
  };
  const Case cases[] = {
      {"a score", [&] { sdk->ReportScore(12, "levels"); }, "POST /gs/score",
       R"({"board":"levels","score":12})"},
      {"a percent", [&] { sdk->SetAchievement("ach-rich", 99.6f); }, "POST /gs/achievement",
       R"({"id":"ach-rich","percent":100})"},
      {"steps", [&] { sdk->SetAchievementStep("ach-success", 3); }, "POST /gs/achievement",
       R"({"id":"ach-success","steps":3})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.report();
    ASSERT_EQ(web.Next(), c.path);
    EXPECT_EQ(web.NextRequest().body, c.body);
    EXPECT_EQ(web.Auth(), "Bearer tok1");
    EXPECT_EQ(web.NextRequest().url.find("tok1"), std::string::npos);
    web.Answer(200, R"({"ok":true})");
    EXPECT_EQ(sdk->PendingReports(), 0u);
  }
  sdk->SignOut();
  ASSERT_EQ(web.Next(), "POST /gs/signout");
  EXPECT_EQ(web.Auth(), "Bearer tok1");
  web.Answer(200, R"({"ok":true})");
  EXPECT_FALSE(sdk->IsAuthenticated());
  sdk->ReportScore(13, "levels");
  EXPECT_EQ(web.Next(), "nothing");
}

// A report that finds no server, or a server that is down, stays due: it is sent again later and
// after the next start's sign-in, raised by later reports of the same board rather than repeated.
TEST_F(GameServicesClientTest, AReportMadeWhileTheServerIsAwayIsSentLater) {
  auto sdk = SignedInSdk();
  sdk->ReportScore(12, "levels");
  web.Answer(0, "");
  EXPECT_EQ(sdk->PendingReports(), 1u);
  sdk->ReportScore(15, "levels");  // waits behind the retry
  sdk->SetAchievementStep("ach-success", 1);
  EXPECT_EQ(web.Next(), "nothing");
  EXPECT_EQ(sdk->PendingReports(), 2u);
  for (int t = 0; t < GameServicesSDK::RetryMs_ - 16; t += 16) sdk->Tick(16);
  EXPECT_EQ(web.Next(), "nothing");
  sdk->Tick(16);
  ASSERT_EQ(web.Next(), "POST /gs/score");
  EXPECT_EQ(web.NextRequest().body, R"({"board":"levels","score":15})");
  web.Answer(503, R"({"error":"the ranking store is down"})");
  EXPECT_EQ(sdk->PendingReports(), 2u);

  // The app is killed meanwhile: the next start sends what waited once it has signed in.
  PlayerPrefsMgr::Flush();
  sdk.reset();
  web.asked.clear();
  auto next = NewSdk();
  EXPECT_EQ(next->PendingReports(), 2u);
  next->Login_JinMo(nullptr);
  web.Answer(200, SignedIn("tok2"));
  ASSERT_EQ(web.Next(), "POST /gs/score");
  EXPECT_EQ(web.Auth(), "Bearer tok2");
  web.Answer(200, R"({"ok":true})");
  ASSERT_EQ(web.Next(), "POST /gs/achievement");
  // A refused report cannot succeed later: it is dropped.
  web.Answer(400, R"({"error":"no such achievement"})");
  EXPECT_EQ(next->PendingReports(), 0u);
  EXPECT_EQ(web.Next(), "nothing");
  EXPECT_EQ(PlayerPrefsMgr::GetString(GameServicesSDK::PendingKey_), "[]");
}

// A 401 signs in again silently, once, and repeats the request with the new token; a second 401
// ends the request as it is.
TEST_F(GameServicesClientTest, ARefusedTokenSignsInAgainOnce) {
  auto sdk = SignedInSdk("old");
  std::vector<std::string> answers;
  auto record = [&](const UserSDK::ScoresAnswer& a) { answers.push_back(a.valid ? "valid" : "invalid"); };
  sdk->LoadScores("levels", PhbRange::TopScores, PhbTimeSpan::Daily, record);
  sdk->ReportScore(9, "levels");  // on its way with the old token as well
  ASSERT_EQ(web.Next(), "GET /gs/top?board=levels&span=daily&rows=30");
  web.Answer(401, R"({"error":"expired"})");
  ASSERT_EQ(web.Next(), "POST /gs/score");
  web.Answer(401, R"({"error":"expired"})");
  ASSERT_EQ(web.Next(), "POST /gs/signin");  // one sign-in for both
  EXPECT_EQ(web.asked.size(), 1u);
  EXPECT_FALSE(sdk->IsAuthenticated());
  web.Answer(200, SignedIn("new"));
  ASSERT_EQ(web.asked.size(), 2u);
  for (const auto& a : web.asked) EXPECT_EQ(a.request.headers.at(0).value, "Bearer new");
  web.Answer(200, R"({"valid":true,"board":"levels","span":"daily","me":null,"scores":[],"next":""})");
  web.Answer(200, R"({"ok":true})");
  EXPECT_EQ(answers, std::vector<std::string>{"valid"});
  EXPECT_EQ(sdk->PendingReports(), 0u);

  // Refused again after the new sign-in: no third one.
  sdk->LoadScores("levels", PhbRange::TopScores, PhbTimeSpan::Weekly, record);
  web.Answer(401, "{}");
  web.Answer(200, SignedIn("newer"));
  ASSERT_EQ(web.Next(), "GET /gs/top?board=levels&span=weekly&rows=30");
  web.Answer(401, "{}");
  EXPECT_EQ(answers, (std::vector<std::string>{"valid", "invalid"}));
  EXPECT_EQ(web.Next(), "nothing");
  // A failed re-sign-in ends the waiting request too.
  sdk->LoadScores("levels", PhbRange::TopScores, PhbTimeSpan::AllTime, record);
  web.Answer(401, "{}");
  web.Answer(0, "");
  EXPECT_EQ(answers, (std::vector<std::string>{"valid", "invalid", "invalid"}));
}

// What a top load makes of the server's answers.
TEST_F(GameServicesClientTest, TopLoadsReadTheAnswerOrAnswerNotValid) {
  auto sdk = SignedInSdk();
  struct Case {
    const char* name;
    int status;
    std::string body;
    std::string seen;  // "invalid" or "me=<id>/<rank>/<score> <id>/<rank>/<score> ... next=<token>"
  };
  const Case cases[] = {
      {"the player and the top", 200,
       R"({"valid":true,"board":"levels","span":"weekly","me":{"player":"p1","rank":40,"score":7},)"
       R"("scores":[{"player":"a","rank":1,"score":90},{"player":"b","rank":2,"score":80}],"next":"pg2"})",
       "me=p1/40/7 a/1/90 b/2/80 next=pg2"},
      {"the player not on the board", 200, R"({"valid":true,"me":null,"scores":[],"next":""})", "me=- next="},
      {"marked not valid", 200, R"({"valid":false,"me":null,"scores":[]})", "invalid"},
      {"a score of the wrong type", 200,
       R"({"valid":true,"me":null,"scores":[{"player":"a","rank":1,"score":"x"}]})", "invalid"},
      {"a rank beyond what a whole number holds", 200,
       R"({"valid":true,"me":null,"scores":[{"player":"a","rank":1.9e19,"score":3}]})", "invalid"},
      {"a fractional score", 200, R"({"valid":true,"me":{"player":"a","rank":1,"score":2.5},"scores":[]})",
       "invalid"},
      {"not JSON", 200, "<html>", "invalid"},
      {"the server is down", 503, R"({"error":"down"})", "invalid"},
      {"no network", 0, "", "invalid"},
      {"rate limited", 429, R"({"error":"slow down"})", "invalid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string seen = "no answer";
    sdk->LoadScores("levels", PhbRange::TopScores, PhbTimeSpan::Weekly, [&](const UserSDK::ScoresAnswer& a) {
      if (!a.valid) {
        seen = "invalid";
        return;
      }
      seen = a.hasMe
                 ? "me=" + a.me.userId + "/" + std::to_string(a.me.rank) + "/" + std::to_string(a.me.value)
                 : "me=-";
      for (const auto& s : a.scores)
        seen += " " + s.userId + "/" + std::to_string(s.rank) + "/" + std::to_string(s.value);
      seen += " next=" + a.nextPage;
    });
    ASSERT_EQ(web.Next(), "GET /gs/top?board=levels&span=weekly&rows=30");
    web.Answer(c.status, c.body);
    EXPECT_EQ(seen, c.seen);
  }
  // The page token continues its board and period.
  sdk->LoadMoreScores("pg2", 50, [](const UserSDK::ScoresAnswer&) {});
  EXPECT_EQ(web.Next(), "GET /gs/top?board=levels&span=weekly&rows=30&page=pg2");
  web.Answer(0);
  bool valid = true;
  sdk->LoadMoreScores("unknown", 10, [&](const UserSDK::ScoresAnswer& a) { valid = a.valid; });
  EXPECT_FALSE(valid);
  valid = true;
  sdk->LoadScores("levels", PhbRange::PlayerCentered, PhbTimeSpan::Daily,
                  [&](const UserSDK::ScoresAnswer& a) { valid = a.valid; });
  EXPECT_FALSE(valid);
  EXPECT_EQ(web.Next(), "nothing");
}

// Profiles: the ids in one request (at most 31 a request), each avatar as its icon; a failed load
// answers no profiles.
TEST_F(GameServicesClientTest, ProfilesComeWithTheirAvatarsIcons) {
  auto sdk = SignedInSdk();
  std::vector<UserSDK::Profile> got;
  int calls = 0;
  auto take = [&](const std::vector<UserSDK::Profile>& p) {
    got = p;
    ++calls;
  };
  sdk->LoadUsers({"p1", "a b"}, take);
  ASSERT_EQ(web.Next(), "GET /gs/players?ids=p1,a%20b");
  web.Answer(
      200, R"({"players":[{"player":"p1","name":"Mia","avatar":4},{"player":"a b","name":"Li","avatar":99},)"
           R"({"player":"c","name":"Bo","avatar":3e30},{"player":"d","name":"Al","avatar":-2}]})");
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].name, "Mia");
  EXPECT_EQ(got[0].imageUrl, AvatarIcon(4));
  for (size_t k = 1; k < 4; ++k)
    EXPECT_EQ(got[k].imageUrl, AvatarIcon(0));  // outside the set: the first avatar
  std::vector<std::string> many;
  for (int i = 0; i < 40; ++i) many.push_back("id" + std::to_string(i));
  sdk->LoadUsers(many, take);
  ASSERT_EQ(web.asked.size(), 2u);
  web.Answer(200, R"({"players":[{"player":"id0","name":"A","avatar":1}]})");
  EXPECT_EQ(calls, 1);  // waits for the second part
  web.Answer(503, R"({"error":"down"})");
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(got.size(), 1u);
  sdk->LoadUsers({"p1"}, take);
  web.Answer(0);
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(got.empty());
}

// A player who signed out is not signed in silently again, in this run or the next, until they
// sign in themselves; the token and the device id appear in no address and no log line.
TEST_F(GameServicesClientTest, ASignedOutPlayerStaysSignedOutAndSecretsStayOutOfLogs) {
  auto sdk = SignedInSdk("secret-token");
  sdk->ReportScore(3, "levels");
  web.Answer(0);
  sdk->SignOut();
  web.Answer(200, R"({"ok":true})");
  bool answer = true;
  sdk->Login_JinMo([&](bool ok) { answer = ok; });
  EXPECT_FALSE(answer);
  EXPECT_EQ(web.Next(), "nothing");
  auto next = NewSdk();
  for (int t = 0; t < 5000; t += 16) next->Tick(16);
  EXPECT_EQ(web.Next(), "nothing");
  next->Login_Zhudong([&](bool ok) { answer = ok; });
  web.Answer(200, SignedIn("tok2"));
  EXPECT_TRUE(answer);
  ASSERT_EQ(web.Next(), "POST /gs/score");  // what waited goes out with the player's return
  web.Answer(500, "{}");
  auto again = NewSdk();
  for (int t = 0; t < 2016; t += 16) again->Tick(16);
  EXPECT_EQ(web.Next(), "POST /gs/signin");
  web.Answer(0);
  for (const auto& [type, line] : logs) {
    EXPECT_EQ(line.find("secret-token"), std::string::npos) << line;
    EXPECT_EQ(line.find(kDevice), std::string::npos) << line;
  }
  EXPECT_TRUE(Logged("游戏服务登录失败：0"));
}

// A silent sign-in that found no server tries again later.
TEST_F(GameServicesClientTest, ASilentSignInThatFoundNoServerTriesAgain) {
  auto sdk = NewSdk();
  for (int t = 0; t < 2000; t += 16) sdk->Tick(16);
  web.Answer(0);
  for (int t = 0; t < GameServicesSDK::RetryMs_; t += 16) sdk->Tick(16);
  ASSERT_EQ(web.Next(), "POST /gs/signin");
  web.Answer(200, SignedIn("tok"));
  EXPECT_TRUE(sdk->IsAuthenticated());
  for (int t = 0; t < 3 * GameServicesSDK::RetryMs_; t += 16) sdk->Tick(16);
  EXPECT_EQ(web.Next(), "nothing");
}

}  // namespace

namespace {

// The manager makes the client of the server the settings name, and its tick drives it.
class UserSdkMgrTest : public EngineTest {};

TEST_F(UserSdkMgrTest, AGameServicesAddressMakesTheServersClient) {
  WriteAsset("settings.json", R"({"data_marker":"pelmora","game_services_url":"http://gs.test"})");
  StartEngine();
  HeldWeb web;
  engine::WebClient::Install(&web);
  UserSdkMgr mgr;
  mgr.InitMgr();
  ASSERT_NE(dynamic_cast<GameServicesSDK*>(UserSdkMgr::Sdk()), nullptr);
  // Two seconds on, it signs in with the bridge's device id; this run has no bridge.
  for (int t = 0; t < 2000 - 16; t += 16) mgr.OnUpdate(16);
  EXPECT_FALSE(Logged("游戏服务登录失败"));
  mgr.OnUpdate(16);
  EXPECT_TRUE(Logged("游戏服务登录失败：设备号不可用"));
  EXPECT_TRUE(web.asked.empty());
  engine::WebClient::Install(nullptr);
}

}  // namespace
