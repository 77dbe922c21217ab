// The game's game services end to end: whole games under the driver on the live web against a
// real pelmora-server started on a free port in a folder of the test's own, seeded with other
// players through its API.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/driver/driver_session.h"
#include "driver_fixture.h"
#include "platform/curl_web.h"
#include "test_support.h"
#include "tests/web_test_server.h"

namespace {

using namespace std::chrono_literals;

// A pelmora-server process of the test's own.
class ServerProcess {
 public:
  explicit ServerProcess(const std::filesystem::path& data) {
    port_ = UnusedLoopbackPort();
    const std::string listen = "127.0.0.1:" + std::to_string(port_);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::execl(PELMORA_SERVER, PELMORA_SERVER, "--listen", listen.c_str(), "--data", data.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~ServerProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  int port_ = 0;
  pid_t pid_ = -1;
};

struct Reply {
  int status = 0;
  Json body;
};

class GameServicesE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<ServerProcess>(dir.path() / "server");
    // Up once it answers: a top load without a token is refused.
    for (int i = 0;
         i < 100 && Call(engine::WebMethod::Get, "/gs/top?board=x&span=daily", "", "").status != 401; ++i)
      std::this_thread::sleep_for(50ms);
    ASSERT_EQ(Call(engine::WebMethod::Get, "/gs/top?board=x&span=daily", "", "").status, 401);
  }

  Reply Call(engine::WebMethod method, const std::string& path, const std::string& body,
             const std::string& token) {
    engine::WebRequest r{method, server->url() + path, engine::WebKind::Text, {}, body};
    if (!token.empty()) r.headers.push_back({"Authorization", "Bearer " + token});
    std::optional<engine::WebAnswer> got;
    web.Send(std::move(r), [&got](engine::WebAnswer& a) { got = a; });
    for (int i = 0; i < 5000 && !got; ++i) {
      web.Deliver();
      std::this_thread::sleep_for(1ms);
    }
    Reply reply;
    if (!got || !got->error.empty()) return reply;
    reply.status = got->status;
    reply.body = Json::parse(got->body, nullptr, false);
    return reply;
  }

  // `n` other players, each with today's score `first` + i on the game's board.
  void Seed(int n, int first) {
    for (int i = 0; i < n; ++i) {
      const Reply in = Call(engine::WebMethod::Post, "/gs/signin",
                            R"({"device":"seed-device-)" + std::to_string(i) + R"("})", "");
      ASSERT_EQ(in.status, 200) << in.body.dump();
      const Reply score = Call(engine::WebMethod::Post, "/gs/score",
                               R"({"board":"pelmora-levels","score":)" + std::to_string(first + i) + "}",
                               in.body["token"].get<std::string>());
      ASSERT_EQ(score.status, 200) << score.body.dump();
    }
  }

  // A game past its first start at level `level`, on a store and a device of its own, on the live
  // web against the server; on the menu once the splash has run.
  std::unique_ptr<DriverSession> Game(const std::string& name, int seed, int level,
                                      const std::vector<std::string>& prefs = {}) {
    std::vector<std::string> args = {"--store",  (dir.path() / (name + ".db")).string(),
                                     "--seed",   std::to_string(seed),
                                     "--web",    "live",
                                     "--server", server->url()};
    for (const std::string& p :
         {std::string("_ONCE_LOAD=int:1"), std::string("_SignDay=int:1"),
          std::string("_SignDate=int:20260101"), std::string("_DayIndex=int:0"),
          "_DADAD_LEVEL=int:" + std::to_string(level), "_DADAD_MAX_LEVEL=int:" + std::to_string(level)})
      args.insert(args.end(), {"--pref", p});
    for (const std::string& p : prefs) args.insert(args.end(), {"--pref", p});
    const std::vector<std::string> lessons = LessonsGiven();
    args.insert(args.end(), lessons.begin(), lessons.end());
    std::string error;
    auto options = ParseDriverOptions(args, error);
    EXPECT_TRUE(options) << error;
    auto game = std::make_unique<DriverSession>(std::move(*options));
    Do(*game, "frames 1");
    Do(*game, "wait 2.5");
    return game;
  }

  static Json Do(DriverSession& game, const std::string& line) {
    Json answer = game.Handle(line);
    EXPECT_TRUE(answer.value("ok", false)) << line << " -> " << answer.dump();
    return answer;
  }

