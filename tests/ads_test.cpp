// The advert component and the advert manager over scripted SDKs: the start after consent, the
// pacing, the banner mask, the focus rules, the app-open adverts, and every result reaching its
// caller once, on a later frame.
#include <gtest/gtest.h>

#include <climits>

#include "ad_fakes.h"
#include "frame/ads_flags.h"
#include "frame/msg_bus.h"
#include "frame/msg_sender.h"
#include "frame/player_prefs_mgr.h"
#include "frame/task_type.h"
#include "platform/headless_services.h"
#include "services/ads_mgr.h"
#include "services/ql_utils_ads.h"
#include "services/sdk_utils.h"
#include "test_support.h"
#include "ui/auto_open_mgr.h"

namespace {

constexpr const char* kVideo1 = "pelmora-rewarded-1";
constexpr const char* kVideo2 = "pelmora-rewarded-2";
constexpr const char* kInter = "pelmora-interstitial";
constexpr const char* kInterVideo = "pelmora-rewarded-interstitial";

// What the advert manager sends: tips, task reports and telemetry, in order.
class Heard : public MsgHandlerBase {
 public:
  Heard() {
    Listen(MsgID::TextTip, [this](IMsg* m) {
      lines.push_back("tip " + MsgAs<MsgString>(m).Str_);
      return nullptr;
    });
    Listen(MsgID::CompleteTask, [this](IMsg* m) {
      lines.push_back("task " + std::to_string(static_cast<int>(MsgAs<MsgTaskType>(m).TaskType_)));
      return nullptr;
    });
    Listen(MsgID::UmengLog, [this](IMsg* m) {
      auto& s = MsgAs<MsgString2>(m);
      lines.push_back("log " + s.Str1_ + " " + s.Str2_);
      return nullptr;
    });
  }
  std::vector<std::string> lines;
};

class AdsTest : public EngineTest {
 protected:
  void SetUp() override {
    assetsRoot = PELMORA_ASSETS_DIR;  // the unit ids of the settings
    StartEngine();
    bus = std::make_unique<MsgBus>();
    heard = std::make_unique<Heard>();
    sdks = eng().mainObject().AddComponent<FakeAdSdks>();
    plugin = std::make_unique<HeadlessPlugin>(720, 1280, 0);
    bridge = eng().mainObject().AddComponent<PluginUtils>(*plugin);
    ISDKUtils::inst() = bridge;
    bridge->VersionNum_ = 14;
    mgr = std::make_unique<AdsMgr>();
    mgr->InitMgr();
    ads = QlUtilsAds::inst();
  }
  void TearDown() override { ISDKUtils::inst() = nullptr; }

  // Frames of 16 ms for `seconds`, the manager ticked with each.
  void Wait(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 0.016) {
      bus->OnUpdate(16);
      Frame(16);
      mgr->OnUpdate(16);
    }
  }
  // Answers the consent question and lets every unit start its first load.
  void Consent() {
    Wait(0.05);
    ads->OkBack("NON_PERSONALIZED");
    Wait(0.05);
  }
  // A callback that records what it heard and in which frame.
  CallBackBool Recorder() {
    return [this](bool value) { heardValues.emplace_back(value, eng().frameCount()); };
  }
  // Sends `id` with a recording callback; the frame it was sent in.
  int64_t Send(MsgID id) {
    const int64_t frame = eng().frameCount();
    MsgSender::SendCb(id, Recorder());
    return frame;
  }
  void ExpectOnce(bool value, int64_t sentIn) {
    ASSERT_EQ(heardValues.size(), 1u);
    EXPECT_EQ(heardValues[0].first, value);
    EXPECT_GT(heardValues[0].second, sentIn);
  }

  std::unique_ptr<MsgBus> bus;
  std::unique_ptr<Heard> heard;
  FakeAdSdks* sdks = nullptr;
  std::unique_ptr<HeadlessPlugin> plugin;
  PluginUtils* bridge = nullptr;
  std::unique_ptr<AdsMgr> mgr;
  QlUtilsAds* ads = nullptr;
  std::vector<std::pair<bool, int64_t>> heardValues;
};

