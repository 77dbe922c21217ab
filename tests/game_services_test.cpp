// The server's game services on both of their stores: the embedded SQLite one, and Redis sorted
// sets over PostgreSQL (a server of each of the tests' own). Sign-in and tokens, the input refused
// (storing nothing), best scores, the UTC+8 periods, ranks, pages and ties, the rate limit, what
// the log lines leave out, a store that goes down while serving, and the ranks rebuilt.
#include "server/game_services.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>

#include "server/pelmora_server.h"
#include "server/redis_pool.h"
#include "test_support.h"
#include "tests/test_postgres.h"
#include "tests/test_redis.h"

namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;

// Shared by the server's options and the expired-token case further down: that token has to be
// signed with the server's own secret, or its mac would be refused before its expiry counted.
constexpr const char* kSecret = "a test secret of the game services";

// The next Monday 00:00 on UTC+8 a week or more after now: Redis drops the sets of periods ended
// by its own clock, so the server's clock is set ahead of it, never behind.
int64_t WeekAhead() {
  const int64_t now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  // PeriodEnd is the first second of the next week, so the result lies more than seven days ahead.
  // For a now of 1798732799 the week is w20261228, which ends at 1798992000, and the result is
  // 1798992000 + 604800 = 1799596800.
  return PeriodEnd(PeriodsAt(now).weekly) + 7 * 86400;
}

// What a request came back with. Status 0 with a null body means no HTTP answer arrived at all, so
// a comparison with an expected status fails instead of crashing; the retry loops also start from
// this state.
struct Answer {
  int status = 0;
  Json body;
};

// Builds a whole server over real HTTP for each test, on the store the parameter names. The
// temporary directory, the database and the server are new each time, while the Redis and
// PostgreSQL processes are shared by the suite, so a test must not count on what an earlier one
// left in them.
class GameServicesTest : public ::testing::TestWithParam<std::string> {
 protected:
  // The shared processes are static and outlive the single tests; they are released here, when the
  // suite ends, and not by the destructor of a fixture.
  static void TearDownTestSuite() {
    redis.reset();
    postgres.reset();
  }
  // A skip or a failed ASSERT in here leaves the later members null. GoogleTest still calls
  // TearDown then, which is why TearDown checks redis and postgres before using them.
  void SetUp() override {
    if (GetParam() == "redis") {
      // Skipped only when a server is not installed; one that does not start is a failure.
      if (!TestRedis::installed())
        GTEST_SKIP() << "redis-server is not installed (scripts/install-deps.sh installs it)";
      // Made by the first test that needs it and kept for the later ones, so a run of only the
      // SQLite tests starts no Redis or PostgreSQL.
      if (!redis) redis = std::make_unique<TestRedis>();
      ASSERT_TRUE(redis->ok()) << redis->why();
      if (!postgres) postgres = std::make_unique<TestPostgres>();
      if (!postgres->installed()) GTEST_SKIP() << postgres->why();
      ASSERT_TRUE(postgres->ok()) << postgres->why();
      ASSERT_TRUE(redis->Start());
      ranks.redisUrl = redis->url();
      ranks.postgresUrl = postgres->NewDatabase();
      ranks.redisConnections = 8;
      ranks.postgresConnections = 4;
      ranks.postgresWriters = 2;
      // The Redis process still holds the keys of the test before, and the tests reuse device ids
      // and boards, so it is emptied before the store opens on it. PostgreSQL needs no such step,
      // as each test gets a database of its own.
      RedisPool(ranks.redisUrl, 1, 1000).Run({{"FLUSHALL"}});
      games = OpenRankStore(ranks);
    } else {
      games = OpenSqliteGameStore((dir.path() / "server.db").string());
    }
    // With the embedded store this is the same server.db that games has open, so both stores work
    // on one file. With Redis and PostgreSQL the file holds only what this store writes.
    telemetry = OpenSqliteServerStore((dir.path() / "server.db").string());
    GameServiceOptions o;
    o.secret = kSecret;
    o.words = NameWords({"fuck", "shit"});
    // Called on the server's threads while a test moves the time, hence the atomic. Periods and
    // token expiry follow this clock, so a test crosses midnight by an assignment and not by
    // waiting.
    o.clock = [this] { return now.load(); };
    // At 0.01 a second one request is regained in 100 s, so a test that ends sooner meets a fixed
    // allowance of 30. The test of a thousand reports counts on exactly that number.
    o.ratePerSecond = 0.01;
    o.rateBurst = 30;
    o.log = [this](const std::string& line) {
      std::lock_guard lock(logMutex);
      log += line + "\n";
    };
    services = std::make_unique<GameServices>(o, *games);
    ServerOptions so;
    // Port 0 lets the system pick a free port, so test processes can run side by side. The real
    // number is known only after Start, which is why the client is made after it.
    so.port = 0;
    so.files = std::filesystem::path(PELMORA_ASSETS_DIR) / "server";
    server = std::make_unique<PelmoraServer>(so, *telemetry, services.get());
    ASSERT_TRUE(server->Start());
    client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
    // Longer than the 4 s the hung-PostgreSQL test allows, so an answer that is slightly too slow
    // still arrives and is reported with its time, not as a status of 0.
    client->set_read_timeout(5, 0);
  }
  // Puts the shared processes back for the next test, even when this one ended early at a failed
  // ASSERT with Redis stopped or PostgreSQL paused. The HTTP server goes first, so that it serves
  // nothing while they change.
  void TearDown() override {
    server.reset();
    if (redis && !redis->running()) redis->Start();
    if (postgres && postgres->ok()) {
      postgres->Pause(false);
      postgres->Start();  // a no-op when it runs
    }
  }

