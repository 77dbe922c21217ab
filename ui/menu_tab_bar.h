#pragma once

#include <array>
#include <functional>

#include "frame/msg_id.h"
#include "toolkit/ui_component.h"

class WndBase;

// The tab bar at the foot of the home pages (the menu, the shop, the themes, the tasks and the
// leaderboard): the component "_Menu" of package "Dadad" with its controller "_Status" and one
// tab button "_Tab0" to "_Tab4" a page. A tap on a tab selects its page; the page that owns the
// bar hears of the change and closes itself, and its close opens the chosen page.
class MenuTabBar {
 public:
  enum Page { Levels = 0, Shop = 1, Themes = 2, Tasks = 3, Leaderboard = 4, Count = 5 };

  // Binds the bar of `menu` (the "_Menu" child of a page) showing `page`; `changed` runs with the
  // new page after every change. Returns false (and binds nothing) when `menu` has no "_Status".
  bool Bind(toolkit::UiComponent* menu, int page, std::function<void(int)> changed);
  void Unbind();
  // Binds the bar of the home page `wnd` showing `page`: choosing another tab makes the window
  // untouchable and closes it 0.3 s later (its close opens the chosen page). Throws when the
  // window's "_Menu" has no "_Status".
  void BindPage(WndBase& wnd, int page);
  // Whether a tab was chosen since BindPage: the window is on its way out.
  bool leaving() const { return Leaving_; }
  // The message that opens a page from the bar.
  static MsgID PageMessage(int page);
  // Whether something answers the page's message (the level page always opens).
  static bool Opens(int page);
  // Dims the tabs of pages nothing opens yet; their tabs take no touch.
  void RefreshTabs();
  int page() const;
  void Select(int page);
  toolkit::Controller* controller() const { return Ctrl_; }

 private:
  toolkit::UiComponent* Menu_ = nullptr;
  toolkit::Controller* Ctrl_ = nullptr;
  bool Leaving_ = false;
};
