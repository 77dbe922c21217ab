// The advert units and containers over scripted SDKs: loads over the ids, reloads, the
// interstitial watchdog, expiry, and one result per show whatever the SDK does.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "ad_fakes.h"
#include "frame/msg_bus.h"
#include "frame/msg_handler.h"
#include "services/ad_containers.h"
#include "test_support.h"

namespace {

// Raises an SDK event the unit subscribed to (a copy: the handler may replace itself).
void Fire(const std::function<void()>& handler) {
  if (!handler) return;
  std::function<void()> copy = handler;
  copy();
}

class AdUnitsTest : public EngineTest {
 protected:
  void SetUp() override {
    StartEngine();
    sdks = eng().mainObject().AddComponent<FakeAdSdks>();
  }
  // One 16-ms frame, then one poll of `unit`.
  int Step(AdUnit& unit) {
    Frame(16);
    return unit.Poll();
  }
  // Polls every 16 ms for `seconds`; the results other than -1 with the time they came.
  std::vector<std::pair<int, double>> Run(AdUnit& unit, double seconds) {
    std::vector<std::pair<int, double>> results;
    for (double t = 0; t < seconds; t += 0.016)
      if (const int r = Step(unit); r != -1) results.emplace_back(r, eng().realtimeSinceStartup());
    return results;
  }

