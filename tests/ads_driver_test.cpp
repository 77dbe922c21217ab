// The adverts under the driver on the simulated networks: every flow hears its result once with the
// networks ready, empty, failing, closed early, slow or off; the ads commands; the consent dialog;
// the banners; the stop window after four idle minutes; the addresses the game opens.
#include <gtest/gtest.h>

#include "driver_fixture.h"
#include "frame/isdk_utils.h"
#include "frame/msg_sender.h"
#include "services/ql_utils_ads.h"
#include "services/sim_ad_network.h"
#include "toolkit/ui_root.h"
#include "toolkit/ui_text.h"
#include "ui/ad_views.h"

namespace {

// Each test plays a whole game session by sending text commands and checking the JSON that comes
// back, through Do in the usual case and through session->Handle where a refusal is the expected
// answer. Where a test touches the engine's own objects, Bind first makes the session's run state
// current, and Request does this by itself. An advert request only starts things: the test must
// run frames afterwards, and the callback then adds its value and frame number to heard, to be
// compared with sentIn. The parameterized test further down puts the same three requests to
// several network conditions.
class AdsDriverTest : public DriverFixture {
 protected:
  void Bind() { engine::RunState::MakeCurrent(&session->engine().run()); }
  // Sends `id` with a callback as a window of the game would; what it hears lands in `heard`.
  void Request(MsgID id) {
    Bind();
    // Read before the message goes out, so a callback fired inside SendCb would carry this same
    // frame number and fail the check for a later frame.
    sentIn = session->engine().frameCount();
    // Entries are added and never replaced, so a callback that fires twice shows up as a size of
    // 2. A test that sends several requests has to clear heard between them.
    MsgSender::SendCb(id, [this](bool v) { heard.emplace_back(v, session->engine().frameCount()); });
  }
  // Runs frames until game time reaches `seconds`.
  void Until(double seconds) {
    // Running zero frames only reads the clock. The target counts from the start of game time,
    // splash included: if 5 s have already gone, Until(65) waits 60 more, and a target already
    // passed waits not at all.
    const double now = Do("frames 0")["time_ms"].get<double>() / 1000;
    if (seconds > now) Do("wait " + std::to_string(seconds - now));
  }
  bool HasUrl(const Json& played, const std::string& url) {
    for (const Json& u : played["urls"])
      if (u == url) return true;
    return false;
  }
  // An event is an array whose first two entries are the name and the label; both must match
  // exactly, and further entries are ignored.
  bool HasEvent(const Json& played, const std::string& name, const std::string& label) {
    for (const Json& e : played["events"])
      if (e[0] == name && e[1] == label) return true;
    return false;
  }

  std::vector<std::pair<bool, int64_t>> heard;
  int64_t sentIn = 0;
};

// What the networks do, and what each advert request hears then.
struct Condition {
  const char* name;
  // Sent after Start but before the splash is passed, so the condition already holds when play
  // begins.
  std::vector<std::string> commands;
  // The expected answers to ShowVideo, ShowIntersVideo and ShowInterstitial, in that order.
  bool video, interVideo, interstitial;
};

// GoogleTest finds this by argument-dependent lookup and prints the readable name for a failing
// parameter instead of its raw bytes.
void PrintTo(const Condition& c, std::ostream* os) {
  *os << c.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in testing::Test a second
// time, next to the one the fixture already derives from.
class AdsConditionTest : public AdsDriverTest, public ::testing::WithParamInterface<Condition> {};

TEST_P(AdsConditionTest, EveryRequestHearsOnceOnALaterFrame) {
  const Condition& c = GetParam();
  Start();
  for (const std::string& line : c.commands) Do(line);
  PastSplash();
  // Interstitials are held back during the first minute, so an earlier request would hear false
  // even with the networks ready.
  Until(65);
  struct Ask {
    MsgID id;
    bool expected;
  };
  // The three requests share one session and run 8 s apart, which lets one advert end before the
  // next is asked for. The interstitial therefore comes last, about 16 s after the video.
  for (const Ask ask : {Ask{MsgID::ShowVideo, c.video}, Ask{MsgID::ShowIntersVideo, c.interVideo},
                        Ask{MsgID::ShowInterstitial, c.interstitial}}) {
    SCOPED_TRACE(std::string(MsgIDName(ask.id)));
    heard.clear();
    Request(ask.id);
    Do("wait 8");
    // An assertion rather than an expectation, because the next lines index heard[0].
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].first, ask.expected);
    EXPECT_GT(heard[0].second, sentIn);
    EXPECT_TRUE(Do("ads")["showing"].is_null());  // every advert has ended, and play goes on
  }
}