  // An empty token sends no Authorization header, as sign-in needs. A body that is not JSON
  // becomes a discarded value, since parsing runs with exceptions off.
  Answer Post(const std::string& path, const std::string& body, const std::string& token = "") {
    httplib::Headers h;
    if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
    auto r = client->Post(path, h, body, "application/json");
    if (!r) return Answer{};
    return Answer{r->status, Json::parse(r->body, nullptr, false)};
  }
  // Unlike Post, this sends the header even for an empty token, so the "no token" case covers both
  // forms: a report without the header, and a read with a bare "Bearer ".
  Answer Get(const std::string& path, const std::string& token) {
    auto r = client->Get(path, httplib::Headers{{"Authorization", "Bearer " + token}});
    if (!r) return Answer{};
    return Answer{r->status, Json::parse(r->body, nullptr, false)};
  }
  // Signs a device in; its token.
  std::string SignIn(const std::string& device, std::string* player = nullptr) {
    // Checked with EXPECT because ASSERT cannot be used in a function that returns a value. The
    // test therefore goes on after a refused sign-in, usually with an empty token that makes its
    // later requests fail too.
    const Answer a = Post("/gs/signin", Json{{"device", device}}.dump());
    EXPECT_EQ(a.status, 200) << a.body.dump();
    if (player) *player = a.body.value("player", "");
    return a.body.value("token", "");
  }
  Answer Report(const std::string& token, int64_t score, const std::string& board = "level") {
    return Post("/gs/score", Json{{"board", board}, {"score", score}}.dump(), token);
  }
  // The text in more is appended to the query as it stands, so it must begin with "&", as in
  // "&rows=7".
  Answer Top(const std::string& token, const std::string& span, const std::string& more = "",
             const std::string& board = "level") {
    return Get("/gs/top?board=" + board + "&span=" + span + more, token);
  }
  // A board's players in rank order, as "player:score".
  std::vector<std::string> Order(const Json& scores) {
    std::vector<std::string> out;
    for (const Json& s : scores)
      out.push_back(s["player"].get<std::string>() + ":" + std::to_string(s["score"].get<int64_t>()));
    return out;
  }

  // A test may stop or pause these two, but must not reset them: the following tests use the same
  // processes, and TearDown only restarts them.
  static inline std::unique_ptr<TestRedis> redis;
  static inline std::unique_ptr<TestPostgres> postgres;
  TempDir dir;
  RankStoreOptions ranks;
  // Noon leaves twelve hours on either side, so a test that adds a few seconds stays in one day.
  // Being a Monday, adding a whole day stays in the same week.
  std::atomic<int64_t> now{WeekAhead() + 12 * 3600};  // a Monday noon on UTC+8
  std::mutex logMutex;
  std::string log;
  // The order of these members matters. The services refer to *games, and the server to *telemetry
  // and the services; members are destroyed from last to first, so each user goes before what it
  // uses. The clock and log callbacks capture this, so now, logMutex and log stand above them all.
  std::unique_ptr<GameStore> games;
  std::unique_ptr<ServerStore> telemetry;
  std::unique_ptr<GameServices> services;
  std::unique_ptr<PelmoraServer> server;
  std::unique_ptr<httplib::Client> client;
};

TEST_P(GameServicesTest, ANewDeviceGetsANewPlayerAndAReturningOneItsOwn) {
  const Answer first = Post("/gs/signin", R"({"device":"device-0001"})");
  ASSERT_EQ(first.status, 200) << first.body.dump();
  const std::string player = first.body["player"];
  EXPECT_TRUE(first.body["name"].get<std::string>().starts_with("Player"));
  EXPECT_EQ(first.body["name"].get<std::string>().size(), 10u);
  EXPECT_EQ(first.body["avatar"], 0);
  EXPECT_EQ(first.body["expires"], now.load() + 24 * 3600);

  const Answer again = Post("/gs/signin", R"({"device":"device-0001"})");
  EXPECT_EQ(again.body["player"], player);
  EXPECT_EQ(again.body["name"], first.body["name"]);
  // The clock has not moved, so the player and the expiry are equal in both tokens. They can
  // differ only by something made anew at each sign-in, which is what lets one session be signed
  // out without the other.
  EXPECT_NE(again.body["token"], first.body["token"]) << "each sign-in is a session of its own";

  // The blanks around the name are cut off while the one inside stays. Avatar 11 is accepted here
  // and 12 is refused in the bad-input test, which pins the upper end of the range.
  const Answer other = Post("/gs/signin", R"({"device":"device-0002","name":" Mei 美 ","avatar":11})");
  ASSERT_EQ(other.status, 200) << other.body.dump();
  EXPECT_NE(other.body["player"], player);
  EXPECT_EQ(other.body["name"], "Mei 美");
  EXPECT_EQ(other.body["avatar"], 11);

  const std::string token = first.body["token"];
  const Answer profile = Post("/gs/profile", R"({"name":"Ann","avatar":4})", token);
  EXPECT_EQ(profile.status, 200);
  // The last id belongs to no player. It is left out of the answer and does not make the request
  // fail, so a caller has to match the rows by id and not by position.
  const Answer players =
      Get("/gs/players?ids=" + player + "," + other.body["player"].get<std::string>() + ",p0000000000000000",
          token);
  ASSERT_EQ(players.status, 200);
  EXPECT_EQ(players.body["players"],
            Json::parse(R"([{"player":")" + player + R"(","name":"Ann","avatar":4},{"player":")" +
                        other.body["player"].get<std::string>() + R"(","name":"Mei 美","avatar":11}])"));
  EXPECT_EQ(Post("/gs/signin", R"({"device":"device-0001"})").body["name"], "Ann");
}

