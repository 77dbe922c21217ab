// The shell of the game, end to end through the driver in this process: start-up, the splash, the
// stop window, the text tip, sound, vibration and the window manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "board/dadad_params.h"
#include "driver_fixture.h"
#include "frame/msg_bus.h"
#include "frame/player_prefs_mgr.h"
#include "platform/recording.h"
#include "toolkit/ui_root.h"

namespace {

class ShellTest : public DriverFixture {
 protected:
  // An event is a list that starts with its name and label; both must match in the same entry.
  static bool HasEvent(const Json& played, const std::string& name, const std::string& label) {
    for (const Json& e : played["events"])
      if (e[0] == name && e[1] == label) return true;
    return false;
  }
  static int Count(const Json& list, const std::string& value) {
    int n = 0;
    for (const Json& v : list) n += v == value;
    return n;
  }
};

TEST_F(ShellTest, TheSplashCompletesStartUpAndCountsTheLaunch) {
  Start();
  Do("frames 1");
  // The whole list is compared, so a second window standing behind the splash would fail this too.
  EXPECT_EQ(Do("windows")["windows"], Json::parse(R"([{"name":"SplashWnd","visible":true}])"));
  Do("wait 2.5");
  // The very first start goes straight into the first level.
  EXPECT_EQ(Do("windows")["windows"], Json::parse(R"([{"name":"DadadWnd","visible":true}])"));
  EXPECT_EQ(Do("level")["lv"], 1);
  EXPECT_EQ(Do("store get _ONCE_LOAD int")["value"], 1);
  EXPECT_EQ(Do("store get AutoFirst int")["value"], 1);
  EXPECT_EQ(Do("store get FirstLoad int")["value"], 1);
  const Json played = Do("played");
  EXPECT_EQ(played["music"], Json::parse(R"({"clip":"通用-背景音乐","volume":1})"));
  // Warnings and notes are let through; a single line of the error level fails the start, and its
  // text is printed.
  for (const Json& line : played["logs"]) EXPECT_NE(line[0], "error") << line.dump();
  // At 16 ms a frame this is 1.12 seconds, time for the store to write its values before the
  // relaunch reads them again.
  Do("frames 70");
  Do("relaunch");
  PastSplash();
  EXPECT_EQ(Do("store get AutoFirst int")["value"], 2);
}

// The splash shows the game's name, whole, for most of the time it stands, not only in its last
// moments: from 0.8 seconds until it closes at 1.6.
TEST_F(ShellTest, TheSplashShowsTheGamesNameForMostOfItsTime) {
  Start();
  // The second entry adds to the first: 50 + 45 = 95 frames of 16 ms make 1.52 seconds, just
  // before the splash closes.
  for (const char* at : {"frames 50", "frames 45"}) {
    SCOPED_TRACE(at);
    Do(at);  // 0.8 s, then 1.52 s
    auto* splash = dynamic_cast<toolkit::UiComponent*>(toolkit::UiRoot::Inst()->FindDescendant("SplashWnd"));
    ASSERT_NE(splash, nullptr);
    toolkit::UiObject* title = splash->GetChild("title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Pelmora");
    EXPECT_TRUE(title->shown());
    EXPECT_FLOAT_EQ(title->alpha(), 1);
    // Opacity must be complete, but the size may still be moving a little, so a scale above 0.9 is
    // enough.
    EXPECT_GT(title->scale().x, 0.9f);
  }
}

// Counts that the game adds to are read within 0 and the largest count, whatever the store holds.
TEST_F(ShellTest, StoredCountsOutOfRangeAreReadWithinTheCounts) {
  // The largest count has to lie below INT_MAX, because the game adds one to it and stores the
  // sum, as the first two cases expect.
  const int max = PlayerPrefsMgr::CountMax_;
  struct Case {
    int stored;
    int after;  // what the launch counts stores
  };
  // A stored INT_MAX is read as max and the launch stores max + 1; a stored -1 or INT_MIN is read
  // as 0 and the launch stores 1. Reading is what brings a value into range, so the store itself
  // may hold one more than max.
  for (const Case& c : {Case{INT_MAX, max + 1}, Case{max, max + 1}, Case{-1, 1}, Case{INT_MIN, 1}}) {
    SCOPED_TRACE(c.stored);
    // Ends the game of the round before, so that the next Start begins with this round's stored
    // values.
    session.reset();
    Start({"--pref", "AutoFirst=int:" + std::to_string(c.stored), "--pref",
           "DADAD_FAIL7=int:" + std::to_string(c.stored), "--pref",
           "_BoomCount=int:" + std::to_string(c.stored)});
    PastSplash();
    EXPECT_EQ(Do("store get AutoFirst int")["value"], c.after);
    EXPECT_EQ(DadadParams::FailCount(7), c.after - 1);
    // Adds one failure to the count just read. From 0 it becomes 1; from max it is stored as max +
    // 1 and reads as max again, which is the smaller of c.after and max.
    DadadParams::SetFail(7, true);
    EXPECT_EQ(DadadParams::FailCount(7), std::min(c.after, max));
    EXPECT_EQ(DadadParams::BoomCount_(), c.after - 1);
  }
}

TEST_F(ShellTest, TheStopWindowReportsHowLongItWasOpen) {
  Start();
  PastSplash();
  Do("send OpenStopWnd");
  Do("send OpenStopWnd");                          // a second opening builds no second view
  EXPECT_EQ(Do("windows")["windows"].size(), 2u);  // above the game window
  // The fraction shows that whole seconds are reported, rounded down: 95.6 gives 95, where
  // rounding to the nearest would give 96.
  Do("wait 95.6");
  // Empties the recordings, so the sound counted below can only be the click that closes the
  // window.
  Do("played");
  Do("tap /StopWnd/_CloseBtn");
  Do("wait 1");
  const Json played = Do("played");
  EXPECT_TRUE(HasEvent(played, "OpenStopTime", "离线时间:95")) << played.dump();
  EXPECT_EQ(Count(played["sounds"], "通用-点击（界面）"), 1);
  EXPECT_EQ(Do("windows")["windows"], Json::parse(R"([{"name":"DadadWnd","visible":true}])"));
}

TEST_F(ShellTest, TheBottomCloseButtonClosesOnceAndBlocksInputMeanwhile) {
  Start();
  PastSplash();
  Do("send OpenStopWnd");
  Do("wait 1");
  Do("tap /StopWnd/_BtmPanel/_CloseBtn");
  // The occluder now catches touches: a second click reaches nothing.
  EXPECT_EQ(session->Handle("tap /StopWnd/_BtmPanel/_CloseBtn")["error"], "not touchable");
  EXPECT_EQ(session->Handle("tap /StopWnd/_Setting")["error"], "not touchable");
  Do("wait 1");
  int reports = 0;
  const Json played = Do("played");
  for (const Json& e : played["events"]) reports += e[0] == "OpenStopTime";
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(Do("windows")["windows"].size(), 1u);
}

// The top bar shows what the coin and lives managers answer, nothing of its own.
TEST_F(ShellTest, TheTopBarShowsTheCoinsAndLivesTheManagersAnswer) {
  // Three lives, the next due 200 seconds after the wake (2026-01-01T12:00:00).
  Start({"--pref", "QlCoin=int:4321", "--pref", "_HeartCount=int:3", "--pref", "_TimeHeart=int:1767269000"});
  PastSplash();
  Do("send OpenStopWnd");
  Do("wait 1");
  EXPECT_EQ(Do("ui /StopWnd/_CoinBtn 0")["node"]["text"], "4321");
  // Only the minutes are compared: 200 seconds are 03:20, less the few that the splash and the
  // waits have used. The check holds as long as fewer than 20 have passed.
  EXPECT_EQ(Do("ui /StopWnd/_HeartBtn 0")["node"]["text"].get<std::string>().substr(0, 3), "03:");
  EXPECT_EQ(Do("ui /StopWnd/_HeartBtn/title2")["node"]["text"], "3");
  EXPECT_EQ(Do("ui /StopWnd/_HeartBtn/_Unlimit")["node"]["visible"], false);
  EXPECT_EQ(Do("ui /StopWnd/_BtmPanel/title")["node"]["text"], "Continue");
}

TEST_F(ShellTest, ATextTipShowsItsTranslationCentred) {
  Start({"--lang", "German"});
  PastSplash();
  Do("send TextTip \"广告没有准备好,请保证网络通畅\"");
  const Json tip = Do("ui /TipText 1")["node"];
  EXPECT_TRUE(tip["shown"].get<bool>());
  // The middle of the tip is compared and not its corner, because its width follows the length of
  // the translated text.
  EXPECT_NEAR(tip["x"].get<double>() + tip["w"].get<double>() / 2, 360, 1);
  EXPECT_NEAR(tip["y"].get<double>() + tip["h"].get<double>() / 2, 640, 40);
  std::string text;
  for (const Json& c : tip["children"])
    if (c["name"] == "title") text = c["text"];
  EXPECT_NE(text.find("Werbung"), std::string::npos) << text;
}

TEST_F(ShellTest, ALongTipIsCutWithAnEllipsis) {
  Start();
  PastSplash();
  std::string longTip;
  for (int i = 0; i < 100; ++i) longTip += "长提示";
  Do("send TextTip \"" + longTip + "\"");
  const std::string shown = Do("ui /TipText/title")["node"]["text"];
  // substr counts bytes, and these characters take 3 each in UTF-8, so 240 * 3 = 720 bytes are the
  // first 240 of the 300 characters. The ellipsis comes on top of the 240.
  EXPECT_EQ(shown, longTip.substr(0, 240 * std::string("长").size()) + "…");
}

TEST_F(ShellTest, WithoutItsLabelTheGameGoesOnWithoutTips) {
  // The overlay puts a JSON text that breaks off in place of the label's own file, so building the
  // label fails while the rest of the game loads as usual.
  dir.Write("overlay/UI/UtilsPkg/TipText.json", "{\"kind\": ");
  Start({"--overlay", (dir.path() / "overlay").string()});
  PastSplash();
  EXPECT_TRUE(Do("send TextTip \"广告没有准备好,请保证网络通畅\"")["result"].is_null());
  Do("frames 3");
  int reported = 0;
  const Json played = Do("played");
  // The comparison adds 1 for each line that names the failure. Exactly one is wanted: the sending
  // of the tip and the frames after it must not report it over and over.
  for (const Json& line : played["logs"])
    reported += line[1].get<std::string>().find("文本提示不可用") != std::string::npos;
  EXPECT_EQ(reported, 1);
  EXPECT_EQ(Do("windows")["windows"][0]["name"], "DadadWnd");
}

TEST_F(ShellTest, SoundSwitchesSilenceAndPersist) {
  Start();
  PastSplash();
  Do("played");
  // Of the three sounds asked for below, one may be recorded: the first falls while the switch is
  // off, and the last names a sound that does not exist.
  Do("send SwitchSoundStatus 0");
  Do("send PlayClipSound \"通用-金币\"");
  Do("send SwitchSoundStatus 1");
  Do("send PlayClipSound \"通用-金币\"");
  Do("send PlayClipSound \"no such sound\"");
  Do("send SwitchBgSoundStatus 0");
  Json played = Do("played");
  EXPECT_EQ(played["sounds"], Json::array({"通用-金币"}));
  EXPECT_EQ(played["music"]["volume"], 0);
  EXPECT_EQ(Do("send GetBgSoundStatus")["result"]["int"], 0);
  Do("frames 70");
  Do("relaunch");
  PastSplash();
  EXPECT_EQ(Do("send GetBgSoundStatus")["result"]["int"], 0);
  EXPECT_EQ(Do("played")["music"]["volume"], 0);
}

// A switch is 0 or 1. A stored value of anything else reads as on (and is stored so), never as a
// volume; a switch message of another value is refused and changes nothing.
TEST_F(ShellTest, ASoundSwitchIsOnlyEverOffOrOn) {
  for (const char* stored : {"3", "-2"}) {
    SCOPED_TRACE(stored);
    Start({"--pref", std::string("_SoundValue=int:") + stored, "--pref",
           std::string("_BgSoundValue=int:") + stored});
    PastSplash();
    EXPECT_EQ(Do("send GetSoundStatus")["result"]["int"], 1);
    EXPECT_EQ(Do("send GetBgSoundStatus")["result"]["int"], 1);
    EXPECT_EQ(Do("played")["music"]["volume"], 1);
    // The store is read as well as the answer: the odd value has been replaced by 1, so the next
    // start finds a proper switch.
    EXPECT_EQ(Do("store get _SoundValue int")["value"], 1);
    EXPECT_EQ(Do("store get _BgSoundValue int")["value"], 1);
    session.reset();
  }
  Start();
  PastSplash();
  Do("send SwitchBgSoundStatus 0");
  // At this point sound is on and music is off, so a 3 taken as a value, or as on, would show in
  // one of the checks below. The answer 0 marks the refusal.
  for (const char* message : {"SwitchSoundStatus", "SwitchBgSoundStatus"}) {
    SCOPED_TRACE(message);
    EXPECT_EQ(Do(std::string("send ") + message + " 3")["result"]["int"], 0);
  }
  EXPECT_EQ(Do("send GetSoundStatus")["result"]["int"], 1);
  EXPECT_EQ(Do("send GetBgSoundStatus")["result"]["int"], 0);
  EXPECT_EQ(Do("played")["music"]["volume"], 0);
  EXPECT_EQ(Do("store get _BgSoundValue int")["value"], 0);
}

TEST_F(ShellTest, VibrationFollowsItsSwitch) {
  Start();
  PastSplash();
  Do("send SetVibrator 15 170");
  EXPECT_EQ(Do("played")["vibrations"], Json::parse("[[15,170]]"));
  Do("send OpenVibrator 2");  // only 1 switches it on
  EXPECT_EQ(Do("send VibratorStatus")["result"]["int"], 0);
  // The message still answers 1 with vibration off, so the answer does not tell whether the device
  // vibrated; the recording, which stays empty, does.
  EXPECT_EQ(Do("send SetVibrator 15 170")["result"]["int"], 1);
  EXPECT_EQ(Do("played")["vibrations"], Json::array());
  // The value is stored as it was sent, unlike the sound switches, which bring theirs to 0 or 1.
  // Readers have to compare it with 1 and not merely with 0.
  EXPECT_EQ(Do("store get OpenVibrator int")["value"], 2);
}

TEST_F(ShellTest, RecordedVibrationsKeepTheNewestAndSayHowManyWereDropped) {
  Start();
  PastSplash();
  Do("played");
  const int kept = static_cast<int>(Recording<int>::kDefaultCapacity);
  // Each vibration gets its own length, so the lists show which ones were kept: three more than
  // fit are sent, 1 to 3 are dropped, and 4 to kept + 3 remain.
  for (int ms = 1; ms <= kept + 3; ++ms) Do("send SetVibrator " + std::to_string(ms) + " 170");
  const Json played = Do("played");
  ASSERT_EQ(played["vibrations"].size(), static_cast<size_t>(kept));
  EXPECT_EQ(played["vibrations"].front(), Json::parse("[4,170]"));  // the three oldest went
  EXPECT_EQ(played["vibrations"].back(), Json::array({kept + 3, 170}));
  EXPECT_EQ(played["dropped"]["vibrations"], 3);
  // Drops are counted for each kind of recording by itself, so the overflow of one does not mark
  // the others.
  EXPECT_EQ(played["dropped"]["sounds"], 0);
  // A take starts the count again.
  Do("send SetVibrator 15 170");
  const Json next = Do("played");
  EXPECT_EQ(next["vibrations"], Json::parse("[[15,170]]"));
  EXPECT_EQ(next["dropped"]["vibrations"], 0);
}

// Watches messages nobody in the shell answers yet.
class Watcher : public MsgHandlerBase {
 public:
  // Both handlers note the message and return nullptr, so the watcher looks on without giving an
  // answer that the sender might act on.
  Watcher() {
    Listen(MsgID::AdsPos, [this](IMsg* m) -> IMsgResult* {
      adsPos.push_back(MsgAs<MsgInt>(m).Value_);
      return nullptr;
    });
    Listen(MsgID::NoClicksForLongTime, [this](IMsg*) -> IMsgResult* {
      ++idle;
      return nullptr;
    });
  }
  std::vector<int> adsPos;
  int idle = 0;
};

TEST_F(ShellTest, TheWindowManagerReportsBannersAndIdleTime) {
  Start();
  PastSplash();
  // Made after the splash, so it notes only what is sent from here on; the wait that follows gives
  // the window manager time to report.
  Watcher watcher;
  Do("wait 1");
  ASSERT_FALSE(watcher.adsPos.empty());
  EXPECT_EQ(watcher.adsPos.back(), 4);  // the game window's bottom banner
  Do("send OpenStopWnd");
  Do("wait 0.5");
  ASSERT_FALSE(watcher.adsPos.empty());
  EXPECT_EQ(watcher.adsPos.back(), 6);
  // The tests below use the difference, so idle reports from before this point do not matter.
  const int before = watcher.idle;
  Do("wait 27");  // about 31 s since the last touch now
  EXPECT_EQ(watcher.idle - before, 1);
  // Once the first report is out, the next follows much sooner: 2.3 more seconds without a touch
  // bring the second.
  Do("wait 2.3");
  EXPECT_EQ(watcher.idle - before, 2);
  // A press and release start the idle time again. Without them the 20 seconds that follow would
  // bring further reports; with them the total stays at 2.
  Do("down 10 1000");
  Do("up 10 1000");
  Do("wait 20");
  EXPECT_EQ(watcher.idle - before, 2);
}

TEST_F(ShellTest, ABrokenSplashPackageStillStartsTheGame) {
  dir.Write("overlay/UI/SplashWnd/package.json", "{ not json");
  Start({"--overlay", (dir.path() / "overlay").string()});
  // Two frames are enough where other tests wait for the splash to pass: with its package
  // unreadable there is no splash to stand, and the game window comes at once.
  Do("frames 2");
  EXPECT_EQ(Do("windows")["windows"], Json::parse(R"([{"name":"DadadWnd","visible":true}])"));
  EXPECT_EQ(Do("store get _ONCE_LOAD int")["value"], 1);
  bool named = false;
  const Json played = Do("played");
  for (const Json& line : played["logs"])
    named |= line[1].get<std::string>().find("UI/SplashWnd") != std::string::npos;
  EXPECT_TRUE(named);
}

}  // namespace