// The names become part of the test names, so they must be unique and hold only letters and
// digits. With failing or early-closed adverts the interstitial still answers true, since opening
// is enough for it. The last row expects no rewarded interstitial from the mediation network
// alone, though it does fill the other two.
INSTANTIATE_TEST_SUITE_P(
    Networks, AdsConditionTest,
    ::testing::Values(
        Condition{"Ready", {}, true, true, true},
        Condition{"Empty", {"ads rewarded empty", "ads interstitial empty"}, false, false, false},
        Condition{"FailingMidShow", {"ads outcome failed"}, false, false, true},
        Condition{"ClosedEarly", {"ads outcome closed"}, false, false, true},
        Condition{"Slow", {"ads latency 70"}, false, false, false},
        Condition{"Off", {"ads network primary off", "ads network secondary off"}, false, false, false},
        Condition{"OnlyTheMediationNetwork", {"ads network primary off"}, true, false, true}),
    [](const ::testing::TestParamInfo<Condition>& info) { return std::string(info.param.name); });

TEST_F(AdsDriverTest, ASlowNetworkFillsLaterAndAVideoCountsOnceItsImpressionIsRecorded) {
  Start();
  Do("ads latency 20");
  PastSplash();
  // Nothing can have loaded yet with a latency of 20; the 25 s wait below goes past it.
  EXPECT_EQ(Do("ads")["loaded"]["rewarded"], 0);
  Do("wait 25");
  EXPECT_GT(Do("ads")["loaded"]["rewarded"].get<int>(), 0);
  Request(MsgID::ShowVideo);
  Do("wait 1.5");
  EXPECT_EQ(Do("ads")["showing"], "rewarded");
  EXPECT_EQ(Do("ui /Ads/AdScreen/_Reward")["node"]["text"], "Reward in 4s");
  // The primary network's video counts as watched once its impression is recorded, while it
  // still plays.
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_TRUE(heard[0].first);
  // Long enough for the advert to end. The size must still be 1 afterwards, so the end of the
  // video does not answer the request a second time.
  Do("wait 5");
  EXPECT_TRUE(Do("ads")["showing"].is_null());
  EXPECT_EQ(heard.size(), 1u);
}

TEST_F(AdsDriverTest, ThePlayerClosesAnInterstitialOnlyOnceItsCloseButtonShows) {
  Start();
  PastSplash();
  Until(61);
  Bind();
  // Set on the simulated networks directly, which is why Bind comes first. From here the advert
  // stays open until a tap closes it.
  SimAdSdks::Find()->control().outcome = AdOutcome::Player;  // as on the desktop: no simulated viewer
  Request(MsgID::ShowInterstitial);
  Do("frames 2");
  EXPECT_EQ(Do("ads")["showing"], "interstitial");
  // The refusal and the count of 3 belong together: the button cannot be touched while the
  // countdown still runs.
  EXPECT_EQ(session->Handle("tap /Ads/AdScreen/_CloseBtn")["error"], "not touchable");
  EXPECT_EQ(Do("ui /Ads/AdScreen/_Count/title")["node"]["text"], "3");
  // Meanwhile nothing of the game below can be touched.
  EXPECT_EQ(session->Handle("tap /DadadWnd/_Setting")["error"], "not touchable");
  Do("wait 10");
  EXPECT_EQ(Do("ads")["showing"], "interstitial");  // the player takes their time
  // Reading the record also empties it, so the list read after the tap holds just the address that
  // the tap opened.
  Do("played");
  Do("tap /Ads/AdScreen/_GetBtn");
  Do("frames 1");
  const Json urls = Do("played")["urls"];
  ASSERT_EQ(urls.size(), 1u);
  // rfind with position 0 tests for a prefix. The rest names the advertised app, which this test
  // leaves open.
  EXPECT_EQ(urls[0].get<std::string>().rfind("market://details?id=com.pelmora.", 0), 0u) << urls.dump();
  Do("tap /Ads/AdScreen/_CloseBtn");
  Do("frames 2");
  EXPECT_TRUE(Do("ads")["showing"].is_null());
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_TRUE(heard[0].first);  // an interstitial counts once it opened
}