TEST_P(GameServicesTest, AMissingForgedExpiredOrSignedOutTokenIs401) {
  std::string player;
  const std::string token = SignIn("device-0001", &player);
  std::string flipped = token;
  // Picks a letter that differs from the present one whichever it is, so the changed token can
  // never equal the real one by chance. The player id below is changed in the same way.
  flipped.back() = flipped.back() == 'A' ? 'B' : 'A';
  std::string otherPlayer = token;
  otherPlayer[1] = otherPlayer[1] == '0' ? '1' : '0';  // the player id changed, the mac kept
  const TokenSigner foreign("another secret of some other server");
  const struct {
    const char* what;
    std::string token;
  } cases[] = {
      {"no token", ""},
      {"not a token", "garbage"},
      {"a changed mac", flipped},
      {"a changed player", otherPlayer},
      {"another secret", foreign.Sign(TokenClaims{player, "abcd", now.load() + 3600})},
      {"expired", TokenSigner(kSecret).Sign(TokenClaims{player, "abcd", now.load() - 1})},
  };
  // Each token is tried on a write and on a read, so a route that skipped the check on either side
  // would show up.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Report(c.token, 7).status, 401);
    EXPECT_EQ(Top(c.token, "daily").status, 401);
  }
  EXPECT_EQ(Report(token, 7).status, 200);
  // The token was issued for now + 24 h, so the clock now stands exactly on its expiry. The 401
  // below sets the boundary: a token is already refused in the second it expires, not one second
  // later.
  now += 24 * 3600;  // the token's day is over
  EXPECT_EQ(Report(token, 8).status, 401);
  const std::string fresh = SignIn("device-0001");
  EXPECT_EQ(Post("/gs/signout", "", fresh).status, 200);
  EXPECT_EQ(Report(fresh, 9).status, 401) << "a signed-out token";
  EXPECT_EQ(Get("/gs/achievements", fresh).status, 401);
  const std::string next = SignIn("device-0001");
  const Answer top = Top(next, "alltime");
  ASSERT_EQ(top.status, 200);
  // The refused reports of 8 and 9 were higher than 7, so either of them would have become the
  // all-time best had it been stored.
  EXPECT_EQ(top.body["me"]["score"], 7) << "nothing of the refused reports is stored";
}

TEST_P(GameServicesTest, APlayerReportsOnlyTheirOwnScores) {
  std::string mine, theirs;
  const std::string token = SignIn("device-0001", &mine);
  SignIn("device-0002", &theirs);
  // The player in the body is optional and may only repeat the token's own. The order read at the
  // end shows a single row, so the refused report went neither to the named player nor to the
  // sender.
  EXPECT_EQ(
      Post("/gs/score", Json{{"board", "level"}, {"score", 9}, {"player", theirs}}.dump(), token).status,
      403);
  EXPECT_EQ(Post("/gs/score", Json{{"board", "level"}, {"score", 9}, {"player", mine}}.dump(), token).status,
            200);
  const Answer top = Top(token, "daily");
  EXPECT_EQ(Order(top.body["scores"]), std::vector<std::string>{mine + ":9"});
}

