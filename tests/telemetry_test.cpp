// The launch log, the error reports and the game's own analytics under the driver, on the
// simulated web: what each launch, return, day change and logged error sends.
#include <gtest/gtest.h>

#include "driver_fixture.h"
#include "engine/engine.h"
#include "services/analytics_uploader.h"
#include "services/log_collect.h"

namespace {

constexpr const char* kServer = "http://s";
constexpr const char* kLaunchLog = "http://s/index.php/api/index/index2?log=";
constexpr const char* kErrorLog = "http://s/index.php/index/Logs?log=";

// Undoes percent-encoding, so "a%26b" comes back as "a&b". A "%" needs two characters after it; at
// the end of the text, as in "50%" or "50%2", it is copied as it stands. A "+" is also left alone.
// Two characters that do not begin a hex number make std::stoi throw, which fails the test.
std::string Decoded(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

class TelemetryTest : public DriverFixture {
 protected:
  void SetUp() override {
    Start({"--server", kServer});
    // The answer for the server's root is in place before the splash is passed, so the requests of
    // the first launch can meet it.
    Do(std::string("web ") + kServer + "/ 200 \"Ok\"");
    PastSplash();
  }
  // Needed before a test body calls the engine directly, as with log() or
  // AnalyticsUploader::Inst(), instead of through Do: those calls then work on this session's run
  // and not on another one that happens to be current.
  void Bind() { engine::RunState::MakeCurrent(&session->engine().run()); }
  void Relaunch() {
    Do("relaunch");
    PastSplash();
  }
  // The requests since the last call whose address starts with `prefix`, decoded after it.
  std::vector<std::string> Sent(const std::string& prefix) {
    std::vector<std::string> out;
    // Reading takes the whole list, whatever the prefix: requests that do not match are dropped
    // and a later call cannot find them. Tests use this on purpose, calling Sent or Launches and
    // ignoring the result to start from an empty list.
    const Json played = Do("played");
    for (const Json& url : played["requests"]) {
      const std::string u = url.get<std::string>();
      if (u.starts_with(prefix)) out.push_back(Decoded(u.substr(prefix.size())));
    }
    return out;
  }
  // "launches@date" of each launch record sent since the last call.
  std::vector<std::string> Launches() {
    std::vector<std::string> out;
    for (const std::string& record : Sent(kLaunchLog)) {
      std::vector<std::string> f;
      size_t start = 0;
      for (size_t bar; (bar = record.find('|', start)) != std::string::npos; start = bar + 1)
        f.push_back(record.substr(start, bar - start));
      // The piece after the last bar is added here even when it is empty, so a record with six
      // bars gives seven fields.
      f.push_back(record.substr(start));
      EXPECT_EQ(f.size(), 7u) << record;
      // EXPECT_EQ lets the test run on after a mismatch, so the size is checked again before the
      // fields are indexed. A malformed record fails the test and is left out of the result.
      if (f.size() == 7) out.push_back(f[1] + "@" + f[2]);
    }
    return out;
  }
};

TEST_F(TelemetryTest, ThreeLaunchesADayThenTheDayChange) {
  EXPECT_EQ(Launches(), (std::vector<std::string>{"1@2026-01-01"}));
  Relaunch();
  Relaunch();
  // Two launches in one call: the played list was read after each.
  EXPECT_EQ(Launches(), (std::vector<std::string>{"2@2026-01-01", "3@2026-01-01"}));
  // 86400 seconds is one day, so the date goes from 2026-01-01 to 2026-01-02 and the time of day
  // stays the same.
  Do("clock +86400");
  Relaunch();
  // The day change yields two records: the old day's last count once more, then a count that
  // starts again at 1 for the new day.
  EXPECT_EQ(Launches(), (std::vector<std::string>{"3@2026-01-01", "1@2026-01-02"}));
}

TEST_F(TelemetryTest, AReturnAfterMoreThanTwentySecondsCountsAsALaunch) {
  // Drops the record of the launch made in SetUp, which was number 1 of the day.
  Launches();
  struct Case {
    double awaySeconds;
    std::vector<std::string> sent;
  };
  // The rows build on each other, so their order matters. 25 seconds away gives launch 2, 15
  // seconds sends nothing, and 21 seconds gives launch 3 and not 4, which shows that the short
  // absence did not move the count either.
  const Case cases[] = {{25, {"2@2026-01-01"}}, {15, {}}, {21, {"3@2026-01-01"}}};
  for (const Case& c : cases) {
    Do("lifecycle focus-lost");
    Do("wait " + std::to_string(c.awaySeconds));
    Do("lifecycle focus-gained");
    Do("frames 1");
    EXPECT_EQ(Launches(), c.sent) << c.awaySeconds << " s away";
  }
}

TEST_F(TelemetryTest, ErrorsAreReportedOnceInARowAndNeverForEglOrWarnings) {
  Sent(kErrorLog);
  Bind();
  engine::Log& log = session->engine().log();
  log.Error("表名有问题 a");
  log.Error("表名有问题 a");  // the same again: no report
  log.Error("表名有问题 b");
  log.Error("表名有问题 a");              // different from the one before: a report
  log.Error("eglCreate: EGL_BAD_ALLOC");  // never
  log.Warning("just a warning");          // never
  log.Write(engine::LogType::Exception, "a & b # c", "at Frame()");
  Do("frames 1");
  const std::vector<std::string> sent = Sent(kErrorLog);
  // Seven entries were written and four are reported: a, b, a again, and the exception. This must
  // be an ASSERT, because the lines below index the list up to 3.
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_NE(sent[0].find("\n Error:表名有问题 a\nstack trace: "), std::string::npos) << sent[0];
  EXPECT_NE(sent[1].find("Error:表名有问题 b"), std::string::npos);
  EXPECT_NE(sent[2].find("Error:表名有问题 a"), std::string::npos);
  // The exception's "&" and "#" stay inside the report's one query value.
  EXPECT_NE(sent[3].find("\nException: a & b # c\nstack trace: at Frame()&apkName=Pelmora_0/1.0.0"),
            std::string::npos)
      << sent[3];
  EXPECT_TRUE(sent[0].starts_with("deviceName: ")) << sent[0];
}

TEST_F(TelemetryTest, ANewerStoreVersionSilencesTheReports) {
  // The page needs both the quoted version and the "包含廣告" text in one data block; without that
  // text no version is read from it, as the StoreVersion cases below show.
  Do("web http://s/store/apps/details 200 "
     "\"x AF_initDataCallback({key: 'ds:5', data:[[[\\\"1.5\\\"]],\\\"包含廣告\\\"]}); y\"");
  Sent("");
  // The launch in SetUp came before the store page was set up, so another launch is needed for the
  // game to read it.
  Relaunch();
  const std::vector<std::string> asked = Sent("http://s/store/apps/details?");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "id=com.pelmora.dots&hl=zh_HK");
  Bind();
  session->engine().log().Error("表名有问题 z");
  Do("frames 1");
  // The build is 1.0.0, which counts as 1.0 and is below the store's 1.5, so even an error that
  // would otherwise be reported sends nothing.
  EXPECT_TRUE(Sent(kErrorLog).empty()) << "the build is older than the store's version";
  EXPECT_EQ(Do("store get _LastVersion str")["value"], "1.5");
}

TEST(LogCollectVersion, ReadsTheStorePageAndTheBuildVersion) {
  // Versions are compared as decimal numbers, so "2.10" equals 2.1. In the second page the first
  // block lacks the "包含廣告" text and is passed over for the next one, giving 3.0. A missing text, a
  // line break inside the block, a three-part version or an empty page gives -1.
  const std::pair<std::string, double> pages[] = {
      {"AF_initDataCallback({[[[\"2.10\"]],\"包含廣告\"})", 2.1},
      {"AF_initDataCallback({[[[\"2.1\"]]})AF_initDataCallback({[[[\"3.0\"]],包含廣告})", 3.0},
      {"AF_initDataCallback({[[[\"2.1\"]],\"无\"})", -1},
      {"AF_initDataCallback({\n[[[\"2.1\"]],包含廣告})", -1},
      {"AF_initDataCallback({[[[\"2.1.3\"]],包含廣告})", -1},
      {"", -1},
  };
  for (const auto& [page, v] : pages) EXPECT_DOUBLE_EQ(LogCollect::StoreVersion(page), v) << page;
  // Only the first two parts count, so 1.4.2 becomes 1.4; a text that is no number gives 0.
  EXPECT_DOUBLE_EQ(LogCollect::VersionNumber("1.4.2"), 1.4);
  EXPECT_DOUBLE_EQ(LogCollect::VersionNumber("beta"), 0);
}

TEST_F(TelemetryTest, AnalyticsGoInBatchesAndWaitWhileOffline) {
  Sent("");
  const std::string endpoint = std::string(kServer) + "/analytics/events?";
  // This more specific answer makes only the analytics address fail; the rest of the server keeps
  // answering as set in SetUp.
  Do(std::string("web ") + endpoint + " offline");
  // Twelve events are more than one batch holds. Numbering starts at 1, so E0 is event 1 and E10
  // is event 11, which is the one looked for in the second request below.
  for (int i = 0; i < 12; ++i) Do("send UmengLog \"E" + std::to_string(i) + "\" \"label\"");
  Do("frames 2");
  EXPECT_EQ(Sent(endpoint).size(), 1u) << "a full batch goes at once";
  Do("web " + endpoint + " 200 \"Ok\"");
  // Leaves the uploader time to try the failed batch again and then to send the incomplete one
  // that follows it.
  Do("wait 11");
  std::vector<std::string> sent = Sent(endpoint);
  ASSERT_EQ(sent.size(), 2u) << "the failed batch again, then the rest";
  EXPECT_NE(sent[0].find("[1,\"E0\",\"label\","), std::string::npos) << sent[0];
  EXPECT_NE(sent[1].find("[11,\"E10\""), std::string::npos) << sent[1];
  EXPECT_EQ(sent[0].find("[11,"), std::string::npos);
  Bind();
  // An empty queue shows that events are let go once the server has accepted them.
  EXPECT_EQ(AnalyticsUploader::Inst()->queued(), 0u);
}

// Until the player answers the consent question nothing is queued for the server.
TEST(AnalyticsConsent, NothingBeforeTheAnswer) {
  // Declared before the session so that it is destroyed after it: the store file's folder must
  // outlive the session using it.
  TempDir dir;
  std::string error;
  auto options = ParseDriverOptions(
      {"--store", (dir.path() / "s.db").string(), "--server", kServer, "--consent", "ask"}, error);
  ASSERT_TRUE(options) << error;
  DriverSession session(std::move(*options));
  session.Handle("frames 1");
  session.Handle("wait 2.5");
  session.Handle("send UmengLog \"E\" \"x\"");
  engine::RunState::MakeCurrent(&session.engine().run());
  // Makes sure the uploader exists, so that the zero below comes from the unanswered question and
  // not from analytics being absent.
  ASSERT_NE(AnalyticsUploader::Inst(), nullptr);
  EXPECT_EQ(AnalyticsUploader::Inst()->queued(), 0u);
}

}  // namespace