// Closing early has to happen before the reward is earned, hence the tap only 2 s after the
// request. On the primary network the impression would already have answered true by then.
TEST_F(AdsDriverTest, ThePlayerWhoClosesARewardedAdvertEarlyGetsNoReward) {
  Start();
  Do("ads network primary off");  // the mediation network's video, which counts only its reward
  PastSplash();
  Do("wait 2");
  Bind();
  SimAdSdks::Find()->control().outcome = AdOutcome::Player;
  Request(MsgID::ShowVideo);
  Do("wait 2");
  EXPECT_EQ(Do("ads")["showing"], "rewarded");
  Do("tap /Ads/AdScreen/_CloseBtn");
  Do("wait 2");
  EXPECT_TRUE(Do("ads")["showing"].is_null());
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_FALSE(heard[0].first);
}

TEST_F(AdsDriverTest, AReturnAfterTwentySecondsShowsAnInterstitialOnlyWhenThePlayerHadClicked) {
  for (const bool clicked : {true, false}) {
    SCOPED_TRACE(clicked);
    // Each pass gets its own store file, so nothing saved by the clicked pass can influence the
    // idle one.
    Start({"--store", (dir.path() / (clicked ? "clicked.db" : "idle.db")).string()});
    PastSplash();
    Do("send OpenStopWnd");
    // Past the interstitials' first minute; otherwise the clicked pass would show nothing either.
    Until(62);
    if (clicked) {
      Do("tap /StopWnd/_Setting");  // any click in a window
      Bind();
      EXPECT_TRUE(QlUtilsAds::isTouch());
    }
    Do("lifecycle focus-lost");
    Bind();
    // Losing focus clears the touch flag, so the click has to be noted at that moment to still
    // count on the return 21 s later.
    EXPECT_FALSE(QlUtilsAds::isTouch());
    Do("wait 21");
    Do("lifecycle focus-gained");
    Do("frames 2");
    const Json showing = Do("ads")["showing"];
    if (clicked)
      EXPECT_EQ(showing, "interstitial");
    else
      EXPECT_TRUE(showing.is_null());
    // Ends this game before the next pass starts another.
    session.reset();
  }
}

TEST_F(AdsDriverTest, TheAdsCommandsFollowTheirForms) {
  Start();
  struct Line {
    const char* line;
    bool ok;
  };
  // The refused lines cover an unknown format, state, outcome or network, a missing word, a
  // surplus word, and latencies that are negative, not a number or too large.
  for (const Line l : {Line{"ads rewarded ready", true},
                       Line{"ads interstitial empty", true},
                       Line{"ads openad ready", true},
                       Line{"ads outcome watched", true},
                       Line{"ads outcome closed", true},
                       Line{"ads outcome failed", true},
                       Line{"ads latency 0", true},
                       Line{"ads latency 2.5", true},
                       Line{"ads network primary off", true},
                       Line{"ads network secondary on", true},
                       Line{"ads banner ready", false},
                       Line{"ads rewarded full", false},
                       Line{"ads rewarded", false},
                       Line{"ads outcome", false},
                       Line{"ads outcome skipped", false},
                       Line{"ads latency", false},
                       Line{"ads latency -1", false},
                       Line{"ads latency nan", false},
                       Line{"ads latency 1e9", false},
                       Line{"ads network tertiary off", false},
                       Line{"ads network primary", false},
                       Line{"ads network primary maybe", false},
                       Line{"ads \"rewarded\" ready extra", false}}) {
    // Handle hands a refusal back as an ordinary answer, which must then carry an error text.
    const Json answer = session->Handle(l.line);
    EXPECT_EQ(answer["ok"], l.ok) << l.line << " -> " << answer.dump();
    if (!l.ok) {
      EXPECT_TRUE(answer["error"].is_string()) << l.line;
    }
  }
  const Json report = Do("ads");
  std::vector<std::string> formats;
  for (const auto& [format, n] : report["loaded"].items()) formats.push_back(format);
  const std::vector<std::string> expected{"banner", "interstitial", "rewarded", "rewarded_interstitial",
                                          "openad"};
  // The order counts as well. Alphabetically openad would stand third, so a Json type that sorts
  // its keys would fail here.
  EXPECT_EQ(formats, expected);
  EXPECT_TRUE(report["showing"].is_null());
}