TEST_P(GameServicesTest, BadInputIsRefusedAndNothingOfItIsStored) {
  std::string player;
  const std::string token = SignIn("device-0001", &player);
  ASSERT_EQ(Post("/gs/profile", R"({"name":"Ann","avatar":1})", token).status, 200);
  // One "p1" and 31 more make 32 ids. They are all the same, so the limit has to count the entries
  // of the list and not the distinct players.
  const std::string ids32 = [] {
    std::string s = "p1";
    for (int i = 0; i < 31; ++i) s += ",p1";
    return s;
  }();
  struct Case {
    const char* what;
    const char* path;  // a POST with `body`, or a GET when body is null
    std::string body;
    int status;
  };
  // A row spoils one thing and keeps the rest valid, so its status can be put down to that one
  // thing. The name of 10240 characters answers 413, for the size of the body, where one of 21
  // characters answers 400.
  const Case cases[] = {
      {"a negative score", "/gs/score", R"({"board":"level","score":-5})", 400},
      {"a zero score", "/gs/score", R"({"board":"level","score":0})", 400},
      {"a score over the most", "/gs/score", R"({"board":"level","score":5001})", 400},
      {"a huge score", "/gs/score", R"({"board":"level","score":99999999999999999999})", 400},
      {"a score of 1e30", "/gs/score", R"({"board":"level","score":1e30})", 400},
      {"a fractional score", "/gs/score", R"({"board":"level","score":2.5})", 400},
      {"a score as a string", "/gs/score", R"({"board":"level","score":"12"})", 400},
      {"a score of null", "/gs/score", R"({"board":"level","score":null})", 400},
      {"a score of true", "/gs/score", R"({"board":"level","score":true})", 400},
      {"no score", "/gs/score", R"({"board":"level"})", 400},
      {"a board with a space", "/gs/score", R"({"board":"le vel","score":3})", 400},
      {"a board with a brace", "/gs/score", R"({"board":"a}b","score":3})", 400},
      {"a board of 65", "/gs/score", Json{{"board", std::string(65, 'b')}, {"score", 3}}.dump(), 400},
      {"no board", "/gs/score", R"({"score":3})", 400},
      {"a player of another type", "/gs/score", R"({"board":"level","score":3,"player":7})", 400},
      {"JSON cut short", "/gs/score", R"({"board":"level","sco)", 400},
      {"an array", "/gs/score", R"([1,2])", 400},
      {"an empty body", "/gs/score", "", 400},
      {"a control character", "/gs/profile", "{\"name\":\"An\\u0007n\",\"avatar\":2}", 400},
      {"a newline", "/gs/profile", "{\"name\":\"An\\nn\",\"avatar\":2}", 400},
      {"a C1 control", "/gs/profile", "{\"name\":\"An\\u0085n\",\"avatar\":2}", 400},
      {"a right-to-left override", "/gs/profile", "{\"name\":\"\\u202Enna\",\"avatar\":2}", 400},
      {"a right-to-left mark", "/gs/profile", "{\"name\":\"A\\u200Fnn\",\"avatar\":2}", 400},
      {"an Arabic letter mark", "/gs/profile", "{\"name\":\"A\\u061Cnn\",\"avatar\":2}", 400},
      {"a first-strong isolate", "/gs/profile", "{\"name\":\"A\\u2068nn\",\"avatar\":2}", 400},
      {"21 characters", "/gs/profile", Json{{"name", std::string(21, 'a')}, {"avatar", 2}}.dump(), 400},
      {"only blanks", "/gs/profile", R"({"name":"   ","avatar":2})", 400},
      {"an empty name", "/gs/profile", R"({"name":"","avatar":2})", 400},
      {"a blocked word", "/gs/profile", R"({"name":"xShitx","avatar":2})", 400},
      {"a blocked word spaced out", "/gs/profile", R"({"name":"F u-c.k","avatar":2})", 400},
      {"10 kB of text", "/gs/profile", Json{{"name", std::string(10240, 'a')}, {"avatar", 2}}.dump(), 413},
      {"an avatar of 12", "/gs/profile", R"({"name":"Bob","avatar":12})", 400},
      {"an avatar of -1", "/gs/profile", R"({"name":"Bob","avatar":-1})", 400},
      {"an avatar as a string", "/gs/profile", R"({"name":"Bob","avatar":"3"})", 400},
      {"a name without an avatar", "/gs/profile", R"({"name":"Bob"})", 400},
      {"a percent over 100", "/gs/achievement", R"({"id":"a1","percent":101})", 400},
      {"negative steps", "/gs/achievement", R"({"id":"a1","steps":-1})", 400},
      {"fractional steps", "/gs/achievement", R"({"id":"a1","steps":1.5})", 400},
      {"both percent and steps", "/gs/achievement", R"({"id":"a1","percent":5,"steps":5})", 400},
      {"neither", "/gs/achievement", R"({"id":"a1"})", 400},
      {"an achievement id with a slash", "/gs/achievement", R"({"id":"a/1","steps":5})", 400},
      {"rows of 0", "/gs/top?board=level&span=daily&rows=0", "", 400},
      {"rows of 31", "/gs/top?board=level&span=daily&rows=31", "", 400},
      {"a span of month", "/gs/top?board=level&span=monthly", "", 400},
      {"a page of another span", "/gs/top?board=level&span=daily&page=a.30", "", 400},
      {"a page of no date", "/gs/top?board=level&span=daily&page=d20271341.30", "", 400},
      {"a page of no offset", "/gs/top?board=level&span=alltime&page=a.x", "", 400},
      {"no board to read", "/gs/top?span=daily", "", 400},
      {"32 ids", nullptr, "/gs/players?ids=" + ids32, 400},
      {"an id with a quote", nullptr, "/gs/players?ids=p1%27", 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A row is sent as a GET in two cases: its path is null and body holds the URL, or its path
    // starts with /gs/top and body is unused. Any other row is a POST of body.
    const bool get = !c.path || std::string(c.path).starts_with("/gs/top");
    const Answer a = get ? Get(c.path ? c.path : c.body, token) : Post(c.path, c.body, token);
    EXPECT_EQ(a.status, c.status) << a.body.dump();
    EXPECT_TRUE(a.body.contains("error")) << a.body.dump();
  }
  const struct {
    const char* what;
    std::string body;
  } signins[] = {
      {"a short device id", R"({"device":"short"})"},
      {"a device id with a quote", R"({"device":"device-'0001"})"},
      {"a device id of 65", Json{{"device", std::string(65, 'd')}}.dump()},
      {"a bad name at sign-in", R"({"device":"device-0009","name":"\u202Ex","avatar":0})"},
  };
  for (const auto& c : signins) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Post("/gs/signin", c.body).status, 400);
  }
  EXPECT_TRUE(Top(token, "alltime").body["scores"].empty());
  EXPECT_TRUE(Get("/gs/achievements", token).body["achievements"].empty());
  EXPECT_EQ(Get("/gs/players?ids=" + player, token).body["players"][0]["name"], "Ann");
  std::string dump;
  // Dump hands each device hash to the callback and adds one line per player to the string. The
  // callback answers "-" because only the lines are counted: device-0001 makes one, and
  // device-0009, whose id was valid but whose name was not, must not make a second.
  games->Dump(
      "players", [](std::string_view) { return "-"; }, dump);
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 1) << "the refused sign-in made no player: " << dump;
}

