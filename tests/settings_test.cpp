// The settings and language windows, the texts of the pause, exit and settings windows in every
// language, and the device language the desktop game follows.
#include <gtest/gtest.h>

#include "board_fixtures.h"
#include "driver_fixture.h"
#include "frame/app_param.h"
#include "frame/lang_mgr.h"
#include "frame/lang_text.h"
#include "platform/desktop_engine.h"
#include "toolkit/ui_root.h"
#include "toolkit/ui_text.h"
#include "ui/setting_mgr.h"

namespace {

class SettingWindowsTest : public DriverFixture {
 protected:
  void OpenSettings(const std::vector<std::string>& extra = {}) {
    ASSERT_NO_FATAL_FAILURE(Start(extra));
    PastSplash();
    Do("tap /DadadWnd/_Setting");
    Do("wait 1");
  }
  Json Node(const std::string& path) { return Do("ui " + path + " 0")["node"]; }
  Json Urls() { return Do("played")["urls"]; }
};

TEST_F(SettingWindowsTest, TheGearOpensTheSettingsWithTheClickSound) {
  ASSERT_NO_FATAL_FAILURE(Start());
  PastSplash();
  Do("played");
  Do("tap /DadadWnd/_Setting");
  EXPECT_EQ(Do("played")["sounds"], Json::array({"通用-点击（界面）"}));
  Do("wait 1");
  EXPECT_TRUE(Node("/Settings")["shown"].get<bool>());
  // An integer closes the window, and closing gives an interstitial its chance.
  Watch interstitial(MsgID::ShowInterstitial);
  Do("send OpenSettingWnd 1");
  Do("wait 1");
  EXPECT_EQ(Do("windows")["windows"].size(), 1u);
  EXPECT_EQ(interstitial.opened, 1);
}

TEST_F(SettingWindowsTest, TheSwitchesShowAndChangeSoundAndMusic) {
  OpenSettings({"--pref", "_SoundValue=int:0"});
  struct Case {
    const char* button;
    const char* key;
    bool before;
  };
  for (const Case& c : {Case{"_Sound", "_SoundValue", false}, Case{"_Music", "_BgSoundValue", true}}) {
    SCOPED_TRACE(c.button);
    const std::string path = std::string("/Settings/") + c.button;
    EXPECT_EQ(Node(path)["selected"].get<bool>(), c.before);
    Do("tap " + path);
    EXPECT_EQ(Node(path)["selected"].get<bool>(), !c.before);
    EXPECT_EQ(Do(std::string("store get ") + c.key + " int 1")["value"].get<int>(), c.before ? 0 : 1);
  }
}

TEST_F(SettingWindowsTest, TheRowsOpenPrivacyMailRatingAndExit) {
  OpenSettings();
  Do("played");
  Do("tap /Settings/_Privacy");
  EXPECT_EQ(Urls(), Json::array({"https://pelmora.example/privacy"}));

  Do("tap /Settings/_ContactUs");
  const Json mail = Urls();
  ASSERT_EQ(mail.size(), 1u);
  const std::string url = mail[0].get<std::string>();
  // The address of the settings, the subject and the notes in the player's language, the line of
  // 51 hyphens and the product name, all inside one checked address.
  EXPECT_EQ(url.rfind("mailto:support@pelmora.example?subject=Feedback&body=%0A%0A%0A%0A%0A" +
                          std::string(51, '-') + "%0APelmora%0APlease",
                      0),
            0u)
      << url;
  EXPECT_EQ(SettingMgr::EmailBody(),
            "\n\n\n\n\n" + std::string(51, '-') +
                "\nPelmora\nPlease do not change anything below the line. Thank you!");

  Do("tap /Settings/_Good");
  EXPECT_EQ(Urls(), Json::array({"market://details?id=com.pelmora.dots"}));
  EXPECT_EQ(Do("store get _OpenedStore int")["value"], 1);
  EXPECT_TRUE(Do("send CanReview")["result"]["bool"].get<bool>());

  Do("tap /Settings/_Exit");
  Do("wait 1");
  EXPECT_TRUE(Node("/_ExitWnd")["shown"].get<bool>());
}

// The package name is one value of the store page's address: whatever it holds, it adds no
// parameter of its own.
TEST_F(SettingWindowsTest, ThePackageNameStaysOneValueOfTheStorePage) {
  std::string settings =
      engine::ReadFile(std::filesystem::path(PELMORA_ASSETS_DIR) / "settings.json").value();
  const std::string shipped = "\"com.pelmora.dots\"";
  settings.replace(settings.find(shipped), shipped.size(), "\"com.pelmora.dots&referrer=x#y z\"");
  dir.Write("overlay/settings.json", settings);
  OpenSettings({"--overlay", (dir.path() / "overlay").string()});
  Do("played");
  Do("tap /Settings/_Good");
  EXPECT_EQ(Urls(), Json::array({"market://details?id=com.pelmora.dots%26referrer%3Dx%23y%20z"}));
}

// Only an https privacy page is opened; anything else is logged and goes nowhere.
TEST_F(SettingWindowsTest, APrivacyPageThatIsNotHttpsIsNotOpened) {
  ASSERT_NO_FATAL_FAILURE(Start());
  PastSplash();
  Do("played");
  for (const char* page : {"http://pelmora.example/privacy", "javascript:alert(1)", ""}) {
    SCOPED_TRACE(page);
    AppParam::PrivacyURL_() = page;
    Do("send OpenPrivacyURL");
    const Json played = Do("played");
    EXPECT_TRUE(played["urls"].empty());
    ASSERT_FALSE(played["logs"].empty());
    EXPECT_EQ(played["logs"].back()[1], std::string("隐私页面无法打开：") + page);
  }
}

TEST_F(SettingWindowsTest, AChosenLanguageIsKeptAndShownAtOnce) {
  OpenSettings({"--lang", "German"});
  EXPECT_EQ(Node("/Settings/_Language/_Tex")["text"], "Deutsch");
  EXPECT_EQ(Do("store get lge str")["value"], "");  // the device's language is not a choice
  Do("tap /Settings/_Language");
  Do("wait 1");
  EXPECT_TRUE(Node("/SetLanguage/list/[10]")["selected"].get<bool>());
  Do("tap /SetLanguage/list/[6]");
  EXPECT_EQ(Do("store get lge str")["value"], "Japanese");
  EXPECT_TRUE(Node("/SetLanguage/list/[6]")["selected"].get<bool>());
  EXPECT_FALSE(Node("/SetLanguage/list/[10]")["selected"].get<bool>());
  EXPECT_EQ(Node("/SetLanguage/_BtmPanel/title")["text"], "言語");
  EXPECT_EQ(Node("/Settings/_Language/_Tex")["text"], "日本語");
  EXPECT_EQ(Node("/Settings/_Privacy")["text"], "プライバシー");
  // The choice outlives the run, whatever the device says, once the store has written it.
  Do("wait 2");
  Do("relaunch");
  PastSplash();
  EXPECT_EQ(LangMgr::CurLge(), "Japanese");
}

// The desktop's locale names the device language; one outside the thirteen falls back to English.
TEST(DeviceLanguageTest, TheDesktopLocaleNamesTheLanguage) {
  const std::pair<const char*, const char*> cases[] = {{"de_DE.UTF-8", "German"},
                                                       {"ja_JP.UTF-8", "Japanese"},
                                                       {"ar_EG", "Arabic"},
                                                       {"zh_TW.UTF-8", "ChineseTraditional"},
                                                       {"zh_CN.UTF-8", "ChineseSimplified"},
                                                       {"pt_BR", "Portuguese"},
                                                       {"C", "English"},
                                                       {"", "English"}};
  for (const auto& [locale, key] : cases) EXPECT_EQ(LanguageKeyFromLocale(locale), key) << locale;
}

// Every text of the pause, exit, settings, language and stop windows fits its box in every
// language: none is drawn smaller than 70 % to fit, and none runs out of a fixed box.
TEST_F(SettingWindowsTest, EveryTextFitsItsBoxInEveryLanguage) {
  for (const LangMgr::Language& lang : LangMgr::Languages()) {
    SCOPED_TRACE(lang.key);
    OpenSettings({"--lang", std::string(lang.key)});
    Do("tap /Settings/_Language");
    Do("send OpenExitWnd");
    Do("send OpenStopWnd");
    Do("send OpenPauseWnd 1");
    Do("wait 1");
    for (const char* wnd : {"Settings", "SetLanguage", "_ExitWnd", "StopWnd", "_PauseWnd"}) {
      SCOPED_TRACE(wnd);
      auto* view = dynamic_cast<toolkit::UiComponent*>(toolkit::UiRoot::Inst()->FindDescendant(wnd));
      ASSERT_NE(view, nullptr);
      int texts = 0;
      std::function<void(const toolkit::UiComponent&)> walk = [&](const toolkit::UiComponent& c) {
        for (const auto& child : c.children()) {
          if (auto* text = dynamic_cast<toolkit::UiText*>(child.get()); text && !text->text().empty()) {
            ++texts;
            const float k = toolkit::UiText::ShrinkToFit(text->textSize(), text->width(), text->height());
            EXPECT_GE(k, 0.7f) << text->name << " \"" << text->text() << "\"";
          }
          if (auto* sub = dynamic_cast<toolkit::UiComponent*>(child.get())) walk(*sub);
        }
      };
      walk(*view);
      EXPECT_GT(texts, 2);
      // The bottom panel's title stands clear of the bottom banner.
      const toolkit::UiObject* panel = view->GetChild("_BtmPanel");
      const toolkit::UiObject* banner = toolkit::UiRoot::Inst()->FindDescendant("AdBanner");
      ASSERT_TRUE(panel && banner);
      EXPECT_LE(panel->GlobalRect().y + panel->GlobalRect().h, banner->GlobalRect().y);
    }
    // The stop window's button says something else than its title.
    EXPECT_NE(Node("/StopWnd/_CloseBtn")["text"], Node("/StopWnd/_BtmPanel/title")["text"]);
    session.reset();
  }
}

}  // namespace