TEST_F(AdsDriverTest, TheNetworksKeepTheirSettingsAcrossARelaunch) {
  Start();
  Do("ads rewarded empty");
  Do("ads interstitial empty");
  PastSplash();
  Do("wait 2");
  Do("relaunch");
  PastSplash();
  Do("wait 2");
  const Json loaded = Do("ads")["loaded"];
  EXPECT_EQ(loaded["rewarded"], 0);
  EXPECT_EQ(loaded["interstitial"], 0);
  // The banners prove that loading did take place after the relaunch, so the two zeros above come
  // from the kept settings and not from asking too soon.
  EXPECT_GT(loaded["banner"].get<int>(), 0);
}

TEST_F(AdsDriverTest, TheConsentQuestionIsAskedOnceAndRemembered) {
  Start({"--consent", "ask"});
  PastSplash();
  Do("frames 5");
  const Json dialog = Do("ui /Ads/ConsentDlg 0")["node"];
  EXPECT_TRUE(dialog["shown"].get<bool>());
  Do("wait 20");  // asked again meanwhile: still one dialog, nothing loads
  EXPECT_EQ(Do("ui /Ads 1")["node"]["children"].size(), 1u);
  EXPECT_EQ(Do("ads")["loaded"]["rewarded"], 0);
  Do("played");
  Do("tap /Ads/ConsentDlg/_Privacy");
  Do("frames 2");
  EXPECT_TRUE(HasUrl(Do("played"), "https://pelmora.example/privacy"));
  // The same dialog is still there to be tapped: opening the privacy page does not answer the
  // question.
  Do("tap /Ads/ConsentDlg/_NonPersonalized");
  Do("wait 2");
  // The dialog is gone and not merely hidden, since its path no longer resolves.
  EXPECT_EQ(session->Handle("ui /Ads/ConsentDlg")["ok"], false);
  EXPECT_GT(Do("ads")["loaded"]["rewarded"].get<int>(), 0);
  EXPECT_EQ(Do("store get AdsConsent str")["value"], "NON_PERSONALIZED");
  Do("wait 2");
  Do("relaunch");
  PastSplash();
  Do("frames 5");
  EXPECT_EQ(session->Handle("ui /Ads/ConsentDlg")["ok"], false);
  Do("wait 2");
  EXPECT_GT(Do("ads")["loaded"]["rewarded"].get<int>(), 0);
}

// The adverts and the consent question cover whatever the game plays over its windows: the goal
// intro's collecting icons and the reward flights stay below them, only the text tip above.
TEST_F(AdsDriverTest, AdvertsAndTheConsentQuestionStandAboveEveryEffect) {
  Start({"--consent", "ask"});
  PastSplash();
  Bind();
  // Every child of the root drawn after the advert layer: only the tip may be.
  auto above = [] {
    std::vector<std::string> names;
    const toolkit::UiRoot& root = *toolkit::UiRoot::Inst();
    bool past = false;
    for (const auto& child : root.children()) {
      // The flag is updated after this check, so the advert layer itself is not listed, only the
      // children that follow it.
      if (past && child->name != "TipText") names.push_back(child->name);
      past = past || child.get() == AdsLayer();
    }
    return names;
  };
  bool effectsSeen = false;
  // Steps one frame at a time and stops at the first frame in which the root has more than three
  // children, so the order is checked while an effect is present. It gives up after 200 frames.
  for (int frame = 0; frame < 200 && !effectsSeen; ++frame) {
    Do("frames 1");
    effectsSeen = toolkit::UiRoot::Inst()->numChildren() > 3;
  }
  ASSERT_TRUE(effectsSeen) << "the goal intro played no effect over the level";
  ASSERT_TRUE(Do("ui /Ads/ConsentDlg 0")["node"]["shown"].get<bool>());
  EXPECT_EQ(above(), std::vector<std::string>{});
  Do("tap /Ads/ConsentDlg/_NonPersonalized");
  Do("wait 3");

  // A reward flight under way when a rewarded advert opens flies behind it.
  Bind();
  MsgSender::PlayLoopBeizer({100, 100}, {600, 1200}, nullptr, nullptr, 1.6f, "", 8, 150);
  Request(MsgID::ShowVideo);
  Do("frames 5");
  ASSERT_EQ(Do("ads")["showing"], "rewarded");
  EXPECT_EQ(above(), std::vector<std::string>{});
  Bind();
  MsgSender::SendStr(MsgID::TextTip, "广告没有准备好,请保证网络通畅");
  // The last child is drawn on top, so the tip stands above the open advert.
  EXPECT_EQ(toolkit::UiRoot::Inst()->children().back()->name, "TipText");
}

