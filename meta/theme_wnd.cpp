/*
 * Draws the theme list and carries out the taps on it. OnOpen wires the list, RebuildList has
 * RenderItem draw each entry, and RenderItem settles an entry's state and gives the one button
 * that fits it a handler. The handlers store the choice through ThemeUtil and the unlock in the
 * preferences, then draw the list again, so what is shown comes from stored values and not from
 * state in the window.
 */
#include "meta/theme_wnd.h"

#include <stdexcept>
#include <string>

#include "board/theme_icons.h"
#include "frame/config_tables.h"
#include "frame/lang_text.h"
#include "frame/msg_result.h"
#include "frame/msg_sender.h"
#include "frame/player_prefs_mgr.h"
#include "ui/mtext.h"

using namespace toolkit;

namespace {

constexpr int kCount = ThemeUtil::MaxTheme;

std::string UnlockKey(int id) {
  return "Theme_" + std::to_string(id);
}

// The item's pages of its controller "type".
enum ItemType { Current = 0, Choosable = 1, ByVideo = 2, ByCoin = 3, NotOffered = 4 };

}  // namespace

// An unlock counts even for an id without a table row; a free theme needs no stored key.
bool ThemeWnd::Unlocked(int id) {
  const Theme* row = ThemeTable::Instance().Get(id);
  return (row && row->Free_()) || PlayerPrefsMgr::GetInt(UnlockKey(id), 0) > 0;
}

bool ThemeWnd::OnOpen() {
  ++OpenSeq_;
  Tabs_.BindPage(*this, MenuTabBar::Themes);
  List_ = dynamic_cast<UiList*>(View_->RequireChild("_List"));
  if (!List_) throw std::logic_error("the theme window's _List is no list");
  List_->itemRenderer = [this](int index, UiObject* item) { RenderItem(index, item); };
  RebuildList();
  return WndBase::OnOpen();
}

// The list exists only between OnOpen and OnClose, so a late call does nothing.
void ThemeWnd::RebuildList() {
  if (!List_) return;
  List_->SetNumItems(kCount);  // draws every item again where it stands
}

void ThemeWnd::RenderItem(int index, UiObject* item) {
  auto* view = dynamic_cast<UiComponent*>(item);
  if (!view) return;
  // List positions start at 0 and theme ids at 1: position 0 draws theme 1.
  const int id = index + 1;
  if (Controller* c = view->GetController("_Theme")) c->SetSelectedIndex(id);
  if (UiObject* bg = view->GetChild("bg")) bg->SetIcon(ThemeUtil::ThemeBgURL(id));
  for (int n = 1; n <= 6; ++n)
    if (UiObject* ball = view->GetChild("ball" + std::to_string(n)))
      ball->SetIcon(ThemeUtil::ThemeDotURL(id, n));
  const Theme* row = ThemeTable::Instance().Get(id);
  UiObject* choose = view->RequireChild("_Choose");
  UiObject* lookAds = view->RequireChild("_LookAds");
  UiObject* useCoin = view->RequireChild("_UseCoin");
  // The same item is drawn repeatedly; without the clearing, each redraw would add another handler
  // and one tap would act several times.
  for (UiObject* b : {choose, lookAds, useCoin}) b->onClick().Clear();
  // The first match wins: the current theme is never offered again, and a row with both Video and
  // Coin above 0 is offered by advert. A locked theme with neither, or without a row, stays
  // NotOffered and gets no button.
  int type = NotOffered;
  if (id == ThemeUtil::GetThemeID())
    type = Current;
  else if (Unlocked(id))
    type = Choosable;
  else if (row && row->Video > 0)
    type = ByVideo;
  else if (row && row->Coin > 0)
    type = ByCoin;
  if (Controller* c = view->GetController("type")) c->SetSelectedIndex(type);
  choose->SetVisible(type == Choosable);
  lookAds->SetVisible(type == ByVideo);
  useCoin->SetVisible(type == ByCoin);
  if (UiObject* chosen = view->GetChild("_Chosen")) {
    chosen->SetVisible(type == Current);
    SetMText(chosen, "已选择");
  }
  SetMText(choose, "选择");
  SetMText(lookAds, "免费[大]");
  useCoin->SetText(row ? std::to_string(row->Coin) : "");
  if (type == Choosable) choose->onClick().Add([this, id](EventContext&) { Choose(id); });
  if (type == ByVideo) lookAds->onClick().Add([this, id](EventContext&) { OnLookAds(id); });
  if (type == ByCoin) useCoin->onClick().Add([this, id](EventContext&) { OnUseCoin(id); });
}

void ThemeWnd::Choose(int id) {
  MsgSender::PlayClipSound("通用-点击（界面）");
  ThemeUtil::SetThemeID(id);
  RebuildList();
}

void ThemeWnd::OnLookAds(int id) {
  // Remembers which opening asked for the advert. If the window was closed meanwhile, OpenSeq_ has
  // moved on and the answer stores the unlock without drawing.
  const int seq = OpenSeq_;
  MsgSender::ShowVideo([this, id, seq](bool watched) {
    if (!watched) return;  // a failed or refused advert unlocks nothing
    // The unlock is stored as the advert ends, also when the window went meanwhile.
    PlayerPrefsMgr::SetIntNow(UnlockKey(id), 1);
    ThemeUtil::SetThemeID(id);
    PlayerPrefsMgr::Flush();
    if (seq == OpenSeq_ && IsOpen()) RebuildList();
  });
}

// Checks again at the tap, since the item may have been drawn before the theme was unlocked or the
// coins were spent.
void ThemeWnd::OnUseCoin(int id) {
  const Theme* row = ThemeTable::Instance().Get(id);
  if (!row || Unlocked(id)) return;
  // Having exactly the price is enough; with fewer coins the free coins page opens and nothing is
  // taken.
  if (MsgSender::GetCoin() < row->Coin) {
    MsgSender::SendNil(MsgID::OpenFreeCoins);
    return;
  }
  {
    // The coins and the theme they buy are stored together, in one write at the tap.
    PlayerPrefsMgr::Payment payment;
    IMsgResult* paid = MsgSender::SendInt(MsgID::UseCoin, row->Coin);
    // Only the answer 1 means the coins were taken; with no answer or another one the theme stays
    // locked.
    if (!paid || paid->ToInt() != 1) return;
    PlayerPrefsMgr::SetIntNow(UnlockKey(id), 1);
    ThemeUtil::SetThemeID(id);
  }
  MsgSender::PlayClipSound("通用-点击（界面）");
  RebuildList();
}

void ThemeWnd::ChangeLge() {
  if (!IsOpen()) return;
  if (UiObject* title = View_->GetChild("title")) SetMText(title, "主题");
  RebuildList();
}

void ThemeWnd::OnCoinBtn() {
  Tabs_.Select(MenuTabBar::Shop);
}

// SwitchMenu goes out first, while the window is still open and the tab bar bound. Raising
// OpenSeq_ then makes adverts still running stale, and List_ is dropped so that RebuildList does
// nothing until the next opening.
bool ThemeWnd::OnClose() {
  if (IsOpen()) MsgSender::SendInt2(MsgID::SwitchMenu, Tabs_.page(), 2);
  ++OpenSeq_;
  Tabs_.Unbind();
  List_ = nullptr;
  return WndBase::OnClose();
}