  // Runs frames in real time until `done` holds (the live web answers in real time).
  template <class Done>
  static bool Until(DriverSession& game, Done done, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      game.Handle("frames 1");
      std::this_thread::sleep_for(3ms);
    }
    return done();
  }

  static bool SignedIn(DriverSession& game) { return game.Handle("phb 0")["signedIn"].get<bool>(); }

  // Tab `tab` once it holds what `ready` wants (the phb command makes it load again each time).
  template <class Ready>
  static Json Tab(DriverSession& game, int tab, Ready ready) {
    Json answer;
    Until(game, [&] {
      game.Handle("frames 2");
      std::this_thread::sleep_for(20ms);
      game.Handle("frames 2");
      answer = game.Handle("phb " + std::to_string(tab));
      return !answer["me"].is_null() && answer["entries"].size() == 30 &&
             !answer["entries"].back()["name"].get<std::string>().empty() && ready(answer);
    });
    return answer;
  }

  // Frames in real time until the requests on their way have come back.
  static void Settle(DriverSession& game) {
    for (int i = 0; i < 50; ++i) {
      game.Handle("frames 1");
      std::this_thread::sleep_for(10ms);
    }
  }

  // Plays the current level from the menu: its load reports its number.
  static void Play(DriverSession& game) {
    Do(game, "send DadadUnlimit");  // no life is asked for on the way home
    Do(game, "tap /_MenuWnd/_Lv/_Play");
    Do(game, "wait 1");
    ASSERT_EQ(game.Handle("level").value("lv", 0) > 0, true);
  }

  static void Home(DriverSession& game) {
    Do(game, "tap /DadadWnd/_Tool/_Pause");
    Do(game, "wait 0.5");
    Do(game, "tap /_PauseWnd/_Menu");
  }

  static size_t Count(const Json& requests, const std::string& part) {
    size_t n = 0;
    for (const Json& r : requests) n += r.get<std::string>().find(part) != std::string::npos;
    return n;
  }

  // The server's table `table`, one JSON object a line (its own --dump).
  std::string Dump(const std::string& table) {
    const std::string command = std::string(PELMORA_SERVER) + " --data " + (dir.path() / "server").string() +
                                " --dump " + table + " 2>/dev/null";
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
      char buf[4096];
      while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
      ::pclose(p);
    }
    return out;
  }

  TempDir dir;
  std::unique_ptr<ServerProcess> server;
  CurlWeb web;
};

// Signed in silently at the start; the level played reports its number; nothing of the
// leaderboard loads while it is played, and the first frame after it reloads all three tabs, which
// show a player outside the top 30 as an extra first row.
TEST_F(GameServicesE2eTest, ALevelsScoreReachesTheBoardAndAPlayerOutsideTheTopIsTheFirstRow) {
  ASSERT_NO_FATAL_FAILURE(Seed(32, 100));
  auto game = Game("a", 11, 7);
  ASSERT_TRUE(Until(*game, [&] { return SignedIn(*game); }));
  const Json who = Do(*game, "phb 0");
  EXPECT_EQ(who["name"].get<std::string>().rfind("Player", 0), 0u) << who.dump();
  EXPECT_FALSE(who["player"].get<std::string>().empty());

  Settle(*game);
  Do(*game, "played");
  ASSERT_NO_FATAL_FAILURE(Play(*game));
  for (int i = 0; i < 25; ++i) {  // two and a half minutes of the level, in real time for the answers
    Do(*game, "wait 6");
    std::this_thread::sleep_for(10ms);
  }
  Json played = Do(*game, "played");
  EXPECT_EQ(Count(played["requests"], "/gs/score"), 1u) << played["requests"].dump();
  EXPECT_EQ(Count(played["requests"], "/gs/top"), 0u) << played["requests"].dump();
  EXPECT_EQ(Count(played["requests"], "/gs/players"), 0u);
  for (const Json& r : played["requests"]) {
    EXPECT_EQ(r.get<std::string>().find("Bearer"), std::string::npos);
    EXPECT_EQ(r.get<std::string>().find("token"), std::string::npos);
  }

  Home(*game);
  Do(*game, "wait 5");
  played = Do(*game, "played");
  for (const char* span : {"span=daily", "span=weekly", "span=alltime"})
    EXPECT_EQ(Count(played["requests"], span), 1u) << span << " in " << played["requests"].dump();

  for (int tab = 0; tab < 3; ++tab) {
    SCOPED_TRACE(tab);
    const Json t = Tab(*game, tab, [](const Json&) { return true; });
    EXPECT_EQ(t["span"], tab + 1);
    ASSERT_FALSE(t["me"].is_null()) << t.dump();
    EXPECT_EQ(t["me"]["player"], who["player"]);
    EXPECT_EQ(t["me"]["score"], 7);
    EXPECT_EQ(t["me"]["rank"], 33);
    EXPECT_EQ(t["me"]["name"], who["name"]);
    EXPECT_EQ(t["me"]["image"], "ui://Dadad/avatar_0");
    ASSERT_EQ(t["entries"].size(), 30u);
    EXPECT_EQ(t["entries"][0]["score"], 131);
    EXPECT_EQ(t["entries"][29]["score"], 102);
    EXPECT_EQ(t["entries"][29]["rank"], 30);
    ASSERT_EQ(t["rows"].size(), 31u);  // the player first, then every entry
    EXPECT_EQ(t["rows"][0], who["player"]);
    EXPECT_EQ(t["rows"][30], t["entries"][29]["player"]);
  }
}

