/*
 * Turns menu messages into windows: one handler opens the home screen, one maps a tab page to the
 * message that opens it, and one refreshes the promotion button while the menu is open. MenuWnd
 * sends SwitchMenu at the end of its own OnClose, so the chosen page opens after the menu has
 * closed.
 */
#include "economy/menu_mgr.h"

#include "economy/menu_wnd.h"
#include "frame/msg.h"
#include "frame/msg_result.h"
#include "frame/msg_sender.h"

MenuMgr::MenuMgr() = default;
MenuMgr::~MenuMgr() = default;

void MenuMgr::InitMgr() {
  Listen(MsgID::OpenMenuWnd, [this](IMsg*) -> IMsgResult* {
    if (!MenuWnd_) MenuWnd_ = std::make_unique<MenuWnd>();
    MenuWnd_->Open();
    return MsgRstInt::One();
  });
  Listen(MsgID::SwitchMenu, [](IMsg* msg) -> IMsgResult* {
    const auto& m = MsgAs<MsgInt2>(msg);
    const int page = m.Value1_, from = m.Value2_;
    switch (page) {
      case MenuTabBar::Levels:
        // Page 0 chosen on another page's bar returns to the menu; from the menu it plays.
        MsgSender::SendNil(from != MenuTabBar::Levels ? MsgID::OpenMenuWnd : MsgID::OpenDadadWnd);
        break;
      case MenuTabBar::Shop:
        MsgSender::SendNil(MsgID::OpenShop);
        break;
      case MenuTabBar::Themes:
        MsgSender::SendNil(MsgID::OpenTheme);
        break;
      case MenuTabBar::Tasks:
        MsgSender::SendNil(MsgID::OpenTaskWnd);
        break;
      case MenuTabBar::Leaderboard:
        MsgSender::SendNil(MsgID::OpenPhb);
        break;
      // An unlisted page opens nothing, though the answer is still One; a new tab page needs a
      // case here, or the menu closes with nothing in its place.
      default:
        break;
    }
    return MsgRstInt::One();
  });
  Listen(MsgID::RefashMainMoreGame, [this](IMsg*) -> IMsgResult* {
    if (MenuWnd_ && MenuWnd_->IsOpen()) MenuWnd_->RefreshMoreGame(true);
    return MsgRstInt::One();
  });
  GameCoreMgr::InitMgr();
}
