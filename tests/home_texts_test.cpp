// Every text of the home screen and its reward windows fits its box in all thirteen languages:
// a text may shrink to its box, but never below two thirds of its size.
#include <gtest/gtest.h>

#include <functional>

#include "frame/lang_mgr.h"
#include "home_fixture.h"
#include "toolkit/ui_root.h"
#include "toolkit/ui_text.h"

namespace {

class HomeTextsTest : public HomeTest {
 protected:
  void Shut(const std::string& wnd) {
    Do("tap /" + wnd + "/_BtmPanel/_CloseBtn");
    Do("wait 1");
  }
};

TEST_F(HomeTextsTest, EveryHomeTextFitsItsBoxInEveryLanguage) {
  for (const LangMgr::Language& lang : LangMgr::Languages()) {
    SCOPED_TRACE(lang.key);
    Home({"_DADAD_LEVEL=int:4321", "_DADAD_MAX_LEVEL=int:4999", "_Lv=int:100", "_Pig=int:700",
          "_Star=int:100", "_WatchCount=int:2", "_SignMonth=int:15"},
         false, {}, {"--lang", std::string(lang.key)});
    Do("wait 3");
    CheckShownTexts("the sign-in");
    Shut("SignWnd");
    CheckShownTexts("the menu");
    Do("tap /_MenuWnd/_Lv/_List/[0]/_Btn4");  // level 5000, locked: its tip
    Do("frames 10");
    CheckShownTexts("the tip of a locked level");
    Do("wait 3");
    // Chests that are not full say what is left to do.
    Do("store set _Lv int 35");
    Do("store set _Star int 7");
    for (const char* open : {"OpenLvReward", "OpenStarReward"}) {
      Do(std::string("send ") + open);
      Do("wait 1.5");
      CheckShownTexts(std::string(open) + " not full");
      Shut(Top());
    }
    Do("store set _Lv int 100");
    Do("store set _Star int 100");
    for (const char* open :
         {"OpenLvReward", "OpenStarReward", "OpenOnlineGift", "OpenPigWnd", "OpenFreeCoins"}) {
      Do(std::string("send ") + open);
      Do("wait 1.5");
      CheckShownTexts(open);
      Shut(Top());
    }
    Do("send OpenFreeGift");
    Do("wait 3.5");
    Do("tap /FreeGiftWnd/_GiftGroup/0");
    Do("wait 3");
    CheckShownTexts("the free gift");
    Do("quit");
  }
}

// The task page and the achievements, with a task to claim, tasks to go to, achievements under way
// and one at its highest level; then the themes.
TEST_F(HomeTextsTest, EveryTaskAndThemeTextFitsItsBoxInEveryLanguage) {
  std::string won = R"({"target":[)";
  for (int id = 44; id <= 50; ++id)
    won +=
        (id > 44 ? "," : "") + std::string(R"({"_TaskID":)") + std::to_string(id) + R"(,"_Progress":6000})";
  won += "]}";
  for (const LangMgr::Language& lang : LangMgr::Languages()) {
    SCOPED_TRACE(lang.key);
    Home({"TaskDataMgr=str:" + won}, true, {}, {"--lang", std::string(lang.key)});
    Do("send OpenTaskWnd");
    Do("wait 1");
    CheckShownTexts("the tasks");
    Do("tap /TaskWnd/_Task/_Btn2");
    Do("wait 0.5");
    CheckShownTexts("the achievements");
    Do("tap /TaskWnd/_Menu/_Tab2");
    Do("wait 1");
    CheckShownTexts("the themes");
    Do("send OpenGoodWnd 1");
    Do("wait 1");
    CheckShownTexts("the rating question");
    Do("key back");
    Do("send OpenShareFriend");
    Do("wait 1");
    CheckShownTexts("the share question");
  }
}

}  // namespace
