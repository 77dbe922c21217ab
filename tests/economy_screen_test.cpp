// Every text of the coin, lives and result windows fits its box in all thirteen languages: a
// shrinking text is never drawn below two thirds of its size, a fixed one never runs out of its box.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "board_fixtures.h"
#include "frame/lang_mgr.h"
#include "frame/msg_sender.h"
#include "toolkit/ui_text.h"
#include "ui/wnd_mgr.h"

namespace {

using toolkit::UiComponent;
using toolkit::UiObject;
using toolkit::UiText;

// Checks the shown texts below `o`; `where` names the place for a failure.
void CheckTexts(UiObject* o, const std::string& where) {
  if (!o->visible()) return;
  if (auto* text = dynamic_cast<UiText*>(o)) {
    if (text->text().empty()) return;
    const float scale = UiText::ShrinkToFit(text->textSize(), text->width(), text->height());
    const std::string at = where + "/" + text->name + " \"" + text->text() + "\" " + std::to_string(scale) +
                           " " + std::to_string(text->textSize().width) + "x" +
                           std::to_string(text->textSize().height) + " in " + std::to_string(text->width()) +
                           "x" + std::to_string(text->height());
    if (text->autoSize() == toolkit::AutoSize::Shrink) {
      EXPECT_GE(scale, 0.66f) << at;
    } else if (text->autoSize() == toolkit::AutoSize::None) {
      EXPECT_GE(scale, 0.999f) << at;
    }
    return;
  }
  if (auto* c = dynamic_cast<UiComponent*>(o))
    for (const auto& child : c->children()) CheckTexts(child.get(), where + "/" + o->name);
}

class EconomyScreenTest : public BoardTest {
 protected:
  void Check(const std::string& window, const std::string& lang) {
    for (WndBase* w : WndMgr::Inst()->Wnds())
      if (w->WndName_() == window) {
        CheckTexts(w->GetView(), lang);
        return;
      }
    ADD_FAILURE() << window << " is not open";
  }
};

TEST_F(EconomyScreenTest, EveryTextOfTheseWindowsFitsItsBoxInEveryLanguage) {
  const std::string level =
      "mode 0\nsize 6/4\nlimit 0/20\ncolor x 4\nstar 0/0/99999999\nother 3\n"
      "10,1 10,1 10,1 10,1 10,1 10,1\n10,2 10,3 10,2 10,3 10,2 10,3\n"
      "10,3 10,4 10,3 10,4 10,3 10,4\n10,4 10,2 10,4 10,2 10,4 10,2\n";
  struct Opening {
    const char* window;
    std::function<void()> open;
  };
  const std::vector<Opening> openings = {
      {"_DadadOverWnd", [] { MsgSender::SendNil(MsgID::OpenDadadOverWnd); }},
      {"_DadadFailWnd", [] { MsgSender::SendNil(MsgID::OpenDadadFailWnd); }},
      {"_ContinueWnd", [] { MsgSender::SendCb(MsgID::OpenDadadContinueWnd, [](bool) {}); }},
      {"_ContinueWnd",
       [] {
         LoadMgr::LvData_()->Min_ = 1;  // a time level's offer
         MsgSender::SendCb(MsgID::OpenDadadContinueWnd, [](bool) {});
       }},
      {"DadadExitWnd",
       [] {
         MsgSender::SendCbStr(
             MsgID::OpenDadadQuit, [](bool) {}, "重玩本局！");
       }},
      {"DadadExitWnd",
       [] {
         MsgSender::SendCbStr(
             MsgID::OpenDadadQuit, [](bool) {}, "退出游戏！");
       }},
      {"_HeartWnd", [] { MsgSender::SendNil(MsgID::OpenDadadHeart); }},
      {"ShopWnd", [] { MsgSender::SendNil(MsgID::OpenShop); }},
  };
  for (const LangMgr::Language& lang : LangMgr::Languages()) {
    const std::string key(lang.key);
    SCOPED_TRACE(key);
    Play(level, {"--lang", key, "--pref", "QlCoin=int:9999999", "--pref", "_HeartCount=int:4", "--pref",
                 "_TimeHeart=int:1767269000",
                 // the free continues are used: the offers show their advert buttons
                 "--pref", "DADAD_STEP=int:1", "--pref", "DADAD_TIME=int:1"});
    LoadMgr::LvData_()->CurScore_ = 99999999;
    for (const Opening& o : openings) {
      o.open();
      Do("wait 0.5");
      Check(o.window, key);
    }
    for (int type = 3; type <= 7; ++type) {
      MsgSender::SendInt(MsgID::OpenDadadPropsWnd, type);
      Do("wait 0.5");
      Check("PropsWnd", key + " tool " + std::to_string(type));
    }
    // The lives window during unlimited lives says how long they last.
    MsgSender::SendNil(MsgID::DadadUnlimit);
    Do("wait 1.1");
    Check("_HeartWnd", key + " unlimited");
    Do("store set _UnlimitTime int 0");
  }
}

}  // namespace
