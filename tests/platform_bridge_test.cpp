// The platform bridge on this machine: which addresses may reach the system's opener and how they
// reach it, the automatic brightness, the badge, and the desktop's locale and device id helpers.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/url_policy.h"
#include "frame/auto_brightness.h"
#include "frame/msg_bus.h"
#include "frame/msg_handler.h"
#include "platform/desktop_services.h"
#include "platform/headless_services.h"
#include "platform/url_opener.h"
#include "services/sdk_utils.h"
#include "test_support.h"

namespace {

// UrlRefusal answers with an optional that is empty when the address may be opened, so each row
// compares the absence of a refusal with the expected verdict.
TEST(UrlPolicyTest, OnlyWebMailAndStoreAddressesWithoutControlCharactersOrALeadingDashAreOpened) {
  struct Case {
    const char* url;
    bool opened;
  };
  const Case cases[] = {
      {"https://pelmora.example/privacy", true},
      {"http://pelmora.example", true},
      {"HTTPS://pelmora.example/a b", true},
      {"mailto:help@pelmora.example?subject=Hi", true},
      {"market://details?id=com.pelmora.dots", true},
      {"", false},
      {"pelmora.example", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"intent://scan#Intent;end", false},
      {"ftp://pelmora.example", false},
      {"-https://pelmora.example", false},
      {"--help", false},
      {"https://pelmora.example/\nsecond line", false},
      {"https://pelmora.example/\rx", false},
      {"https://pelmora.example/\tx", false},
      {"https://pelmora.example/\x7f", false},
      {"https:", false},
      {"https://", false},
      {"https:///path", false},
      {"mailto:", false},
      {"market:", false},
      {":https://pelmora.example", false},
  };
  for (const Case& c : cases) EXPECT_EQ(!engine::UrlRefusal(c.url).has_value(), c.opened) << c.url;
  // A NUL is a control character too.
  EXPECT_TRUE(engine::UrlRefusal(std::string("https://pelmora.example/\0x", 26)).has_value());
}

// A character that reorders the text around it makes an address read as another one where it is
// shown ("https://pelmora.example/\u202Egpj.exe" reads as ending in "exe.jpg"): refused anywhere in
// it. Its neighbours in the same UTF-8 blocks are ordinary characters.
TEST(UrlPolicyTest, BidirectionalControlsAreRefusedAnywhereInTheAddress) {
  // One character and whether an address holding it may still be opened.
  struct Case {
    const char* character;
    bool opened;
  };
  // The rows cover each refused character and the accepted ones at the edges of their ranges:
  // U+2029 and U+202F enclose U+202A to U+202E, and U+2065 and U+206A enclose U+2066 to U+2069. A
  // range check that is off by one fails on one of them.
  const Case cases[] = {
      {"\u061C", false}, {"\u200E", false}, {"\u200F", false}, {"\u202A", false}, {"\u202B", false},
      {"\u202C", false}, {"\u202D", false}, {"\u202E", false}, {"\u2066", false}, {"\u2067", false},
      {"\u2068", false}, {"\u2069", false}, {"\u061B", true},  {"\u200D", true},  {"\u2029", true},
      {"\u202F", true},  {"\u2065", true},  {"\u206A", true},  {"\u00E9", true},  {"\u4E16", true},
  };
  for (const Case& c : cases) {
    // The character is tried in the path, inside the host, as the very last character and straight
    // after the scheme, so a check that looks at one part of the address is not enough.
    for (const std::string& url : {"https://pelmora.example/" + std::string(c.character) + "gpj.exe",
                                   "https://pelmora" + std::string(c.character) + ".example",
                                   "market://details?id=com.pelmora.dots" + std::string(c.character),
                                   "mailto:" + std::string(c.character) + "help@pelmora.example"})
      EXPECT_EQ(!engine::UrlRefusal(url).has_value(), c.opened) << url;
  }
}

// The opener gets the address as its one argument, as it is: a shell would have run the
// substitution and split at the blanks.
TEST(UrlOpenerTest, TheAddressReachesTheOpenerAsOneArgumentAndARefusedOneNeverDoes) {
  // The script and everything it writes live in this directory, so the test can tell from its
  // files alone what was run.
  TempDir dir;
  const auto script = dir.path() / "opener.sh";
  const auto record = dir.path() / "args.txt";
  {
    // The inner block closes the stream before the script is started. Otherwise the text could
    // still sit in the buffer, and Linux refuses to execute a file that is open for writing.
    std::ofstream out(script);
    // Each argument is appended on a line of its own in brackets, so an address split at its
    // blanks would show up as several bracketed lines.
    out << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"[$a]\" >> '" << record.string() << "'; done\n";
  }
  // A file made by ofstream has no execute permission, and the opener has to run this one as a
  // program.
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  // The address passes the policy, yet holds a blank, a semicolon, a command substitution and
  // backquotes. A shell given this text would create the file "pwned".
  const std::string tricky =
      "https://pelmora.example/a b?x=$(touch " + (dir.path() / "pwned").string() + ");y=`id`";
  {
    UrlOpener opener(script.string());
    EXPECT_TRUE(opener.Open(tricky));
    // These three are refused for different reasons: a leading dash that a program could take for
    // an option, a control character, and a scheme that is not on the list.
    EXPECT_FALSE(opener.Open("-e https://pelmora.example"));
    EXPECT_FALSE(opener.Open("https://pelmora.example/\n; touch pwned"));
    EXPECT_FALSE(opener.Open("file:///etc/passwd"));
    // The script may still be running when Open returns, so the test polls for its record: 200
    // rounds of 10 ms, at most about two seconds.
    for (int i = 0; i < 200 && !std::filesystem::exists(record); ++i) usleep(10000);
    // The record exists as soon as the shell opens it, before the text is in it. The extra 50 ms
    // covers that gap and gives a wrongly started second script time to leave its line.
    usleep(50000);
  }
  std::ifstream in(record);
  std::stringstream got;
  got << in.rdbuf();
  // Comparing the whole record proves two things at once: the address came as one unchanged
  // argument, and the refused addresses left no line.
  EXPECT_EQ(got.str(), "[" + tricky + "]\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "pwned"));
  // A good address still gives false when the program to run does not exist.
  EXPECT_FALSE(UrlOpener((dir.path() / "no-such-opener").string()).Open("https://pelmora.example"));
}

TEST(DesktopPluginTest, TheCountryComesFromTheLocaleAndTheDeviceIdIsARandomUuid) {
  struct Case {
    const char* locale;
    const char* country;
  };
  // The country is the part after the underscore, cut at "." or "@" and put in capitals. It has to
  // be two letters long, so "en_USA" gives nothing, just as a locale without a country does.
  for (const Case c : {Case{"de_DE.UTF-8", "DE"}, Case{"pt_br", "BR"}, Case{"zh_TW.UTF-8@stroke", "TW"},
                       Case{"C", ""}, Case{"en", ""}, Case{"en_", ""}, Case{"en_USA", ""}})
    EXPECT_EQ(CountryFromLocale(c.locale), c.country) << c.locale;
  // With every bit set, the output shows which bits are overwritten: the version digit turns from
  // f to 4, and the top two bits of the ninth byte become 10, which turns ff into bf.
  const unsigned char bytes[16] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                   0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
  EXPECT_EQ(UuidFromBytes(bytes), "ffffffff-ffff-4fff-bfff-ffffffffffff");
}

// The fixture joins a PluginUtils component to a headless plugin, publishes it as the current
// ISDKUtils and counts the messages that a dimming sends.
class BridgeTest : public EngineTest {
 protected:
  // The order matters: the component needs the engine's main object and the plugin, and the
  // listener registers its handlers while it is constructed, so the bus is there first.
  void SetUp() override {
    StartEngine();
    bus = std::make_unique<MsgBus>();
    listener = std::make_unique<Listener>(opened, logs);
    plugin = std::make_unique<HeadlessPlugin>(720, 1280, 0);
    bridge = eng().mainObject().AddComponent<PluginUtils>(*plugin);
    ISDKUtils::inst() = bridge;
  }
  // The global pointer is cleared so that it does not go on pointing at this test's component once
  // the engine is gone.
  void TearDown() override { ISDKUtils::inst() = nullptr; }

  class Listener : public MsgHandlerBase {
   public:
    // The handlers keep references to the fixture's counter and list. Both are declared before the
    // listener and are therefore destroyed after it.
    Listener(int& opened, std::vector<std::string>& logs) {
      Listen(MsgID::OpenStopWnd, [&opened](IMsg*) {
        ++opened;
        return nullptr;
      });
      Listen(MsgID::UmengLog, [&logs](IMsg* m) {
        logs.push_back(MsgAs<MsgString2>(m).Str1_);
        return nullptr;
      });
    }
  };

  std::unique_ptr<MsgBus> bus;
  int opened = 0;
  std::vector<std::string> logs;
  std::unique_ptr<Listener> listener;
  std::unique_ptr<HeadlessPlugin> plugin;
  // Not owned here: the component was added to the engine's main object.
  PluginUtils* bridge = nullptr;
};

TEST_F(BridgeTest, FourMinutesWithoutATouchDimOnceAndATouchGivesTheBrightnessBack) {
  eng().mainObject().AddComponent<AutoBrightness>();
  // 239800 / 16 is 14987 frames, or 239.792 seconds, just short of four minutes.
  for (int i = 0; i < 239800 / 16; ++i) Frame(16);
  EXPECT_EQ(opened, 0);
  // Twenty more frames add 320 ms and bring the idle time to 240.112 seconds, past the limit.
  for (int i = 0; i < 20; ++i) Frame(16);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(logs, std::vector<std::string>{"Brightness"});
  EXPECT_FLOAT_EQ(plugin->brightness(), 0.01f);
  EXPECT_EQ(eng().targetFrameRate, 0);
  for (int i = 0; i < 300 * 1000 / 16; ++i) Frame(16);
  EXPECT_EQ(opened, 1);  // dimmed: no second dim, however long
  // A tap that begins and ends between two frames still counts.
  eng().input().Touch(engine::TouchPhase::Began, 0, 10, 10);
  eng().input().Touch(engine::TouchPhase::Ended, 0, 10, 10);
  Frame(16);
  EXPECT_FLOAT_EQ(plugin->brightness(), -1);
  EXPECT_EQ(eng().targetFrameRate, eng().info().screenRefreshRate);
  // A finger held down keeps the idle time at nothing.
  eng().input().Touch(engine::TouchPhase::Began, 0, 10, 10);
  // Five minutes pass without a new touch event, so it is the finger still being down that keeps
  // the screen from dimming.
  for (int i = 0; i < 300 * 1000 / 16; ++i) Frame(16);
  EXPECT_EQ(opened, 1);
  eng().input().Touch(engine::TouchPhase::Ended, 0, 10, 10);
  // 15062 frames are 240.992 seconds, counted from the release. Time from before it would have
  // dimmed the screen earlier, but the count would be the same.
  for (int i = 0; i < 241 * 1000 / 16; ++i) Frame(16);
  EXPECT_EQ(opened, 2);
}

TEST_F(BridgeTest, TheSameBadgeTwiceReachesThePluginOnceAndAnUnknownVersionShowsNone) {
  // The bridge remembers the number even though it cannot pass it on yet, so repeating it after
  // the version is known counts as a duplicate.
  bridge->SetBadger(1);
  EXPECT_EQ(plugin->badgeCalls(), 0);  // the OS version is not known yet
  bridge->VersionNum_ = 14;
  bridge->SetBadger(1);
  EXPECT_EQ(plugin->badgeCalls(), 0);  // the number was taken already
  bridge->SetBadger(2);
  bridge->SetBadger(2);
  EXPECT_EQ(plugin->badgeCalls(), 1);
  EXPECT_EQ(plugin->badge(), 2);
}

TEST_F(BridgeTest, AnOsVersionThatIsNoNumberLeavesTheVersionAsItWas) {
  // The whole answer has to be a number: trailing text and a leading blank are refused, and
  // 99999999999 does not fit in 32 bits.
  for (const char* answer : {"", "fourteen", "14.1", " 14", "99999999999"}) {
    bridge->ResultOsVersion(answer);
    EXPECT_EQ(bridge->VersionNum_, -1) << answer;
  }
  bridge->ResultOsVersion("34");
  EXPECT_EQ(bridge->VersionNum_, 34);
}

}  // namespace