TEST_F(AdsTest, TheSdksStartOnceTheConsentIsAnsweredAndTheQuestionRepeatsMeanwhile) {
  Wait(0.05);
  EXPECT_EQ(sdks->consentRequests, std::vector<std::string>{"pub-pelmora-0001"});
  EXPECT_GE(sdks->p.initializations, 1);
  EXPECT_TRUE(sdks->p.mediationConsent);
  Wait(15);
  EXPECT_EQ(sdks->consentRequests.size(), 2u);
  ads->OkBack("LATER");  // no answer of the question: nothing starts
  EXPECT_EQ(ads->IsChildAds_, 0);
  EXPECT_FALSE(ads->VideoAds1_);
  EXPECT_EQ(MsgSender::HasVideo(), false);
  ads->OkBack("PERSONALIZED");
  EXPECT_EQ(ads->IsChildAds_, 2);
  ASSERT_TRUE(ads->VideoAds1_ && ads->VideoAds2_ && ads->InterAds_ && ads->InterVideoAds_ && ads->BtmAds_);
  EXPECT_EQ(sdks->m.metadata.size(), 3u);
  EXPECT_EQ(sdks->m.initKey, "pelmora-mediation-key");
  Wait(30);
  EXPECT_EQ(sdks->consentRequests.size(), 2u);
  // The mediation SDK's start adds its units.
  ASSERT_TRUE(sdks->m.onInit);
  sdks->m.onInit();
  EXPECT_TRUE(ads->BtmAds_->secondary() && ads->InterAds_->secondary() && ads->VideoAds1_->secondary());
  EXPECT_FALSE(ads->VideoAds2_->secondary());
}

// One request of a flow: what is loaded, how the SDK answers, and what the caller hears.
struct Flow {
  const char* name;
  MsgID message;
  const char* unit;  // the unit id whose load is filled first ("" for none)
  std::function<void(FakeAd&)> answer;
  bool expected;
};

void PrintTo(const Flow& f, std::ostream* os) {
  *os << f.name;
}

class AdsFlowTest : public AdsTest, public ::testing::WithParamInterface<Flow> {};

TEST_P(AdsFlowTest, TheCallerHearsOnceOnALaterFrame) {
  const Flow& flow = GetParam();
  Consent();
  Wait(61);  // past the interstitials' first minute
  std::shared_ptr<FakeAd> ad;
  if (*flow.unit) ad = sdks->p.FillId(flow.unit);
  const int64_t sent = Send(flow.message);
  if (ad && ad->shows > 0 && flow.answer) flow.answer(*ad);
  Wait(3);
  ExpectOnce(flow.expected, sent);
}

INSTANTIATE_TEST_SUITE_P(
    Flows, AdsFlowTest,
    ::testing::Values(
        Flow{"VideoNotLoaded", MsgID::ShowVideo, "", nullptr, false},
        Flow{"VideoWatched", MsgID::ShowVideo, kVideo1, [](FakeAd& a) { a.onImpression(); }, true},
        Flow{"VideoShowFails", MsgID::ShowVideo, kVideo1,
             [](FakeAd& a) {
               a.onShowFailed(AdError{1, "x"});
             },
             false},
        Flow{"VideoSilent", MsgID::ShowVideo, kVideo2, nullptr, false},
        Flow{"InterVideoNotLoaded", MsgID::ShowIntersVideo, "", nullptr, false},
        Flow{"InterVideoRewarded", MsgID::ShowIntersVideo, kInterVideo, [](FakeAd& a) { a.reward(); }, true},
        Flow{"InterVideoClosedEarly", MsgID::ShowIntersVideo, kInterVideo, [](FakeAd& a) { a.onClosed(); },
             false},
        Flow{"InterstitialNotLoaded", MsgID::ShowInterstitial, "", nullptr, false},
        Flow{"InterstitialOpened", MsgID::ShowInterstitial, kInter, [](FakeAd& a) { a.onOpened(); }, true},
        Flow{"InterstitialSilent", MsgID::ShowInterstitial, kInter, nullptr, true}),
    [](const ::testing::TestParamInfo<Flow>& info) { return std::string(info.param.name); });

