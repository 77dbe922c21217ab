// The game's own server on its embedded store: what each endpoint stores and answers, the bad
// input it refuses (storing nothing and serving on), the rate limit, the files it serves, and the
// whole game under the driver reporting to it over the real network.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

#include "app/driver/driver_session.h"
#include "frame/msg_sender.h"
#include "platform/curl_web.h"
#include "platform/desktop_services.h"
#include "server/pelmora_server.h"
#include "server/requests.h"
#include "services/more_game_mgr.h"
#include "services/sdk_utils.h"
#include "test_support.h"
#include "tests/test_postgres.h"

namespace {

using namespace std::chrono_literals;

// Every case runs on both stores: the embedded one and PostgreSQL (one server of the tests' own
// for the suite, a new database a case).
class ServerTest : public ::testing::TestWithParam<std::string> {
 protected:
  // Stops the shared PostgreSQL server once the suite's last case is done; left to the static
  // pointer alone, it would be held until the program exits.
  static void TearDownTestSuite() { postgres.reset(); }
  void SetUp() override {
    if (GetParam() == "postgres") {
      // The first PostgreSQL case starts the server and later ones reuse it, so that cost is paid
      // once. The cases stay apart because NewDatabase below gives each its own database.
      if (!postgres) postgres = std::make_unique<TestPostgres>();
      ASSERT_TRUE(postgres->ok()) << postgres->why();
      store = OpenPostgresServerStore(postgres->NewDatabase(), 4);
    } else {
      store = OpenSqliteServerStore((dir.path() / "server.db").string());
    }
    ServerOptions o;
    // Port 0 lets the system pick a free port, so runs side by side cannot collide. Url reads the
    // picked port back from the server, so Start has to come before the first request.
    o.port = 0;
    o.files = std::filesystem::path(PELMORA_ASSETS_DIR) / "server";
    o.storeVersion = "0.9";  // older than the build: the game reports its errors
    // One second keeps the half-request case short: the server gives up on the silent client well
    // inside the 4 seconds that case waits.
    o.readTimeoutSeconds = 1;
    // Thirty requests at once, then one more per 100 seconds (0.01 a second): a case of a few
    // seconds gains nothing back, so the rate test can count on exactly 30 passing.
    o.rateBurst = 30;
    o.ratePerSecond = 0.01;
    server = std::make_unique<PelmoraServer>(o, *store);
    ASSERT_TRUE(server->Start());
  }
  std::string Url(const std::string& target) const {
    return "http://127.0.0.1:" + std::to_string(server->port()) + target;
  }
  // Makes the asynchronous client synchronous: Deliver is called about once a millisecond, for
  // 5000 rounds at most, until the callback has filled got. With no answer the expectation fails
  // and a default WebAnswer comes back, so the case still runs its other checks.
  engine::WebAnswer Get(const std::string& target) {
    std::optional<engine::WebAnswer> got;
    web.Get(Url(target), engine::WebKind::Text, [&got](engine::WebAnswer& a) { got = a; });
    for (int i = 0; i < 5000 && !got; ++i) {
      web.Deliver();
      std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(got.has_value()) << target;
    return got.value_or(engine::WebAnswer{});
  }
  std::string Dump(const std::string& table) {
    std::string out;
    EXPECT_TRUE(store->Dump(table, out));
    return out;
  }
  // Counts newlines: Dump ends a row with one, and a newline inside a value is written as a
  // backslash and an n, so a report of several lines still counts as one row.
  size_t Rows(const std::string& table) {
    const std::string d = Dump(table);
    return static_cast<size_t>(std::count(d.begin(), d.end(), '\n'));
  }

  static inline std::unique_ptr<TestPostgres> postgres;
  // Members are destroyed in reverse order: the client, the server, the store the server was
  // given, and last the folder holding the SQLite file. Moving a line here can leave one of them
  // using something already gone.
  TempDir dir;
  std::unique_ptr<ServerStore> store;
  std::unique_ptr<PelmoraServer> server;
  CurlWeb web;
};

// The log value that follows holds seven fields parted by %7C, an encoded bar: device id, launch
// count, date, app key, channel, country and version.
const std::string kLaunch = "/index.php/api/index/index2?log=";

TEST_P(ServerTest, EachEndpointStoresItsRowAndAnswersOk) {
  EXPECT_EQ(Get(kLaunch + "dev1%7C3%7C2027-01-02%7Ckey%7C0%7CUS%7C1.0.0").body, "Ok");
  EXPECT_EQ(Get(kLaunch + "dev1%7C3%7C2027-01-02%7Ckey%7C0%7CUS%7C1.0.0").body,
            "Ok");  // sent again: kept once
  EXPECT_EQ(Dump("launches"),
            "{\"device_id\":\"dev1\",\"launches\":3,\"update_time\":\"2027-01-02\",\"app_key\":\"key\","
            "\"channel\":0,"
            "\"country\":\"US\",\"version\":\"1.0.0\"}\n");
  // The report carries a line break and Chinese text to show that both survive the encoding, the
  // store and the dump; the break comes back escaped, inside one row.
  EXPECT_EQ(Get("/index.php/index/Logs?log=" + PercentEncode("deviceName: x\n Error:表名有问题") +
                "&apkName=Pelmora_0/1.0.0")
                .body,
            "Ok");
  EXPECT_EQ(Dump("errors"),
            "{\"report\":\"deviceName: x\\n Error:表名有问题\",\"apk_name\":\"Pelmora_0/1.0.0\"}\n");
  EXPECT_EQ(Get("/index.php/api/matrix_game/index?log=2%7Ckey").body, "Ok");
  EXPECT_EQ(Dump("installs"), "{\"count\":2,\"app_key\":\"key\"}\n");
  // An event is a number, two texts and a number. The batch goes out twice below and must leave
  // two rows, not four, so a client that missed the answer may send it again.
  const std::string batch = PercentEncode(R"([[1,"OpenMoreGameWnd","MainWnd",5],[2,"level_start","7",6]])");
  EXPECT_EQ(Get("/analytics/events?device=dev1&events=" + batch).body, "Ok");
  EXPECT_EQ(Get("/analytics/events?device=dev1&events=" + batch).body, "Ok");  // a batch sent again
  EXPECT_EQ(Rows("events"), 2u);
  // Dump refuses a table name it does not know by returning false, rather than answering with
  // empty text.
  std::string bad;
  EXPECT_FALSE(store->Dump("secrets", bad));
}

TEST_P(ServerTest, BadInputIsRefusedStoresNothingAndTheServerServesOn) {
  struct Case {
    const char* what;
    std::string target;
    int status;
  };
  // The status tells where a request fails: 400 for a known endpoint with bad values, 404 for a
  // path that leads nowhere, 414 for an address too long to take. So 600 letters in the log give
  // 400, while 20000 give 414.
  const Case cases[] = {
      {"an over-long log", kLaunch + std::string(600, 'a'), 400},
      {"six fields", kLaunch + "dev%7C1%7C2027-01-02%7Ck%7C0%7CUS", 400},
      {"a count that is no number", kLaunch + "dev%7Cx%7C2027-01-02%7Ck%7C0%7CUS%7C1.0", 400},
      {"a date of another form", kLaunch + "dev%7C1%7C02.01.2027%7Ck%7C0%7CUS%7C1.0", 400},
      {"SQL quotes", kLaunch + PercentEncode("x'); DROP TABLE launches; --|1|2027-01-02|k|0|US|1.0"), 400},
      {"no log at all", "/index.php/api/index/index2", 400},
      {"a NUL byte in a report", "/index.php/index/Logs?log=a%00b&apkName=P", 400},
      {"bytes that are not UTF-8", "/index.php/index/Logs?log=a%FF%FEb&apkName=P", 400},
      {"a report without its apk", "/index.php/index/Logs?log=abc", 400},
      {"an install count of 0", "/index.php/api/matrix_game/index?log=0%7Ck", 400},
      {"events that are no JSON", "/analytics/events?device=d&events=%5B1%2C", 400},
      {"events of another shape",
       "/analytics/events?device=d&events=" + PercentEncode(R"([["1","a","b",0]])"), 400},
      {"a device id with quotes",
       "/analytics/events?device=%27or%271&events=" + PercentEncode(R"([[1,"a","b",0]])"), 400},
      {"a huge request", kLaunch + std::string(20000, 'a'), 414},
      {"an unknown path", "/index.php/admin", 404},
      {"a path out of the icon folder", "/icon_ms/..%2F..%2Fsettings.json", 404},
      {"a store page without an id", "/store/apps/details?id=a%20b", 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const engine::WebAnswer a = Get(c.target);
    EXPECT_EQ(a.status, c.status) << a.body;
    EXPECT_NE(a.body, "Ok");
  }
  // Checked once after all the cases: a single row in one of the four tables means that some
  // refused request was stored after all.
  for (const char* table : {"launches", "errors", "installs", "events"}) EXPECT_EQ(Rows(table), 0u) << table;

  // A client that sends half a request and waits is let go; the server goes on serving.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // A bare socket is used because the request must stay unfinished, which the web client of the
  // fixture has no call for here. Address and port go in network byte order.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(server->port()));
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // The text stops inside the request line, with no line end, so the server cannot answer it and
  // has to rely on its read timeout.
  const std::string half = "GET /index.php/api/index/index2?log=dev%7C1";
  ::send(fd, half.data(), half.size(), 0);
  EXPECT_EQ(Get(kLaunch + "dev9%7C1%7C2027-01-02%7Ck%7C0%7CUS%7C1.0").body, "Ok")
      << "one slow client stalls the rest";
  // Without a receive timeout, a server that held on to the client would hang the test in recv
  // instead of failing it. Four seconds leave room for the server's one.
  timeval wait{4, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  char buf[256];
  // Closed (0) or answered, within the wait: -1 would be the server still holding it.
  EXPECT_GE(::recv(fd, buf, sizeof buf, 0), 0) << "the slow client was kept";
  ::close(fd);
  // The single row is dev9's: neither the half request nor the refused ones before it left
  // anything.
  EXPECT_EQ(Rows("launches"), 1u);
}

TEST_P(ServerTest, ADeviceOverItsRateIsAnsweredTooManyRequests) {
  int ok = 0, refused = 0;
  // The launch count differs in each request, since an identical one would be kept once and the
  // row count below could not reach 30.
  for (int i = 1; i <= 40; ++i) {
    const engine::WebAnswer a =
        Get(kLaunch + "busy%7C" + std::to_string(i) + "%7C2027-01-02%7Ck%7C0%7CUS%7C1.0");
    (a.status == 200 ? ok : a.status == 429 ? refused : ok) += 1;
  }
  EXPECT_EQ(ok, 30);
  EXPECT_EQ(refused, 10);
  // The rows confirm the tally: the thirty that passed were stored, and the ten refused left
  // nothing behind.
  EXPECT_EQ(Rows("launches"), 30u);
  // The busy device has used up its allowance by now, so this answer shows that the limit is
  // counted per device and not for the server as a whole.
  EXPECT_EQ(Get(kLaunch + "calm%7C1%7C2027-01-02%7Ck%7C0%7CUS%7C1.0").body, "Ok")
      << "another device is not held up";
}

TEST_P(ServerTest, ServesTheCrossPromotionFilesAndTheStorePage) {
  EXPECT_EQ(Get("/cfg/GetGameCount.json").body, "4\n");
  EXPECT_NE(Get("/cfg/more_game.json").body.find("\"pkg_name\": \"com.pelmora.orbitan\""), std::string::npos);
  const engine::WebAnswer icon = Get("/icon_ms/1_s.png");
  EXPECT_EQ(icon.status, 200);
  // These are the first four bytes of the PNG signature. The hex escape ends after 89 because P is
  // no hex digit; a letter from A to F there would be read into it.
  EXPECT_TRUE(icon.body.starts_with("\x89PNG"));
  EXPECT_EQ(Get("/icon_ms/9_s.png").status, 404);
  // The 0.9 is the storeVersion given in SetUp, so the page follows the server's options, and the
  // text beside it is in the language that hl asks for.
  EXPECT_NE(Get("/store/apps/details?id=com.pelmora.dots&hl=zh_HK").body.find("[[[\"0.9\"]],\"包含廣告\""),
            std::string::npos);
}

// The whole game under the driver on the real network: three launches, an error, and the rows
// land in the server's store once each.
TEST_P(ServerTest, TheGameReportsToItOverTheNetwork) {
  std::string error;
  // The game keeps its own store in the case's folder, apart from the server's, and Url with an
  // empty target gives the bare server address that the game adds its paths to.
  auto options = ParseDriverOptions({"--store", (dir.path() / "game.db").string(), "--web", "live",
                                     "--server", Url(""), "--pref", "_ONCE_LOAD=int:0"},
                                    error);
  ASSERT_TRUE(options) << error;
  DriverSession session(std::move(*options));
  // Runs frames until the first launch has reached the server, so that the relaunch below cannot
  // cut its request off. It gives up after 200 frames and leaves the failure to the row count
  // further down.
  auto settle = [&] {
    for (int i = 0; i < 200 && Rows("launches") < 1; ++i) session.Handle("frames 1");
  };
  session.Handle("frames 1");
  session.Handle("wait 2.5");
  settle();
  session.Handle("relaunch");
  session.Handle("frames 1");
  session.Handle("wait 2.5");
  session.Handle("relaunch");
  session.Handle("frames 1");
  session.Handle("wait 2.5");
  // The log is called directly here and not through a driver command, so this session's run state
  // has to be made current first.
  engine::RunState::MakeCurrent(&session.engine().run());
  session.engine().log().Error("表名有问题 e2e");
  for (int i = 0; i < 12; ++i) session.Handle("send UmengLog \"E2E\" \"" + std::to_string(i) + "\"");
  // The requests travel over a real network while the game's time moves only by frames, so each
  // round runs one frame and then really sleeps for 2 ms.
  for (int i = 0; i < 300 && (Rows("launches") < 3 || Rows("errors") < 1); ++i) {
    session.Handle("frames 1");
    std::this_thread::sleep_for(2ms);
  }
  const std::string launches = Dump("launches");
  EXPECT_EQ(Rows("launches"), 3u) << launches;
  // The comma after the number ends the match, so a count of 10 could not pass for 1. With exactly
  // three rows, finding 1, 2 and 3 means that each launch was stored once.
  for (const char* n : {"\"launches\":1,", "\"launches\":2,", "\"launches\":3,"})
    EXPECT_NE(launches.find(n), std::string::npos) << n << " in " << launches;
  EXPECT_EQ(Rows("errors"), 1u) << Dump("errors");
  EXPECT_NE(Dump("errors").find("表名有问题 e2e"), std::string::npos);
  // The events: a full batch at once, the rest after the batch's wait; each once.
  auto e2e = [&] {
    const std::string events = Dump("events");
    size_t n = 0;
    // Each search starts one character past the last match, so the loop moves on and ends at npos.
    for (size_t at = events.find("\"name\":\"E2E\""); at != std::string::npos;
         at = events.find("\"name\":\"E2E\"", at + 1))
      ++n;
    return n;
  };
  // Every 50th round, the first included, moves the game's time on by 11 seconds so that a
  // part-filled batch falls due; the rounds between give the network time to carry it.
  for (int i = 0; i < 300 && e2e() < 12; ++i) {
    session.Handle(i % 50 == 0 ? "wait 11" : "frames 1");
    std::this_thread::sleep_for(2ms);
  }
  EXPECT_EQ(e2e(), 12u) << Dump("events");
  const Json played = session.Handle("played");
  EXPECT_FALSE(played["requests"].empty()) << "the live web's addresses are listed too";
}

// The load generator against the server: a small bounded run stores every request once; it
// refuses to send anywhere but loopback.
TEST_P(ServerTest, TheLoadGeneratorsRequestsAreAllStored) {
  const std::string run = std::string(PELMORA_LOADTEST) +
                          " --target 127.0.0.1:" + std::to_string(server->port()) +
                          " --clients 10 --requests 2000 --seconds 20 >/dev/null";
  EXPECT_EQ(std::system(run.c_str()), 0);
  // With 30 requests allowed per device, 2000 stored rows need at least 67 device ids (66 would
  // give 1980), so the generator has to spread its requests over many devices.
  EXPECT_EQ(Rows("launches"), 2000u);
  const std::string away = std::string(PELMORA_LOADTEST) + " --target 10.0.0.1:80 --requests 1 2>/dev/null";
  const int status = std::system(away.c_str());
  // std::system returns a wait status, not the exit code, so it is unpacked first. Asking for
  // exactly 2 also tells a refusal from a program the shell could not find, which gives 127.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
}

TEST(ServerRequests, CleanTextRefusesWhatIsNotUtf8) {
  // Tab, newline and whole characters pass. Refused are a NUL (given with its length, or the
  // string would end there), a lead byte without its follower, a surrogate, a value above
  // U+10FFFF, an overlong form and an escape character.
  const std::pair<std::string, bool> cases[] = {
      {"plain\ttext\n", true}, {"表名", true},          {std::string("a\0b", 3), false},
      {"\xc3(", false},        {"\xed\xa0\x80", false}, {"\xf4\x90\x80\x80", false},
      {"\xe0\x80\x80", false}, {"\x1b[31m", false},     {"😀", true},
  };
  for (const auto& [text, clean] : cases) EXPECT_EQ(IsCleanText(text), clean) << text;
}

}  // namespace

namespace {

// Cross-promotion against the server's own files: the list, the icons one at a time, the window,
// a tap with its referrer, and the install found at the next start, reported once.
TEST_P(ServerTest, CrossPromotionFetchesShowsAndReportsAnInstall) {
  // The name is kept because the downloaded icons are looked for beside it, in the folder named
  // after it with .files added.
  const std::string storeFile = (dir.path() / "game.db").string();
  std::string error;
  // A player of a few launches, on the menu: the icons download while no level is played.
  auto options = ParseDriverOptions({"--store", storeFile, "--web", "live", "--server", Url(""), "--pref",
                                     "_ONCE_LOAD=int:1", "--pref", "AutoFirst=int:5"},
                                    error);
  ASSERT_TRUE(options) << error;
  DriverSession session(std::move(*options));
  // Wraps Handle so that a command the driver refuses is reported with its own text; later steps
  // would otherwise fail with no hint of the cause.
  auto run = [&](const std::string& line) {
    Json a = session.Handle(line);
    EXPECT_TRUE(a.value("ok", false)) << line << " -> " << a.dump();
    return a;
  };
  // The icons downloaded, as the known list stored says (straight in the engine's store).
  auto storedList = [&] {
    engine::RunState::MakeCurrent(&session.engine().run());
    return session.engine().store().GetString(MoreGameMgr::Key_).value_or("");
  };
  // Counts the entries marked as downloaded by searching the stored text itself, which relies on
  // the list being written without a space after the colon.
  auto icons = [&] {
    const std::string list = storedList();
    int n = 0;
    for (size_t at = list.find("\"img\":1"); at != std::string::npos; at = list.find("\"img\":1", at + 1))
      ++n;
    return n;
  };
  run("frames 1");
  run("wait 2.5");
  for (int i = 0; i < 400 && icons() < 4; ++i) {
    run("frames 1");
    std::this_thread::sleep_for(2ms);
  }
  // A fatal check, since the window can only be tested once all four icons are in; the stored list
  // is printed to show which one is missing.
  ASSERT_EQ(icons(), 4) << storedList();
  for (int id = 1; id <= 4; ++id)
    EXPECT_TRUE(std::filesystem::exists(storeFile + ".files/" + std::to_string(id) + "_s.png")) << id;
  EXPECT_TRUE(run("send MoreGameCanOpen")["result"]["bool"].get<bool>());

  // Two apps of group 2 compete for one place: three apps show. The menu's button opens the
  // window once the day's sign-in window is out of the way.
  run("wait 2");
  run("key back");
  run("wait 1");
  run("tap /_MenuWnd//_MoreGameBtn");
  run("wait 1");
  const Json list = run("ui /MoreGameWnd2/_List2 1")["node"];
  ASSERT_EQ(list["children"].size(), 3u) << list.dump();
  // Taking the recordings here empties them, so the next take holds just the address opened by the
  // tap.
  run("played");
  run("tap /MoreGameWnd2/_List2/[0]");
  const Json played = run("played");
  ASSERT_EQ(played["urls"].size(), 1u) << played.dump();
  const std::string url = played["urls"][0].get<std::string>();
  EXPECT_TRUE(url.starts_with("market://details?id=com.pelmora.")) << url;
  EXPECT_NE(url.find("&referrer=utm_source=com_pelmora_dots&utm_medium=com_pelmora_dots"), std::string::npos)
      << url;
  // Cuts the package name out of the address. The prefix is 20 characters long, so with
  // com.pelmora.orbitan the first & stands at 39 and 39 - 20 = 19 characters are taken.
  const std::string tapped = url.substr(std::string("market://details?id=").size(), url.find('&') - 20);

  // The tapped app gets installed; at the next start it is counted and reported once.
  run("apps " + tapped);
  run("relaunch");
  run("frames 1");
  run("wait 2.5");
  for (int i = 0; i < 200 && Rows("installs") < 1; ++i) {
    run("frames 1");
    std::this_thread::sleep_for(2ms);
  }
  EXPECT_EQ(Dump("installs"), "{\"count\":1,\"app_key\":\"\"}\n");
  // The default of -1 keeps a key that was never written apart from a stored 0, which is what an
  // acknowledged report leaves.
  auto unacknowledged = [&] {
    engine::RunState::MakeCurrent(&session.engine().run());
    return session.engine().store().GetInt(MoreGameMgr::ReportKey_, -1);
  };
  // The row is in the server's store before the game has handled the answer, so more frames are
  // needed until the acknowledgement arrives.
  for (int i = 0; i < 200 && unacknowledged() != 0; ++i) {
    run("frames 1");
    std::this_thread::sleep_for(2ms);
  }
  EXPECT_EQ(unacknowledged(), 0) << "the acknowledged report stays stored";
  // Counted again after those extra frames: the report was not sent a second time while its answer
  // was on the way.
  EXPECT_EQ(Rows("installs"), 1u);
}

TEST(MoreGameList, StoredJsonRoundTripsAndABrokenOneReadsAsNone) {
  std::vector<MoreGame> list(2);
  list[0].id = 3;
  list[0].pkg_name = "com.pelmora.orbitan";
  list[0].img = 1;
  list[1].ClickNum_ = 2;
  const auto back = MoreGameListFromJson(MoreGameListToJson(list));
  ASSERT_TRUE(back.has_value());
  ASSERT_EQ(back->size(), 2u);
  EXPECT_EQ((*back)[0].pkg_name, "com.pelmora.orbitan");
  EXPECT_TRUE((*back)[0].IsDone());
  EXPECT_EQ((*back)[1].ClickNum_, 2);
  // Broken text and valid JSON of the wrong shape (a bare list, a number as target, null) are
  // treated alike: no list at all, never a partly filled one.
  for (const char* broken : {"", "[]", "{\"target\":3}", "{\"target\":[", "null"})
    EXPECT_FALSE(MoreGameListFromJson(broken).has_value()) << broken;
}

TEST(DesktopEntries, AnAppIsInstalledWhenItsEntryIsInAnApplicationsFolder) {
  TempDir home, system;
  std::filesystem::create_directories(home.path() / "applications");
  std::filesystem::create_directories(system.path() / "applications");
  // The stream is a temporary, so the file is written and closed by the end of the statement,
  // before the lookup runs.
  std::ofstream(system.path() / "applications" / "com.pelmora.orbitan.desktop") << "[Desktop Entry]\n";
  std::ofstream(home.path() / "applications" / "com.pelmora.lumelo.desktop") << "[Desktop Entry]\n";
  // The folder list is parted by colons, and its first entry does not exist: the search has to
  // pass over it and still find the second.
  const std::string dirs = "/nonexistent:" + system.path().string();
  // The name with ../ would lead to the real lumelo entry if it were simply joined to the folder,
  // so a false here means the name itself was refused.
  const std::pair<std::string, bool> cases[] = {
      {"com.pelmora.orbitan", true},     {"com.pelmora.lumelo", true},
      {"com.pelmora.sprocketry", false}, {"../applications/com.pelmora.lumelo", false},
      {"com..pelmora", false},           {"", false},
  };
  for (const auto& [package, installed] : cases)
    EXPECT_EQ(DesktopEntryExists(package, home.path().string(), dirs), installed) << package;
}

}  // namespace

// The value picks the store in SetUp and also names the case, so it may hold only letters, digits
// and underscores, as GoogleTest demands of such names.
INSTANTIATE_TEST_SUITE_P(Stores, ServerTest, ::testing::Values("sqlite", "postgres"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