TEST_P(GameServicesTest, EachPeriodKeepsThePlayersBestAcrossTheUtc8DayAndWeek) {
  // Two Mondays on, so that the step back to Saturday below still leaves the clock well ahead of
  // the one Redis uses to drop ended periods.
  const int64_t monday = WeekAhead() + 7 * 86400;
  now = monday - 86400 - 1;  // Saturday 23:59:59 on UTC+8, 15:59:59 UTC
  // A token of the moment (the clock runs past a token's day here).
  auto token = [this] { return SignIn("device-0001"); };
  auto best = [](const Answer& a) {
    return std::vector<int64_t>{a.body["best"]["daily"], a.body["best"]["weekly"], a.body["best"]["alltime"]};
  };
  // The reports run 40, 30, 20, 25, 10. On Sunday the day starts over at 20 while the week keeps
  // 40; on Monday the day and the week both start over at 10, and only the all-time best still
  // says 40.
  EXPECT_EQ(best(Report(token(), 40)), (std::vector<int64_t>{40, 40, 40}));
  EXPECT_EQ(best(Report(token(), 30)), (std::vector<int64_t>{40, 40, 40})) << "a lower score keeps the best";
  now = monday - 86400;  // Sunday 00:00 on UTC+8: a new day, the same week
  EXPECT_EQ(best(Report(token(), 20)), (std::vector<int64_t>{20, 40, 40}));
  now = monday - 1;  // Sunday 23:59:59
  EXPECT_EQ(best(Report(token(), 25)), (std::vector<int64_t>{25, 40, 40}));
  now = monday;  // Monday 00:00 on UTC+8 (Sunday 16:00 UTC): a new day and week
  EXPECT_EQ(best(Report(token(), 10)), (std::vector<int64_t>{10, 10, 40}));
  EXPECT_EQ(Top(token(), "daily").body["me"]["score"], 10);
  EXPECT_EQ(Top(token(), "weekly").body["me"]["score"], 10);
  EXPECT_EQ(Top(token(), "alltime").body["me"]["score"], 40);
  now = monday + 86400;
  EXPECT_TRUE(Top(token(), "daily").body["me"].is_null()) << "no report yet today";
  EXPECT_EQ(Top(token(), "weekly").body["me"]["score"], 10);
}

TEST_P(GameServicesTest, TheTopThirtyCarryThePlayersOwnRankInsideOrOutside) {
  std::vector<std::string> tokens, players;
  for (int i = 0; i < 40; ++i) {
    std::string p;
    tokens.push_back(SignIn("device-" + std::to_string(1000 + i), &p));
    players.push_back(p);
    // Player i scores 100 + i, so their rank is 40 - i: player 39 is first with 139, and player 4
    // is 36th with 104, outside the 30 rows but still told their own rank.
    ASSERT_EQ(Report(tokens.back(), 100 + i).status, 200);  // the last signed in is first
  }
  const Answer top = Top(tokens[39], "daily");
  ASSERT_EQ(top.status, 200) << top.body.dump();
  EXPECT_EQ(top.body["valid"], true);
  ASSERT_EQ(top.body["scores"].size(), 30u);
  for (int r = 0; r < 30; ++r) {
    EXPECT_EQ(top.body["scores"][r]["rank"], r + 1);
    EXPECT_EQ(top.body["scores"][r]["player"], players[39 - r]);
    EXPECT_EQ(top.body["scores"][r]["score"], 139 - r);
  }
  EXPECT_EQ(top.body["me"], (Json{{"player", players[39]}, {"rank", 1}, {"score", 139}}));
  const Answer low = Top(tokens[4], "weekly");
  EXPECT_EQ(low.body["me"], (Json{{"player", players[4]}, {"rank", 36}, {"score", 104}}));
  EXPECT_EQ(low.body["scores"].size(), 30u);

  // The rows after the top 30 come in pages; the last page has no next.
  ASSERT_NE(top.body["next"], "");
  // The page mark was handed to player 39 and is used here by player 0: it names a span and an
  // offset, not a reader. Ranks go on from the page before, so the ten rows left are 31 to 40.
  const Answer rest = Top(tokens[0], "daily", "&page=" + top.body["next"].get<std::string>());
  ASSERT_EQ(rest.status, 200) << rest.body.dump();
  ASSERT_EQ(rest.body["scores"].size(), 10u);
  EXPECT_EQ(rest.body["scores"][0]["rank"], 31);
  EXPECT_EQ(rest.body["scores"][9]["player"], players[0]);
  EXPECT_EQ(rest.body["next"], "");
  std::vector<std::string> paged;
  std::string page;
  do {
    // Seven rows at a time make five full pages and one of five. The bound of 100 rows in the
    // loop's condition ends it should next never become empty.
    const Answer a = Top(tokens[0], "alltime", "&rows=7" + (page.empty() ? "" : "&page=" + page));
    ASSERT_EQ(a.status, 200);
    for (const std::string& s : Order(a.body["scores"])) paged.push_back(s);
    page = a.body["next"];
  } while (!page.empty() && paged.size() < 100);
  ASSERT_EQ(paged.size(), 40u);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(paged[i], players[39 - i] + ":" + std::to_string(139 - i));
  EXPECT_TRUE(Top(tokens[0], "daily", "", "other").body["scores"].empty()) << "boards are apart";
}