TEST_F(AdsTest, AWatchedVideoReportsItsTasksAfterTheCallerHeard) {
  Consent();
  auto ad = sdks->p.FillId(kVideo1);
  MsgSender::ShowVideo([this](bool watched) { heard->lines.push_back(watched ? "watched" : "missed"); });
  ASSERT_EQ(ad->shows, 1);
  ad->onImpression();
  Wait(0.1);
  const std::vector<std::string> expected{"watched", "task 2", "task 14"};
  EXPECT_EQ(heard->lines, expected);
}

TEST_F(AdsTest, WithoutAReadyVideoTheTipShowsAndTheCallerHearsFalse) {
  Consent();
  const int64_t sent = Send(MsgID::ShowVideo);
  EXPECT_TRUE(heardValues.empty());  // never inside the request
  Wait(0.1);
  ExpectOnce(false, sent);
  EXPECT_EQ(heard->lines, std::vector<std::string>{"tip 广告没有准备好,请保证网络通畅"});
}

// Two ready videos: the one loaded earlier (by real time of its load) plays; on equal stamps the first.
struct Stamps {
  double first, second;
  int shownPair;
};

class AdsStampsTest : public AdsTest, public ::testing::WithParamInterface<Stamps> {};

TEST_P(AdsStampsTest, TheVideoLoadedEarlierPlaysFirst) {
  const Stamps& c = GetParam();
  Consent();
  std::shared_ptr<FakeAd> one, two;
  for (double now = eng().realtimeSinceStartup(); !one || !two; now = eng().realtimeSinceStartup()) {
    if (!one && now >= c.first) one = sdks->p.FillId(kVideo1);
    if (!two && now >= c.second) two = sdks->p.FillId(kVideo2);
    Wait(0.5);
  }
  EXPECT_EQ(ads->VideoAds1_->ReadyStamp(), static_cast<int>(c.first));
  MsgSender::ShowVideo(nullptr);
  EXPECT_EQ(one->shows, c.shownPair == 1 ? 1 : 0);
  EXPECT_EQ(two->shows, c.shownPair == 2 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Stamps, AdsStampsTest,
                         ::testing::Values(Stamps{120, 80, 2}, Stamps{80, 80, 1}, Stamps{50, 90, 1}));

TEST_F(AdsTest, ASecondRequestBeforeTheFirstFinishedLeavesTheFirstWithFalse) {
  Consent();
  auto first = sdks->p.FillId(kVideo1);
  std::vector<std::string> got;
  MsgSender::ShowVideo([&](bool v) { got.push_back(std::string("first ") + (v ? "true" : "false")); });
  // Before the advert opened, the same pair still looks ready: the second request rides on the
  // first show and hears its result.
  MsgSender::ShowVideo([&](bool v) { got.push_back(std::string("second ") + (v ? "true" : "false")); });
  ASSERT_EQ(first->shows, 1);
  first->onImpression();
  Wait(3);
  const std::vector<std::string> expected{"first false", "second true"};
  EXPECT_EQ(got, expected);
}

TEST_F(AdsTest, InterstitialsShowAtMostOnceAMinute) {
  Consent();
  struct Step {
    double at;  // seconds of real time since start
    bool shown;
  };
  std::shared_ptr<FakeAd> ready;
  for (const Step s :
       {Step{30, false}, Step{61, true}, Step{100, false}, Step{122, true}, Step{150, false}}) {
    SCOPED_TRACE(s.at);
    Wait(s.at - eng().realtimeSinceStartup());
    if (!ready) ready = sdks->p.FillId(kInter);
    ASSERT_TRUE(ready);
    heardValues.clear();
    const int64_t sent = Send(MsgID::ShowInterstitial);
    EXPECT_EQ(ready->shows, s.shown ? 1 : 0);
    if (s.shown) {
      ready->onOpened();
      ready.reset();
    }
    Wait(0.5);
    ExpectOnce(s.shown, sent);
  }
}

TEST_F(AdsTest, TheRemoveAdsFlagStopsBannersAndInterstitialsButNotVideos) {
  AdsFlags::Get().RemoveAds = true;
  Consent();
  Wait(61);
  MsgSender::SendInt(MsgID::AdsPos, 4);
  Wait(1);
  EXPECT_FALSE(QlUtilsAds::BannerShowBtm_());
  for (FakeBanner* b : sdks->p.banners) EXPECT_FALSE(b->shown);
  sdks->p.FillId(kInter);
  const int64_t sent = Send(MsgID::ShowInterstitial);
  Wait(0.1);
  ExpectOnce(true, sent);
  EXPECT_EQ(sdks->p.ads.back()->shows, 0);
  auto video = sdks->p.FillId(kVideo1);
  MsgSender::ShowVideo(nullptr);
  EXPECT_EQ(video->shows, 1);
  EXPECT_FALSE(bridge->IsOpenAdAvailable());
}

TEST_F(AdsTest, TheBannerMaskOfTheTopWindowPlacesTheBanners) {
  Consent();
  struct Step {
    int mask;
    bool bottom, big;
    BannerPosition bigAt;
  };
  const Step steps[] = {
      {4, true, false, BannerPosition::Top},     {6, true, true, BannerPosition::Top},
      {8, false, true, BannerPosition::Bottom},  {10, false, true, BannerPosition::Bottom},
      {0, false, false, BannerPosition::Bottom},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.mask);
    MsgSender::SendInt(MsgID::AdsPos, s.mask);
    Wait(0.1);
    // Every banner view that waits loads now.
    for (FakeBanner* b : sdks->p.banners)
      if (b->onLoaded) std::exchange(b->onLoaded, nullptr)();
    Wait(0.1);
    bool bottom = false, big = false;
    BannerPosition bigAt = BannerPosition::Top;
    for (FakeBanner* b : sdks->p.banners) {
      if (b->destroyed) continue;
      if (b->id == "pelmora-banner-bottom") bottom = b->shown;
      if (b->id == "pelmora-banner-big") {
        big = b->shown;
        bigAt = b->position;
      }
    }
    EXPECT_EQ(bottom, s.bottom);
    EXPECT_EQ(big, s.big);
    if (s.big) {
      EXPECT_EQ(bigAt, s.bigAt);
    }
  }
  EXPECT_EQ(mgr->AdsPos_, 0);
}