  FakeAdSdks* sdks = nullptr;
};

TEST_F(AdUnitsTest, AUnitLoadsOnItsSecondPollTriesTheNextIdAndRetriesAfterItsDelay) {
  VideoAds unit({"first", "second"});
  Step(unit);
  EXPECT_TRUE(sdks->p.loads.empty());
  Step(unit);
  ASSERT_EQ(sdks->p.loads.size(), 1u);
  EXPECT_EQ(sdks->p.loads[0].id, "first");
  ASSERT_TRUE(sdks->p.Fail(AdFormat::Rewarded));
  ASSERT_EQ(sdks->p.loads.size(), 1u);
  EXPECT_EQ(sdks->p.loads[0].id, "second");
  ASSERT_TRUE(sdks->p.Fail(AdFormat::Rewarded));
  EXPECT_EQ(unit.State_, AdState::NONE);
  // Nothing more until 20 s after the load started, then the first id again.
  Run(unit, 19.8);
  EXPECT_TRUE(sdks->p.loads.empty());
  Run(unit, 0.3);
  ASSERT_EQ(sdks->p.loads.size(), 1u);
  EXPECT_EQ(sdks->p.loads[0].id, "first");
}

TEST_F(AdUnitsTest, AnInterstitialWhoseSdkSaysNothingCountsAsShownOnThe63rdPoll) {
  // Both SDKs' interstitials, loaded; each says how its SDK tells of the show afterwards.
  struct Case {
    const char* what;
    std::function<std::unique_ptr<AdUnit>()> loaded;
    std::function<void()> lateEvents;
  };
  const Case cases[] = {
      {"the primary SDK's",
       [&] {
         auto unit = std::make_unique<InterstitialAds>(std::vector<std::string>{"inter"});
         Step(*unit);
         Step(*unit);
         EXPECT_TRUE(sdks->p.Fill(AdFormat::Interstitial));
         return unit;
       },
       [&] {
         Fire(sdks->p.ads.back()->onOpened);
         Fire(sdks->p.ads.back()->onClosed);
       }},
      {"the mediation SDK's",
       [&] {
         auto unit = std::make_unique<MedInterstitialAds>(std::vector<std::string>{}, sdks->m);
         Step(*unit);
         Step(*unit);
         Fire(sdks->m.ev.interReady);
         return unit;
       },
       [&] {
         Fire(sdks->m.ev.interOpened);
         Fire(sdks->m.ev.interClosed);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<AdUnit> unit = c.loaded();
    ASSERT_EQ(unit->State_, AdState::DONE);
    unit->Show();
    int polls = 0, result = -1;
    while (result == -1 && polls < 200) {
      result = Step(*unit);
      ++polls;
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(polls, 63);
    EXPECT_NE(unit->State_, AdState::SHOW);
    // The SDK's late events of that show give no second result.
    c.lateEvents();
    EXPECT_TRUE(Run(*unit, 1).empty());
  }
}

// A rewarded show as a script of SDK events; each unit kind answers with one result.
enum class Ev { Open, Impression, Reward, Close, Fail };
struct Script {
  const char* name;
  std::vector<std::pair<double, Ev>> events;  // seconds after the show
  int video, interVideo, mediation;           // the one result of each kind
  double within;                              // seconds after the show by which it came
};

void PrintTo(const Script& s, std::ostream* os) {
  *os << s.name;
}

class RewardedScriptTest : public AdUnitsTest, public ::testing::WithParamInterface<Script> {
 protected:
  // The script's events on a shown advert of the primary SDK.
  static std::function<void(Ev)> PrimaryEvents(std::shared_ptr<FakeAd> ad) {
    return [ad](Ev e) {
      if (e == Ev::Open) Fire(ad->onOpened);
      if (e == Ev::Impression) Fire(ad->onImpression);
      if (e == Ev::Reward) Fire(ad->reward);
      if (e == Ev::Close) Fire(ad->onClosed);
      if (e == Ev::Fail && ad->onShowFailed) ad->onShowFailed(AdError{1, "stopped"});
    };
  }
  // Plays the script on `unit` (shown already), polling every frame; its results.
  std::vector<std::pair<int, double>> Play(AdUnit& unit, const std::function<void(Ev)>& fire) {
    std::vector<std::pair<int, double>> results;
    const double start = eng().realtimeSinceStartup();
    size_t next = 0;
    const auto& events = GetParam().events;
    for (double t = 0; t < 130; t += 0.016) {
      Frame(16);
      while (next < events.size() && eng().realtimeSinceStartup() - start >= events[next].first)
        fire(events[next++].second);
      if (const int r = unit.Poll(); r != -1) results.emplace_back(r, eng().realtimeSinceStartup() - start);
    }
    return results;
  }
  void Expect(const std::vector<std::pair<int, double>>& results, int expected) {
    ASSERT_EQ(results.size(), 1u) << GetParam().name;
    EXPECT_EQ(results[0].first, expected) << GetParam().name;
    EXPECT_LE(results[0].second, GetParam().within) << GetParam().name;
  }
  // Loads and shows an advert of the primary SDK's `format` on `unit`, then plays the script.
  void PlayPrimary(AdUnit& unit, AdFormat format, int expected) {
    Step(unit);
    Step(unit);
    auto ad = sdks->p.Fill(format);
    ASSERT_TRUE(ad);
    unit.Show();
    Expect(Play(unit, PrimaryEvents(ad)), expected);
  }
};

TEST_P(RewardedScriptTest, TheVideoOfThePrimarySdk) {
  VideoAds unit({"video"});
  PlayPrimary(unit, AdFormat::Rewarded, GetParam().video);
}

TEST_P(RewardedScriptTest, TheRewardedInterstitialOfThePrimarySdk) {
  InterstitialVideoAds unit({"inter-video"});
  PlayPrimary(unit, AdFormat::RewardedInterstitial, GetParam().interVideo);
}

TEST_P(RewardedScriptTest, TheVideoOfTheMediationSdk) {
  MedVideoAds unit({}, sdks->m);
  sdks->m.ev.videoAvailability(true);
  ASSERT_GT(unit.LoadedAt_, 0);
  unit.Show();
  EXPECT_EQ(sdks->m.videoShows, 1);
  MediationEvents& ev = sdks->m.ev;
  Expect(Play(unit,
              [&](Ev e) {
                if (e == Ev::Open) ev.videoOpened();
                if (e == Ev::Reward) ev.videoRewarded();
                if (e == Ev::Close) ev.videoClosed();
                if (e == Ev::Fail) ev.videoShowFailed(AdError{1, "stopped"});
              }),
         GetParam().mediation);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, RewardedScriptTest,
    ::testing::Values(
        Script{"WatchedToTheEnd",
               {{0, Ev::Open}, {1, Ev::Impression}, {5, Ev::Reward}, {5.5, Ev::Close}},
               1,
               1,
               1,
               6},
        Script{
            "ClosedAfterItsImpression", {{0, Ev::Open}, {1, Ev::Impression}, {2, Ev::Close}}, 1, 0, 0, 3.2},
        Script{"ClosedAtOnce", {{0, Ev::Open}, {0.5, Ev::Close}}, 0, 0, 0, 1.7},
        Script{"RewardJustAfterTheClose", {{0, Ev::Open}, {5, Ev::Close}, {5.3, Ev::Reward}}, 1, 1, 1, 5.5},
        Script{"RewardLongAfterTheClose", {{0, Ev::Open}, {1, Ev::Close}, {4, Ev::Reward}}, 0, 0, 0, 2.2},
        Script{"AnswersTwice",
               {{0, Ev::Open},
                {0.1, Ev::Open},
                {1, Ev::Impression},
                {5, Ev::Reward},
                {5.1, Ev::Reward},
                {5.2, Ev::Close},
                {5.3, Ev::Close}},
               1,
               1,
               1,
               6},
        Script{"FailsInTheMiddle", {{0, Ev::Open}, {0.5, Ev::Fail}, {0.6, Ev::Close}}, 0, 0, 0, 0.7},
        Script{"NeverAnswers", {}, 0, 0, 0, 2.2}, Script{"OpensAndNeverEnds", {{0, Ev::Open}}, 0, 0, 0, 121}),
    [](const ::testing::TestParamInfo<Script>& info) { return std::string(info.param.name); });

TEST_F(AdUnitsTest, ALoadThatNeverAnswersIsGivenUpAndItsLateAnswerIgnored) {
  VideoAds unit({"video"});
  Step(unit);
  Step(unit);
  ASSERT_EQ(sdks->p.Waiting(AdFormat::Rewarded), 1);
  Run(unit, 30.2);
  // Given up after 30 s; the reload delay has passed, so the next load starts at once.
  ASSERT_EQ(sdks->p.Waiting(AdFormat::Rewarded), 2);
  auto late = sdks->p.Fill(AdFormat::Rewarded);
  EXPECT_TRUE(late->destroyed);
  EXPECT_EQ(unit.State_, AdState::LOAD);
  EXPECT_EQ(unit.LoadedAt_, -1);
  sdks->p.Fill(AdFormat::Rewarded);
  EXPECT_EQ(unit.State_, AdState::DONE);
  EXPECT_GT(unit.LoadedAt_, 0);
}

TEST_F(AdUnitsTest, AnAdvertLoadedInTheFirstSecondIsReady) {
  VideoPair pair({"video"});
  Frame(16);
  pair.PollResult();
  Frame(16);
  pair.PollResult();
  ASSERT_LT(eng().realtimeSinceStartup(), 1);
  sdks->p.Fill(AdFormat::Rewarded);
  EXPECT_GT(pair.ReadyStamp(), 0);
}

TEST_F(AdUnitsTest, AnAdvertThatLoadsWhileAResultWaitsIsKeptForAfterTheReport) {
  VideoAds unit({"video"});
  Run(unit, 21);  // the first load never answers, the reload delay passes
  sdks->p.loads.clear();
  Run(unit, 10);  // given up at 30 s: a new load waits
  ASSERT_EQ(sdks->p.Waiting(AdFormat::Rewarded), 1);
  auto shown = sdks->p.Fill(AdFormat::Rewarded);
  unit.Show();
  Fire(shown->onOpened);
  Run(unit, 21);  // opened: NONE, and after the delay a reload starts
  ASSERT_EQ(sdks->p.Waiting(AdFormat::Rewarded), 1);
  Fire(shown->onImpression);
  sdks->p.Fill(AdFormat::Rewarded);  // answers before the poll reports the show
  EXPECT_EQ(Step(unit), 1);
  EXPECT_EQ(unit.State_, AdState::DONE);
  EXPECT_GT(unit.LoadedAt_, 0);
}

struct ExpiryCase {
  const char* kind;
  std::function<std::unique_ptr<FullScreenAds>()> make;
  AdFormat format;
};

TEST_F(AdUnitsTest, AnAdvertOlderThan3000SecondsIsDiscardedAndLogged) {
  MsgBus bus;
  std::vector<std::string> cleaned;
  class Listener : public MsgHandlerBase {
   public:
    explicit Listener(std::vector<std::string>& out) {
      Listen(MsgID::UmengLog, [&out](IMsg* m) {
        auto& s = MsgAs<MsgString2>(m);
        if (s.Str1_ == "CleanAds") out.push_back(s.Str2_);
        return nullptr;
      });
    }
  } listener(cleaned);
  const ExpiryCase cases[] = {
      {"Interstitial", [] { return std::make_unique<InterstitialAds>(std::vector<std::string>{"i"}); },
       AdFormat::Interstitial},
      {"VideoAds", [] { return std::make_unique<VideoAds>(std::vector<std::string>{"v"}); },
       AdFormat::Rewarded},
      {"InterstitialVideoAds",
       [] { return std::make_unique<InterstitialVideoAds>(std::vector<std::string>{"iv"}); },
       AdFormat::RewardedInterstitial},
  };
  for (const ExpiryCase& c : cases) {
    SCOPED_TRACE(c.kind);
    cleaned.clear();
    auto unit = c.make();
    Step(*unit);
    Step(*unit);
    auto ad = sdks->p.Fill(c.format);
    ASSERT_TRUE(ad);
    for (int s = 0; s < 2999; ++s) {
      Frame(1000);
      unit->Poll();
    }
    EXPECT_EQ(unit->State_, AdState::DONE);
    EXPECT_TRUE(cleaned.empty());
    Frame(2000);
    unit->Poll();
    EXPECT_NE(unit->State_, AdState::DONE);
    EXPECT_EQ(unit->LoadedAt_, -1);
    EXPECT_TRUE(ad->destroyed);
    EXPECT_EQ(cleaned, std::vector<std::string>{c.kind});
  }
}

TEST_F(AdUnitsTest, TheTopBannerWithoutIdsNeverShowsEvenWhenWanted) {
  BannerPair top(BannerPosition::Top, {720, 50}, {}, true);
  top.ShowAll();
  for (int i = 0; i < 100; ++i) {
    Frame(16);
    top.UpdateBanners();
  }
  EXPECT_TRUE(sdks->p.banners.empty());
  EXPECT_EQ(top.primary().State_, AdState::LOAD);
}

TEST_F(AdUnitsTest, TheMediationBannerStandsInWhileThePrimaryBottomBannerHasNone) {
  BannerPair bottom(BannerPosition::Bottom, {720, 50}, {"bottom"}, false);
  bottom.AddMediation(BannerPosition::Bottom, {320, 50}, {""}, false);
  const auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      Frame(16);
      bottom.UpdateBanners();
    }
  };
  bottom.ShowAll();  // wanted
  frames(2);
  ASSERT_EQ(sdks->p.banners.size(), 1u);
  ASSERT_EQ(sdks->m.bannerLoads, 1);
  sdks->m.ev.bannerLoaded();
  frames(1);
  EXPECT_TRUE(sdks->m.bannerShown);  // the primary has none yet
  Fire(sdks->p.banners[0]->onLoaded);
  frames(1);
  EXPECT_TRUE(sdks->p.banners[0]->shown);
  EXPECT_FALSE(sdks->m.bannerShown);
  bottom.HideAll();
  frames(1);
  EXPECT_FALSE(sdks->p.banners[0]->shown);
  EXPECT_FALSE(sdks->m.bannerShown);
}

TEST_F(AdUnitsTest, TheInterstitialPairShowsTheMediationAdvertWhenThePrimaryHasNone) {
  InterPair pair({"inter"});
  pair.AddMediation({});
  Frame(16);
  pair.PollResult();
  Frame(16);
  pair.PollResult();
  EXPECT_FALSE(pair.IsLoaded());
  sdks->m.interReady = true;
  EXPECT_TRUE(pair.IsLoaded());
  EXPECT_FALSE(pair.IsPrimaryLoaded());
  pair.ShowAd();
  EXPECT_EQ(sdks->m.interShows, 1);
  sdks->m.ev.interOpened();
  sdks->m.ev.interClosed();  // a second answer of the same show
  int results = 0;
  for (int i = 0; i < 100; ++i) {
    Frame(16);
    results += pair.PollResult() != -1;
  }
  EXPECT_EQ(results, 1);
}

}  // namespace