TEST_P(GameServicesTest, EqualScoresRankWhoReachedThemFirst) {
  std::vector<std::string> tokens(4), players(4);
  for (int i = 0; i < 4; ++i) tokens[i] = SignIn("device-000" + std::to_string(i), &players[i]);
  // Reached in the order 2, 0, 3, then 1 higher; 2 reports the same score again later.
  for (int i : {2, 0, 3}) {
    ASSERT_EQ(Report(tokens[i], 50).status, 200);
    // Ranks tell times apart by the second, so two equal scores within one second would have no
    // first; the step keeps the expected order certain.
    now += 1;
  }
  ASSERT_EQ(Report(tokens[1], 60).status, 200);
  now += 5;
  // Player 2 repeats 50 eight seconds after first reaching it. Were the time of the best renewed,
  // player 2 would fall behind players 0 and 3. The 49 of player 0 must likewise change neither
  // their score nor its time.
  ASSERT_EQ(Report(tokens[2], 50).status, 200);
  ASSERT_EQ(Report(tokens[0], 49).status, 200);
  const std::vector<std::string> expected{players[1] + ":60", players[2] + ":50", players[0] + ":50",
                                          players[3] + ":50"};
  for (const char* span : {"daily", "weekly", "alltime"}) {
    const Answer a = Top(tokens[3], span);
    EXPECT_EQ(Order(a.body["scores"]), expected) << span;
    EXPECT_EQ(a.body["me"]["rank"], 4) << span;
  }
}

TEST_P(GameServicesTest, AchievementsKeepTheHighestValueReported) {
  const std::string token = SignIn("device-0001");
  // In each pair the lower value comes second, so a store that kept the latest would end with 25.5
  // and 3. The measure never reported for an id reads as 0.
  for (const char* body : {R"({"id":"first_win","percent":40})", R"({"id":"first_win","percent":25.5})",
                           R"({"id":"stars","steps":7})", R"({"id":"stars","steps":3})"})
    EXPECT_EQ(Post("/gs/achievement", body, token).status, 200) << body;
  const Answer a = Get("/gs/achievements", token);
  EXPECT_EQ(a.body["achievements"], Json::parse(R"([{"id":"first_win","percent":40.0,"steps":0},
                                                     {"id":"stars","percent":0.0,"steps":7}])"));
  EXPECT_TRUE(Get("/gs/achievements", SignIn("device-0002")).body["achievements"].empty());
}

TEST_P(GameServicesTest, AThousandReportsOfOnePlayerAreRefusedPastTheLimit) {
  const std::string token = SignIn("device-0001");
  int ok = 0, refused = 0;
  for (int i = 1; i <= 1000; ++i) {
    // The scores rise with i, so the accepted reports are 1 to 30 and the best equals their count.
    // A refused report that was stored all the same would push the best above 30.
    const int status = Report(token, i).status;
    ok += status == 200;
    refused += status == 429;
  }
  EXPECT_EQ(ok, 30);  // the burst; the sign-in counted against the device, not the player
  // Leaves no room for a third status: an answer other than 200 or 429 would make the sum fall
  // short of 1000.
  EXPECT_EQ(ok + refused, 1000);
  const std::string other = SignIn("device-0002");
  EXPECT_EQ(Report(other, 1).status, 200) << "another player is not held up";
  EXPECT_EQ(Top(other, "daily").body["scores"][0]["score"], ok) << "the refused reports stored nothing";
}

TEST_P(GameServicesTest, LogLinesAndDumpsNameNoTokenAndNoDeviceId) {
  std::string player;
  const std::string token = SignIn("secret-device-77", &player);
  Report(token, 3);
  Top(token, "daily");
  Post("/gs/signin", R"({"device":"secret-device-78","name":"\u202E","avatar":0})");
  std::string dump;
  games->Dump(
      "players", [this](std::string_view hash) { return services->signer().Tag(hash); }, dump);
  // Held to the end of the test, so no request may follow: its log line would wait for this lock
  // on a server thread, and the client would wait for that thread.
  std::lock_guard lock(logMutex);
  EXPECT_NE(log.find("POST /gs/score 200"), std::string::npos) << log;
  EXPECT_NE(log.find("POST /gs/signin 400"), std::string::npos) << log;
  // The whole token, its last part alone (the mac), the text both device ids begin with, and the
  // plain hash of the device id, which the store holds and the callback turns into a tag.
  for (const std::string& secret : {token, token.substr(token.rfind('.') + 1), std::string("secret-device-7"),
                                    Sha256Hex("secret-device-77")}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in " << log;
    EXPECT_EQ(dump.find(secret), std::string::npos) << secret << " in " << dump;
  }
  // Shows that the player is in the dump under the tag, so the checks above did not pass on an
  // empty text.
  EXPECT_NE(dump.find(services->signer().Tag(Sha256Hex("secret-device-77"))), std::string::npos) << dump;
}

// The load generator's game-services mode against the server: every player signs in and reports,
// and every report and read of the bounded run is answered 200.
TEST_P(GameServicesTest, TheLoadGeneratorsGameServiceRequestsAreAllAnswered) {
  // Forty players share 400 requests, about ten each against a burst of 30, so the rate limit
  // should stay out of the way. More than 30 players also fill the top page checked at the end.
  const std::string run = std::string(PELMORA_LOADTEST) +
                          " --target 127.0.0.1:" + std::to_string(server->port()) +
                          " --mode gs --players 40 --clients 8 --requests 400 --seconds 20 >" +
                          (dir.path() / "load.json").string();
  ASSERT_EQ(std::system(run.c_str()), 0);
  std::ifstream in(dir.path() / "load.json");
  const Json result = Json::parse(in, nullptr, false);
  EXPECT_EQ(result["requests"], 400);
  EXPECT_EQ(result["failures"], 0);
  EXPECT_GT(result["top_reads"].get<int>(), 0);
  EXPECT_GT(result["top_server_p50_ms"].get<double>(), 0.0);
  const std::string token = SignIn("device-0001");
  EXPECT_EQ(Top(token, "alltime").body["scores"].size(), 30u);
}