TEST_F(AdsDriverTest, BannersFollowTheTopWindowAndATapOpensTheAppsStorePage) {
  Start();
  PastSplash();
  Do("wait 2");
  // The game window asks for the bottom banner: a strip along the bottom of the screen.
  const Json strip = Do("ui /Ads/AdBanner 0")["node"];
  EXPECT_TRUE(strip["shown"].get<bool>());
  EXPECT_EQ(strip["w"], 720);
  // The strip's lower edge meets the screen's, at a height of 1280.
  EXPECT_EQ(strip["y"].get<double>() + strip["h"].get<double>(), 1280);
  EXPECT_FALSE(Do("ui /Ads/AdRect 0")["node"]["shown"].get<bool>());
  Do("played");
  Do("tap /Ads/AdBanner");
  EXPECT_TRUE(HasUrl(Do("played"), "market://details?id=com.pelmora.pebblegarden"));
  // The stop window asks for the big banner at the top as well.
  Do("send OpenStopWnd");
  Do("wait 1");
  const Json rect = Do("ui /Ads/AdRect 0")["node"];
  EXPECT_TRUE(rect["shown"].get<bool>());
  EXPECT_EQ(rect["y"], 0);
  EXPECT_EQ(rect["w"], 300);
}

TEST_F(AdsDriverTest, TheStopWindowOpensInPlayAfterFourMinutesWithoutATouch) {
  Start();
  PastSplash();
  Do("drag 0 1 2");  // a touch in play
  // The idle time counts from the drag: 235 s stays under the limit of 240, and the 6 s wait below
  // takes it to 241.
  Do("wait 235");
  EXPECT_EQ(Do("windows")["windows"].size(), 1u);
  Do("played");
  Do("wait 6");
  const Json windows = Do("windows")["windows"];
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows[1]["name"], "StopWnd");
  const Json played = Do("played");
  EXPECT_TRUE(HasEvent(played, "Brightness", "触发降低屏幕亮度")) << played.dump();
  // One dim and one stop window, however long it stays idle.
  Do("wait 250");
  EXPECT_EQ(Do("windows")["windows"].size(), 2u);
  int dims = 0;
  const Json later = Do("played");
  // The earlier reading already took the first dimming out of the record, so zero means that no
  // second one followed.
  for (const Json& e : later["events"]) dims += e[0] == "Brightness";
  EXPECT_EQ(dims, 0);
  // Closing it shows an interstitial.
  Do("tap /StopWnd/_CloseBtn");
  Do("wait 1");
  EXPECT_EQ(Do("ads")["showing"], "interstitial");
}

TEST_F(AdsDriverTest, TheBridgeOpensOnlyCheckedAddressesAndEncodesAnEmail) {
  Start();
  PastSplash();
  Do("played");
  Bind();
  ISDKUtils* bridge = ISDKUtils::inst();
  ASSERT_TRUE(bridge);
  // None of these may reach the list of opened addresses, and each must leave one warning, which
  // gives the 6 counted at the end.
  for (const char* refused : {"javascript:alert(1)", "file:///etc/passwd", "-n https://pelmora.example",
                              "https://pelmora.example/\n--help", "intent://x", "https:///nohost"})
    bridge->OpenURL(refused);
  bridge->JumpAppStoreUrl("market://details?id=com.pelmora.cometcourier");
  bridge->JumpAppStore();
  bridge->JumpYoutubeURL("pelmora channel");
  // A space becomes %20 and a line break %0A, and the shell characters are encoded too, while the
  // recipient keeps its plus sign.
  bridge->SendEmail("help+dots@pelmora.example", "Hi & bye", "line one\nline two; $(rm -rf ~)",
                    "no mail app");
  const Json played = Do("played");
  const std::vector<std::string> expected{"market://details?id=com.pelmora.cometcourier",
                                          "market://details?id=com.pelmora.dots",
                                          "https://pelmora.example/videos/pelmora%20channel",
                                          "mailto:help+dots@pelmora.example?subject=Hi%20%26%20bye&body=line%"
                                          "20one%0Aline%20two%3B%20%24%28rm%20-rf%20~%29"};
  // Compares the whole list in order, so a refused address that slipped through would fail here as
  // well.
  EXPECT_EQ(played["urls"], Json(expected));
  int refusals = 0;
  for (const Json& line : played["logs"]) refusals += line[0] == "warning";
  EXPECT_EQ(refusals, 6);
}