namespace {

// Answers the lives queries the way the lives manager will.
class Lives : public MsgHandlerBase {
 public:
  // The handlers read the fields through this at the time of each query, so a test can change a
  // field and the next query gets the new value without listening anew.
  Lives() {
    Listen(MsgID::GetHeart, [this](IMsg*) { return MsgRstInt::Create(count); });
    Listen(MsgID::GetHeartTime, [this](IMsg*) { return MsgRstInt::Create(seconds); });
    Listen(MsgID::GetUnlimitTime, [this](IMsg*) { return MsgRstInt::Create(unlimited); });
  }
  // The starting values mean full lives, nothing to wait for and no unlimited period.
  int count = 5, seconds = 0, unlimited = 0;
};

TEST_F(ShellTest, TheLivesButtonShowsFullTimedAndUnlimitedLives) {
  Start();
  PastSplash();
  Lives lives;
  Do("send OpenStopWnd");
  Do("wait 1");
  struct Case {
    int count, seconds, unlimitedSeconds;
    const char* text;
    const char* count_text;
    bool unlimited;
  };
  // Unlimited lives show their mark in the heart and the time the period has left beside it.
  const Case cases[] = {
      {9999, 0, 1754, "29:14", "", true}, {9999, 200, 0, "00:00", "", true},
      {5, 0, 0, "5/5", "5", false},       {3, 125, 0, "02:05", "3", false},
      {0, -4, 0, "00:00", "0", false},    {1, 6000, 0, "100:00", "1", false},
  };
  // Times are minutes and seconds: 1754 = 29 * 60 + 14 gives 29:14, and 6000 gives 100:00, as
  // minutes are not turned into hours. A time below zero shows 00:00. A count of 9999 shows the
  // unlimited mark even with no time left, and then the 200 seconds to the next life are ignored.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    lives.count = c.count;
    lives.seconds = c.seconds;
    lives.unlimited = c.unlimitedSeconds;
    // Makes the button ask for the lives again; without it the window would go on showing the
    // answers of the case before.
    Do("send RefashHeart 1");
    EXPECT_EQ(Do("ui /StopWnd/_HeartBtn 0")["node"]["text"], c.text);
    EXPECT_EQ(Do("ui /StopWnd/_HeartBtn/title2")["node"]["text"], c.count_text);
    EXPECT_EQ(Do("ui /StopWnd/_HeartBtn/_Unlimit")["node"]["visible"], c.unlimited);
  }
}