// Redis stopped while the server serves: what needs it is refused at once, and served again once
// Redis is back; a report is never acknowledged unless PostgreSQL has it.
TEST_P(GameServicesTest, RedisDownIsRefusedAtOnceAndServedAgainWhenBack) {
  if (GetParam() != "redis") GTEST_SKIP() << "the embedded store has no Redis";
  const std::string token = SignIn("device-0001");
  ASSERT_EQ(Report(token, 5).status, 200);
  ASSERT_TRUE(redis->Stop());
  for (int i = 0; i < 5; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    // Even turns report 10, 12 and 14, and odd turns read the top, so both kinds of request are
    // tried while Redis is down.
    const Answer r = i % 2 ? Top(token, "daily") : Report(token, 10 + i);
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_EQ(r.status, 503) << r.body.dump();
    EXPECT_LT(took, 100ms) << "answered " << std::chrono::duration<double, std::milli>(took).count() << " ms";
  }
  ASSERT_TRUE(redis->Start());  // empty: Redis kept nothing on disk
  Answer back;
  for (int i = 0; i < 100 && back.status != 200; ++i) {
    std::this_thread::sleep_for(20ms);
    // Deliberately 7: above the stored 5, but below the refused 10, 12 and 14. If one of those had
    // reached PostgreSQL, the rebuild would bring it back and the last check would not read 7.
    back = Report(token, 7);
  }
  EXPECT_EQ(back.status, 200) << "the server reconnects by itself";
  // Three sets, for the day, the week and all time of the one board used.
  EXPECT_EQ(RebuildRanks(ranks, now.load()), 3u);
  const Answer top = Top(token, "alltime");
  EXPECT_EQ(top.body["me"]["score"], 7) << "the rebuilt sets hold every acknowledged report";
}

TEST_P(GameServicesTest, PostgresDownRefusesReportsAndTheyAreNotLost) {
  if (GetParam() != "redis") GTEST_SKIP() << "the embedded store is in the server's own file";
  const std::string token = SignIn("device-0001");
  ASSERT_EQ(Report(token, 5).status, 200);
  ASSERT_TRUE(postgres->Stop());
  for (int i = 0; i < 3; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    const Answer r = Report(token, 50 + i);
    EXPECT_EQ(r.status, 503) << r.body.dump();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 100ms);
  }
  EXPECT_EQ(Post("/gs/profile", R"({"name":"Ann","avatar":1})", token).status, 503);
  // Reading the top still works without PostgreSQL, because the ranks come from Redis. The 5 shows
  // that a report is not ranked before PostgreSQL has taken it.
  EXPECT_EQ(Top(token, "daily").body["me"]["score"], 5) << "the refused reports are not ranked either";
  ASSERT_TRUE(postgres->Start());
  Answer back;
  for (int i = 0; i < 100 && back.status != 200; ++i) {
    std::this_thread::sleep_for(20ms);
    back = Report(token, 6);
  }
  EXPECT_EQ(back.status, 200);
  std::string scores;
  games->Dump(
      "scores", [](std::string_view) { return "-"; }, scores);
  // Two reports were acknowledged, 5 and 6, and they make the two lines; a refused report that had
  // been stored would add another.
  EXPECT_EQ(std::count(scores.begin(), scores.end(), '\n'), 2) << scores;
}

// PostgreSQL hung (its processes stopped, its port still taking connections): a report is refused
// within the statement's time limit instead of holding its request (and the thread) for ever, and
// is acknowledged again once the server runs.
TEST_P(GameServicesTest, PostgresHungRefusesReportsInBoundedTime) {
  if (GetParam() != "redis") GTEST_SKIP() << "the embedded store is in the server's own file";
  const std::string token = SignIn("device-0001");
  ASSERT_EQ(Report(token, 5).status, 200);
  ASSERT_TRUE(postgres->Pause(true));
  for (int i = 0; i < 3; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    const Answer r = Report(token, 50 + i);
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_EQ(r.status, 503) << r.body.dump();
    // The bound is far looser than the 100 ms of a stopped server: a stopped one refuses the
    // connection at once, while a hung one is only noticed when a time limit runs out.
    EXPECT_LT(took, 4s) << "answered " << std::chrono::duration<double, std::milli>(took).count() << " ms";
  }
  ASSERT_TRUE(postgres->Pause(false));
  Answer back;
  for (int i = 0; i < 200 && back.status != 200; ++i) {
    std::this_thread::sleep_for(20ms);
    back = Report(token, 6);
  }
  EXPECT_EQ(back.status, 200) << "the pool makes its connections anew";
  EXPECT_EQ(Top(token, "alltime").body["me"]["score"], 6);
}