TEST_F(AdsDriverTest, TheBridgeAnswersFromTheSettingsAndKeepsTheDeviceId) {
  Start();
  PastSplash();
  Bind();
  ISDKUtils* bridge = ISDKUtils::inst();
  EXPECT_EQ(bridge->PackageName_, "com.pelmora.dots");
  EXPECT_EQ(bridge->VersionNum_, 14);
  EXPECT_EQ(bridge->GetPkgName(), "com.pelmora.dots");
  EXPECT_EQ(bridge->RequestSign(), "pelmora||desktop");
  EXPECT_FALSE(bridge->CheckAppInstalled("com.pelmora.cometcourier"));
  const std::string id = bridge->GetDeviceID();
  // 32 characters of id followed by the two bars. The id must be the same on a second call and
  // after a relaunch, so it cannot be made afresh each time.
  ASSERT_EQ(id.size(), 34u);
  EXPECT_EQ(id.substr(32), "||");
  EXPECT_EQ(bridge->GetDeviceID(), id);
  Do("relaunch");
  PastSplash();
  Bind();
  EXPECT_EQ(ISDKUtils::inst()->GetDeviceID(), id);
}

// Every text of the advert views and the consent dialog stays inside its box in every language.
TEST_F(AdsDriverTest, NoAdvertTextOverflowsItsBoxInAnyLanguage) {
  for (const char* lang :
       {"English", "German", "French", "Spanish", "Portuguese", "Russian", "Arabic", "Japanese", "Korean",
        "Vietnamese", "Indonesian", "ChineseSimplified", "ChineseTraditional"}) {
    SCOPED_TRACE(lang);
    Start({"--lang", lang});
    Do("frames 1");
    Bind();
    {
      std::vector<std::unique_ptr<AdBannerView>> banners;
      std::vector<std::unique_ptr<AdScreenView>> screens;
      for (const MakerApp& app : MakerApps()) {
        // A wide strip, a narrow strip and the big rectangle, each with every app, since the room
        // for text differs with the size.
        for (auto [w, h] : {std::pair{720.0f, 50.0f}, std::pair{320.0f, 50.0f}, std::pair{300.0f, 250.0f}})
          banners.push_back(std::make_unique<AdBannerView>(w, h, app, nullptr));
        for (AdScreenKind kind :
             {AdScreenKind::Interstitial, AdScreenKind::Rewarded, AdScreenKind::AppOpen}) {
          screens.push_back(std::make_unique<AdScreenView>(kind, app, AdScreenView::Taps{}));
          // Puts a countdown text on the screen, so that it is measured too.
          screens.back()->SetSecondsLeft(5);
        }
      }
      ConsentDialog dialog(ConsentDialog::Taps{});
      // Held in a std::function captured by reference because the lambda calls itself for the
      // children. Empty texts are skipped, and a box may be exceeded by at most 1 unit.
      std::function<void(toolkit::UiObject&)> check = [&](toolkit::UiObject& o) {
        if (auto* text = dynamic_cast<toolkit::UiText*>(&o); text && !text->text().empty()) {
          const toolkit::TextSize size = text->textSize();
          EXPECT_LE(size.width, text->width() + 1) << text->name << ": " << text->text();
          EXPECT_LE(size.height, text->height() + 1) << text->name << ": " << text->text();
        }
        if (auto* com = dynamic_cast<toolkit::UiComponent*>(&o))
          for (const auto& child : com->children()) check(*child);
      };
      check(*AdsLayer());
      screens.back()->SetRewarded();
      check(*screens.back()->view());
    }  // the views go before their game
    session.reset();
  }
}

}  // namespace