TEST_F(ShellTest, ACoinRefreshShowsTheCountAndPulsesTheIcon) {
  Start();
  PastSplash();
  Do("send OpenStopWnd");
  Do("wait 1");
  // The width at rest is measured first, so the test compares sizes and does not depend on the
  // icon's own dimensions.
  const double rest = Do("ui /StopWnd/_CoinBtn/icon")["node"]["w"];
  Do("send RefashCoin 1200");
  EXPECT_EQ(Do("ui /StopWnd/_CoinBtn 0")["node"]["text"], "1200");
  Do("frames 5");  // 80 ms into the 0.1 s growth
  // Checked while the icon is still growing: by now it must be more than 1.4 times its resting
  // width. Half a second later it has to be back.
  EXPECT_GT(Do("ui /StopWnd/_CoinBtn/icon")["node"]["w"].get<double>(), rest * 1.4);
  Do("wait 0.5");
  EXPECT_NEAR(Do("ui /StopWnd/_CoinBtn/icon")["node"]["w"].get<double>(), rest, 0.5);
}

TEST_F(ShellTest, AReopenedWindowIsBuiltAfreshAndOpensAgain) {
  Start();
  PastSplash();
  Do("send OpenStopWnd");
  // The first stay is much longer than the second on purpose: if the old opening time were kept,
  // the last report would say at least 14 seconds (10 + 1 + 3) and not 3.
  Do("wait 10");
  Do("tap /StopWnd/_CloseBtn");
  Do("wait 1");
  Do("played");
  Do("send OpenStopWnd");  // a new view; its opening time is taken again
  Do("wait 3");
  Do("tap /StopWnd/_CloseBtn");
  Do("wait 1");
  const Json played = Do("played");
  EXPECT_TRUE(HasEvent(played, "OpenStopTime", "离线时间:3")) << played.dump();
}

}  // namespace