// The sets rebuilt from PostgreSQL are the sets the reports made, member for member and score for
// score (the time of each best included).
TEST_P(GameServicesTest, RebuildingTheRanksReproducesTheSortedSets) {
  if (GetParam() != "redis") GTEST_SKIP() << "the embedded store has no sorted sets";
  std::vector<std::string> tokens;
  for (int i = 0; i < 12; ++i) tokens.push_back(SignIn("device-" + std::to_string(2000 + i)));
  // From Sunday 06:00 of the week before to Monday noon: yesterday, today, last week and this.
  const int64_t start = now.load() - 30 * 3600;
  for (int step = 0; step < 60; ++step) {
    now = start + step * 1800;
    // Twelve players take turns, so each reports five times. As 12 is divisible by 3, players 0,
    // 3, 6 and 9 always report to "other" and the rest to "level". The multiplier mixes the scores
    // (1, 38, 75, 22 and so on), so some reports raise a best and others do not.
    ASSERT_EQ(Report(tokens[step % 12], 1 + (step * 37) % 90, step % 3 ? "level" : "other").status, 200);
  }
  ASSERT_EQ(Post("/gs/signout", "", tokens[0]).status, 200);
  RedisPool pool(ranks.redisUrl, 1, 1000);
  // Reads every key under gs: into a map that can be compared with ==. A sorted set becomes a flat
  // list of member, score, member, score; for a key of another type only its presence is recorded.
  auto snapshot = [&pool] {
    std::map<std::string, std::vector<std::string>> sets;
    const auto keys = pool.Run({{"KEYS", "gs:*"}});
    for (const RedisReply& key : (*keys)[0].items) {
      const auto r = pool.Run({{"TYPE", key.text}});
      if ((*r)[0].text != "zset") {
        sets[key.text] = {"revoked"};
        continue;
      }
      const auto members = pool.Run({{"ZRANGE", key.text, "0", "-1", "WITHSCORES"}});
      for (const RedisReply& m : (*members)[0].items) sets[key.text].push_back(m.text);
    }
    return sets;
  };
  const auto before = snapshot();
  EXPECT_GE(before.size(), 7u);  // days, weeks and all time of two boards, and the revoked session
  pool.Run({{"FLUSHALL"}});
  // RebuildRanks counts the sorted sets alone, so the one key of the signed-out session is taken
  // off. The count also requires the sets of Sunday and of last week, not just those of the
  // current periods.
  EXPECT_EQ(RebuildRanks(ranks, now.load()), before.size() - 1);
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(Report(tokens[0], 3).status, 401) << "the sign-out is rebuilt too";
}

TEST(GameServiceRules, PeriodsFollowTheUtc8DayAndTheWeekFromMonday) {
  const struct {
    int64_t at;
    const char* daily;
    const char* weekly;
  } cases[] = {
      {1798732799, "d20261231", "w20261228"},  // 2026-12-31 15:59:59 UTC = 23:59:59 UTC+8
      {1798732800, "d20270101", "w20261228"},  // 16:00 UTC: the next day on UTC+8
      {1798991999, "d20270103", "w20261228"},  // Sunday 23:59:59 on UTC+8
      {1798992000, "d20270104", "w20270104"},  // Monday 00:00 on UTC+8
      {1709136000, "d20240229", "w20240226"},  // a leap day
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PeriodsAt(c.at).daily, c.daily) << c.at;
    EXPECT_EQ(PeriodsAt(c.at).weekly, c.weekly) << c.at;
  }
  // The end of a period is its first second outside: d20270101 begins at 1798732800 and ends 86400
  // later, and the end of w20261228 is the very second at which w20270104 begins above.
  EXPECT_EQ(PeriodEnd("d20270101"), 1798819200);
  EXPECT_EQ(PeriodEnd("w20261228"), 1798992000);
  EXPECT_TRUE(IsPeriodOf("w20270104", "weekly"));
  EXPECT_FALSE(IsPeriodOf("w20270105", "weekly")) << "a week starts on a Monday";
  EXPECT_FALSE(IsPeriodOf("d20270230", "daily"));
  // The score outweighs the time, even when the higher score came much later. Only between equal
  // scores does the time decide.
  EXPECT_GT(RankKey(11, 2000000000), RankKey(10, 1800000000));
  EXPECT_GT(RankKey(10, 1800000000), RankKey(10, 1800000001)) << "earlier first";
  EXPECT_EQ(ScoreOfRankKey(RankKey(kMaxRankScore, 1800000000)), kMaxRankScore);
  // A sorted set keeps its scores as doubles, which hold whole numbers exactly up to 2^53. Earlier
  // times give larger keys, so the highest score at time 0 is the largest key to check.
  EXPECT_LT(RankKey(kMaxRankScore, 0), int64_t(1) << 53) << "exact in a double";
}

TEST(GameServiceRules, TheSecretBesideTheStoreIsMadeOnceAndKeptPrivate) {
  TempDir dir;
  const std::string file = (dir.path() / "token.secret").string();
  const std::string secret = LoadOrMakeSecret(file);
  EXPECT_EQ(secret.size(), 64u);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A second call has to read the file and not replace it, since a new secret would make the
  // tokens signed with the old one invalid.
  EXPECT_EQ(LoadOrMakeSecret(file), secret);
  ::chmod(file.c_str(), 0644);
  // Once group and others can read the file, loading throws; it neither tightens the mode nor
  // makes a new secret.
  EXPECT_THROW(LoadOrMakeSecret(file), std::runtime_error);
  dir.Write("short", "tiny\n");
  EXPECT_THROW(ReadSecret((dir.path() / "short").string()), std::runtime_error);
}

TEST(GameServiceRules, TheShippedWordListLoadsAndCatchesWhatItLists) {
  const NameWords words = NameWords::Load(std::filesystem::path(PELMORA_ASSETS_DIR) / "server" / "words.txt");
  EXPECT_GT(words.size(), 10u);
  std::string why;
  // Some of these hold a rude word inside a harmless one, and others are not in Latin letters.
  // They must pass along with the catches below, so a word added to the list can break this test
  // from either side.
  for (const char* fine : {"Ann", "Peacock", "Fukuoka", "Scunthorpe", "The Rapids", "美香", "محمد"})
    EXPECT_TRUE(CheckName(fine, words, why).has_value()) << fine << ": " << why;
  for (const char* bad : {"SHIT", "b.i.t.c.h", "x_nazi_x"})
    EXPECT_FALSE(CheckName(bad, words, why).has_value()) << bad;
}

}  // namespace

// SetUp takes any value but "redis" as the embedded store. The value also becomes the end of the
// test's name, where GoogleTest allows only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Stores, GameServicesTest, ::testing::Values("sqlite", "redis"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
