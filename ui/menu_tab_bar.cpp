/*
 * Ties the tabs of a menu to its controller "_Status", which holds the current page. A tap or
 * Select only changes the controller, and its change event then runs the callback given to Bind. A
 * page window uses BindPage instead, which closes the window after a change and refreshes the
 * tabs.
 */
#include "ui/menu_tab_bar.h"

#include <string>

#include "frame/msg_bus.h"
#include "frame/msg_sender.h"
#include "toolkit/tween.h"
#include "ui/wnd_base.h"

using namespace toolkit;

bool MenuTabBar::Bind(UiComponent* menu, int page, std::function<void(int)> changed) {
  Unbind();
  Controller* ctrl = menu ? menu->GetController("_Status") : nullptr;
  if (!ctrl) return false;
  Menu_ = menu;
  Ctrl_ = ctrl;
  // The first page is set before the change listener is added, so it is not reported as a change.
  Ctrl_->SetSelectedIndex(page);
  for (int i = 0; i < Count; ++i) {
    UiObject* tab = menu->GetChild("_Tab" + std::to_string(i));
    if (!tab) continue;
    tab->onClick().Add([this, i](EventContext&) {
      // Unbind leaves the listeners on the tabs; the null test makes them do nothing afterwards.
      if (!Ctrl_ || Ctrl_->selectedIndex() == i) return;
      MsgSender::PlayClipSound("通用-点击（界面）");
      Ctrl_->SetSelectedIndex(i);
    });
  }
  Ctrl_->onChanged.Add([this, changed = std::move(changed)](EventContext&) {
    if (changed && Ctrl_) changed(Ctrl_->selectedIndex());
  });
  return true;
}

void MenuTabBar::BindPage(WndBase& wnd, int page) {
  Leaving_ = false;
  UiComponent* view = wnd.GetView();
  if (!Bind(view->RequireChildAs<UiComponent>("_Menu"), page, [this, &wnd, view](int) {
        // Only the first change counts: the window is closed once, 0.3 s later, with its input
        // blocked until then. The listener holds a reference to `wnd`, which must live as long as
        // it can run.
        if (Leaving_) return;
        Leaving_ = true;
        wnd.BlockInput();
        TweenManager::DelayedCall(0.3f).SetTarget(view).OnComplete([&wnd] { wnd.Close(); });
      }))
    throw toolkit::MissingPiece("the page " + wnd.WndName_() + " has a tab bar without a controller _Status");
  RefreshTabs();
}

void MenuTabBar::Unbind() {
  Menu_ = nullptr;
  Ctrl_ = nullptr;
}

int MenuTabBar::page() const {
  return Ctrl_ ? Ctrl_->selectedIndex() : Levels;
}

// Reports through the same change event as a tap, but without the click sound.
void MenuTabBar::Select(int page) {
  if (Ctrl_) Ctrl_->SetSelectedIndex(page);
}

MsgID MenuTabBar::PageMessage(int page) {
  switch (page) {
    case Shop:
      return MsgID::OpenShop;
    case Themes:
      return MsgID::OpenTheme;
    case Tasks:
      return MsgID::OpenTaskWnd;
    case Leaderboard:
      return MsgID::OpenPhb;
    default:
      return MsgID::OpenDadadWnd;
  }
}

bool MenuTabBar::Opens(int page) {
  if (page == Levels) return true;
  MsgBus* bus = MsgBus::Inst();
  // A page whose message has no handler can't be opened, and without a bus only Levels can.
  return bus && bus->IsHandled(PageMessage(page));
}

void MenuTabBar::RefreshTabs() {
  if (!Menu_) return;
  for (int page = Shop; page < Count; ++page)
    if (UiObject* tab = Menu_->GetChild("_Tab" + std::to_string(page))) {
      const bool opens = Opens(page);
      tab->SetGrayed(!opens);
      tab->SetTouchable(opens);
    }
  // The tasks tab carries the number of tasks waiting to be claimed.
  if (auto* tab = dynamic_cast<UiComponent*>(Menu_->GetChild("_Tab" + std::to_string(Tasks)))) {
    IMsgResult* red = MsgSender::SendNil(MsgID::GetTaskRed);
    // No answer counts as no tasks, which hides the dot and the number. A count of 9 shows as "9",
    // 10 as "9+".
    const int n = red ? red->ToInt() : 0;
    if (UiObject* dot = tab->GetChild("_Red")) dot->SetVisible(n > 0);
    if (UiObject* lab = tab->GetChild("_RedLab")) {
      lab->SetVisible(n > 0);
      lab->SetText(n > 9 ? "9+" : std::to_string(n));
    }
  }
}