class AdsFocusTest : public AdsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AdsFocusTest, AFocusRegainedAfterTwentySecondsShowsAnInterstitialOnlyWhenThePlayerHadClicked) {
  const bool clicked = GetParam();
  Consent();
  Wait(61);
  auto inter = sdks->p.FillId(kInter);
  QlUtilsAds::isTouch() = clicked;
  eng().SetFocus(false);
  EXPECT_EQ(plugin->badge(), 1);
  EXPECT_FALSE(QlUtilsAds::isTouch());
  Wait(21);
  eng().SetFocus(true);
  EXPECT_EQ(inter->shows, clicked ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Clicked, AdsFocusTest, ::testing::Bool());

TEST_F(AdsTest, AQuickReturnShowsTheAppOpenAdvertAndHoldsTheInterstitialBackForHalfAMinute) {
  bridge->FreeOpenNum_ = 4;  // the fourth counted launch
  Consent();
  Wait(61);
  auto inter = sdks->p.FillId(kInter);
  // Back within 20 s: the app-open advert.
  sdks->o.available = true;
  eng().SetFocus(false);
  Wait(5);
  eng().SetFocus(true);
  EXPECT_EQ(sdks->o.shows, 1);
  // Away for 21 s after a click, twice, within 30 + 20 s of that advert: no interstitial.
  for (int i = 0; i < 2; ++i) {
    QlUtilsAds::isTouch() = true;
    eng().SetFocus(false);
    Wait(21);
    eng().SetFocus(true);
    EXPECT_EQ(inter->shows, 0) << i;
  }
  QlUtilsAds::isTouch() = true;
  eng().SetFocus(false);
  Wait(21);
  eng().SetFocus(true);
  EXPECT_EQ(inter->shows, 1);
  EXPECT_EQ(sdks->o.shows, 1);
}

TEST_F(AdsTest, AppOpenAdvertsReloadEveryMinuteWhileNoneIsAvailable) {
  Wait(60);
  EXPECT_EQ(sdks->o.reloads, 0);
  Wait(0.1);
  EXPECT_EQ(sdks->o.reloads, 1);
  sdks->o.available = true;
  Wait(70);
  EXPECT_EQ(sdks->o.reloads, 1);
  sdks->o.available = false;
  Wait(0.05);
  EXPECT_EQ(sdks->o.reloads, 2);  // the minute has passed: at once
}

TEST_F(AdsTest, ThePlatformsShowOpenAdReachesTheAdvertsFromTheFourthLaunch) {
  for (int launch = 1; launch <= 5; ++launch) {
    SCOPED_TRACE(launch);
    bridge->SetAbOpen(true);
    sdks->o.available = true;
    const int before = sdks->o.shows;
    bridge->ShowOpenAd();
    EXPECT_EQ(sdks->o.shows - before, launch >= 4 ? 1 : 0);
    EXPECT_EQ(sdks->o.enabled, launch >= 4);
  }
}

// The stored launch count is read within 0 and the largest count: a damaged or edited store can
// neither overflow the count (and so turn app-open adverts off) nor set the first launches again.
TEST_F(AdsTest, AStoredLaunchCountOutOfRangeIsReadWithinTheCounts) {
  struct Case {
    int stored;
    int counted;  // the launch this one counts as
    bool enabled;
  };
  const Case cases[] = {{INT_MAX, PlayerPrefsMgr::CountMax_ + 1, true},
                        {PlayerPrefsMgr::CountMax_, PlayerPrefsMgr::CountMax_ + 1, true},
                        {INT_MIN, 1, false},
                        {-7, 1, false},
                        {3, 4, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    PlayerPrefsMgr::SetInt("OpenScreenNum", c.stored);
    bridge->SetAbOpen(true);
    EXPECT_EQ(bridge->FreeOpenNum_, c.counted);
    EXPECT_EQ(PlayerPrefsMgr::GetInt("OpenScreenNum", 0), c.counted);
    EXPECT_EQ(sdks->o.enabled, c.enabled);
  }
}

// On a long session an app-open advert goes before a rewarded advert; each launch before this one
// brings that moment ten seconds nearer.
TEST_F(AdsTest, ALongSessionAddsAnAppOpenAdvertBeforeARewardedOne) {
  bridge->FreeOpenNum_ = 4;
  AutoOpenMgr::LaunchCount_() = 100;  // from 15000 s to 14000 s
  Consent();
  while (eng().realtimeSinceStartup() < 13990) {
    Frame(1000);
    mgr->OnUpdate(992);
  }
  Wait(0.1);
  struct Step {
    double at;
    int appOpen;
  };
  for (const Step step : {Step{13995, 0}, Step{14001, 1}, Step{14010, 2}}) {
    SCOPED_TRACE(step.at);
    Wait(step.at - eng().realtimeSinceStartup());
    sdks->p.FillId(kVideo1);
    ASSERT_TRUE(QlUtilsAds::CanLookVideo());
    sdks->o.available = true;
    MsgSender::ShowVideo(nullptr);
    EXPECT_EQ(sdks->o.shows, step.appOpen);
    for (const auto& ad : sdks->p.ads)
      if (ad->shows && ad->onImpression) std::exchange(ad->onImpression, nullptr)();
    Wait(0.5);
  }
  EXPECT_EQ(mgr->ExtraOpenAdNum_, 2);
  const auto& lines = heard->lines;
  EXPECT_NE(std::find(lines.begin(), lines.end(), "log AddOpenAd 2"), lines.end());
}

TEST_F(AdsTest, WithoutAnInterstitialTheAppOpenAdvertStandsIn) {
  bridge->FreeOpenNum_ = 4;
  Consent();
  Wait(61);
  sdks->o.available = true;
  const int64_t sent = Send(MsgID::ShowInterstitial);
  EXPECT_EQ(sdks->o.shows, 1);
  Wait(0.1);
  ExpectOnce(false, sent);  // no interstitial was shown
  EXPECT_NE(std::find(heard->lines.begin(), heard->lines.end(), "log SwitchInterAds OpenAds"),
            heard->lines.end());
}

TEST_F(AdsTest, PauseAndResumeReachTheMediationSdk) {
  eng().SetPaused(true);
  eng().SetPaused(false);
  EXPECT_EQ(sdks->m.pauses, (std::vector<bool>{true, false}));
}

}  // namespace