// Two games on one server see each other on today's board; a player among the top is first and
// at their place, and the last entry keeps its row.
TEST_F(GameServicesE2eTest, TwoPlayersSeeEachOtherAndEveryEntryOfTheTopHasARow) {
  ASSERT_NO_FATAL_FAILURE(Seed(30, 100));
  auto a = Game("a", 21, 2000);
  auto b = Game("b", 22, 3000);
  ASSERT_TRUE(Until(*a, [&] { return SignedIn(*a); }));
  ASSERT_TRUE(Until(*b, [&] { return SignedIn(*b); }));
  const std::string idA = Do(*a, "phb 0")["player"], idB = Do(*b, "phb 0")["player"];
  ASSERT_NE(idA, idB);
  for (DriverSession* g : {a.get(), b.get()}) {
    ASSERT_NO_FATAL_FAILURE(Play(*g));
    Until(*g, [&] { return Count(g->Handle("played")["requests"], "/gs/score") > 0; });
    std::this_thread::sleep_for(100ms);  // the report's answer
    Do(*g, "frames 5");
    Home(*g);
    Do(*g, "wait 3");
  }
  auto bothOn = [&](const Json& t) {
    return t["entries"][0]["player"] == idB && t["entries"][1]["player"] == idA;
  };
  const Json ta = Tab(*a, 0, bothOn), tb = Tab(*b, 0, bothOn);
  for (const Json* t : {&ta, &tb}) {
    ASSERT_EQ((*t)["entries"].size(), 30u) << t->dump();
    EXPECT_EQ((*t)["entries"][0]["player"], idB);
    EXPECT_EQ((*t)["entries"][0]["score"], 3000);
    EXPECT_EQ((*t)["entries"][1]["player"], idA);
    EXPECT_EQ((*t)["entries"][1]["score"], 2000);
    EXPECT_FALSE((*t)["entries"][1]["name"].get<std::string>().empty());
    EXPECT_EQ((*t)["entries"][29]["rank"], 30);
    ASSERT_EQ((*t)["rows"].size(), 31u);
    EXPECT_EQ((*t)["rows"][30], (*t)["entries"][29]["player"]);  // the last entry has its row
  }
  EXPECT_EQ(ta["me"]["rank"], 2);
  EXPECT_EQ(ta["rows"][0], idA);
  EXPECT_EQ(tb["me"]["rank"], 1);
  EXPECT_EQ(tb["rows"][0], idB);
  EXPECT_EQ(tb["rows"][1], idB);
}

// An achievement level reached in the game reaches the server under its id from the settings.
TEST_F(GameServicesE2eTest, AnAchievementReachedInTheGameReachesTheServer) {
  // A minute short of the first level of the play-time achievement (30 minutes).
  auto game = Game("a", 31, 3, {R"(TaskDataMgr=str:{"target":[{"_TaskID":7,"_Progress":29}]})"});
  ASSERT_TRUE(Until(*game, [&] { return SignedIn(*game); }));
  EXPECT_EQ(Dump("achievements"), "");
  Do(*game, "wait 61");
  EXPECT_TRUE(Until(*game, [&] {
    return Dump("achievements").find("pelmora-ach-time") != std::string::npos;
  })) << Dump("achievements");
  const std::string stored = Dump("achievements");
  EXPECT_NE(stored.find(Do(*game, "phb 0")["player"].get<std::string>()), std::string::npos) << stored;
  EXPECT_NE(stored.find("\"steps\":1"), std::string::npos) << stored;
}

}  // namespace
