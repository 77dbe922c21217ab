#include "economy/menu_wnd.h"

#include <algorithm>

#include "board/dadad_params.h"
#include "economy/online_gift_timer.h"
#include "economy/sign_calendar.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "frame/ads_flags.h"
#include "frame/lang_text.h"
#include "frame/more_game_counts.h"
#include "frame/msg_bus.h"
#include "frame/msg_result.h"
#include "frame/msg_sender.h"
#include "toolkit/tween.h"
#include "ui/wnd_mgr.h"

using namespace toolkit;

namespace {

int AskInt(MsgID id) {
  IMsgResult* r = MsgSender::SendNil(id);
  return r ? r->ToInt() : 0;
}

void SetMeter(UiProgressBar* bar, UiComponent* btn, int value, int full) {
  if (bar) bar->SetValue(value);
  if (btn)
    if (Controller* c = btn->GetController("_Status")) c->SetSelectedIndex(value >= full ? 1 : 0);
}

}  // namespace

bool MenuWnd::OnOpen() {
  Leaving_ = false;
  Tick_ = 0;
  MoreGameBtn_ = View_->GetChild("_MoreGameBtn");
  if (MoreGameBtn_) {
    MoreGameBtn_->SetVisible(false);
    MoreGameBtn_->onClick().Add([this](EventContext&) {
      Hide();
      MsgSender::SendCb(MsgID::MoreGameOpen, [this](bool) {
        if (IsOpen()) Open();
      });
      MsgSender::UmengLog("OpenMoreGameWnd", "MainWnd");
    });
  }
  Tabs_.Bind(dynamic_cast<UiComponent*>(View_->GetChild("_Menu")), MenuTabBar::Levels,
             [this](int page) { OnTab(page); });
  Tabs_.RefreshTabs();

  // The level panel, with the progress of this moment.
  LvPanel_ = View_->RequireChildAs<UiComponent>("_Lv");
  const int storedCur = DadadParams::CurLevel_();
  if (storedCur < 1) DadadParams::CurLevel_(1);
  if (DadadParams::MaxLevel_() < 1) DadadParams::MaxLevel_(1);
  Progress_ = LevelMap::FromStored(DadadParams::CurLevel_(), DadadParams::MaxLevel_());
  LvPanel_->RequireChild("_Play")->onClick().Add([this](EventContext&) {
    MsgSender::PlayClipSound("通用-点击（界面）");
    Close();
  });
  List_ = LvPanel_->RequireChildAs<UiList>("_List");
  List_->itemRenderer = [this](int row, UiObject* item) {
    auto* rowView = dynamic_cast<UiComponent*>(item);
    if (!rowView) return;
    // Recycled rows keep their listeners: the level buttons of a row are wired once, when the
    // list makes the row.
    if (!rowView->data.has_value()) {
      rowView->data = 1;  // wired, its buttons as in the package
      for (const char* name : {"_Btn1", "_Btn2", "_Btn3", "_Btn4"})
        if (UiObject* btn = rowView->GetChild(name))
          btn->onClick().Add([this](EventContext& e) { OnLevel(e); });
    }
    LevelMap::RenderRow(row, item, Progress_);
  };
  // The map and the panel around it stand still while the play button pulses and the gift's
  // countdown ticks: their drawings are kept apart, so that those redraw alone.
  LvPanel_->SetKeepDrawing(true);
  List_->SetKeepDrawing(true);
  List_->SetVirtual();
  List_->SetNumItems(LevelMap::Rows);
  // The current level's row stands in the middle of the map where the ends allow.
  const int row = LevelMap::RowOf(Progress_.cur);
  List_->ScrollToView(row);
  if (const UiObject* first = List_->GetItem(row)) {
    const float rowH = first->height();
    List_->SetScrollPos(
        std::clamp(rowH * static_cast<float>(row) - (List_->height() - rowH) / 2, 0.f, List_->maxScroll()));
  }
  if (Transition* t = LvPanel_->GetTransition("tran"))
    TweenManager::DelayedCall(5).SetTarget(this).OnComplete([this, t] {
      if (IsOpen() && LvPanel_ && LvPanel_->GetTransition("tran") == t) t->Play();
    });

  // The reward buttons and their meters.
  PigBtn_ = LvPanel_->RequireChildAs<UiComponent>("_Pig");
  GiftBtn_ = LvPanel_->RequireChildAs<UiComponent>("_Gift");
  LvBoxBtn_ = LvPanel_->RequireChildAs<UiComponent>("_LvBox");
  StarBoxBtn_ = LvPanel_->RequireChildAs<UiComponent>("_StarBox");
  PigBar_ = PigBtn_->GetChildAs<UiProgressBar>("_Bar");
  LvBoxBar_ = LvBoxBtn_->GetChildAs<UiProgressBar>("_Bar");
  StarBoxBar_ = StarBoxBtn_->GetChildAs<UiProgressBar>("_Bar");
  if (PigBar_) PigBar_->SetMax(800);
  if (LvBoxBar_) LvBoxBar_->SetMax(100);
  if (StarBoxBar_) StarBoxBar_->SetMax(100);
  const std::pair<UiComponent*, MsgID> rewards[] = {{PigBtn_, MsgID::OpenPigWnd},
                                                    {GiftBtn_, MsgID::OpenOnlineGift},
                                                    {LvBoxBtn_, MsgID::OpenLvReward},
                                                    {StarBoxBtn_, MsgID::OpenStarReward}};
  for (const auto& [btn, id] : rewards)
    btn->onClick().Add([id = id](EventContext&) {
      MsgSender::PlayClipSound("通用-点击（界面）");
      MsgSender::SendNil(id);
    });
  Date_ = SignCalendar::Now().date;
  Meters();
  // On a day not yet signed in, the calendar opens by itself.
  TweenManager::DelayedCall(2).SetTarget(this).OnComplete([this] {
    if (!IsOpen() || Leaving_) return;
    IMsgResult* r = MsgSender::SendNil(MsgID::IsSignDay);
    if (r && r->ToBool()) MsgSender::SendNil(MsgID::OpenSignWnd);
  });
  UnblockInput();
  return WndBase::OnOpen();
}

void MenuWnd::OnLevel(EventContext& e) {
  e.StopPropagation();
  MsgSender::PlayClipSound("通用-点击（界面）");
  if (Leaving_ || !e.sender) return;
  const int* level = std::any_cast<int>(&e.sender->data);
  if (!level) return;
  if (*level > Progress_.max) {
    // A locked level stays locked and says which level opens it.
    MsgSender::SendStr2(MsgID::TextTip, "完成第{0}关即可解锁", std::to_string(*level - 1));
    return;
  }
  DadadParams::CurLevel_(*level);
  Progress_.cur = *level;
  // Without a life the lives window opens and the menu stays.
  IMsgResult* hearts = MsgSender::SendNil(MsgID::GetHeart);
  if (hearts && hearts->ToInt() < 1) {
    if (List_) List_->RefreshVirtualList();
    MsgSender::SendNil(MsgID::OpenDadadHeart);
    return;
  }
  Close();
}

void MenuWnd::OnTab(int page) {
  if (Leaving_) return;
  // A page that nothing can open yet leaves the player on the menu.
  if (!MenuTabBar::Opens(page)) {
    Leaving_ = true;  // the tab goes back without leaving
    Tabs_.Select(MenuTabBar::Levels);
    Leaving_ = false;
    return;
  }
  Leaving_ = true;
  BlockInput();
  TweenManager::DelayedCall(0.3f).SetTarget(this).OnComplete([this] { Close(); });
}

void MenuWnd::OnCoinBtn() {
  Tabs_.Select(MenuTabBar::Shop);
}

void MenuWnd::Meters() {
  SetMeter(LvBoxBar_, LvBoxBtn_, AskInt(MsgID::DadadGetLv), 100);
  SetMeter(PigBar_, PigBtn_, AskInt(MsgID::DadadGetPig), 600);
  SetMeter(StarBoxBar_, StarBoxBtn_, AskInt(MsgID::DadadGetStar), 100);
  if (GiftBtn_) OnlineGiftTimer::UpdateButton(GiftBtn_, GiftBtn_->GetController("_Status"));
  RefreshMoreGame(false);
  Tabs_.RefreshTabs();
  CheckNewDay();
}

void MenuWnd::CheckNewDay() {
  const int today = SignCalendar::Now().date;
  if (today == Date_) return;
  Date_ = today;
  // Midnight passed on the menu: the new day's sign-in opens as it would at the menu's opening.
  if (Leaving_ || !IsInteractive() || WndMgr::Inst()->TopWnd() != this) return;
  IMsgResult* r = MsgSender::SendNil(MsgID::IsSignDay);
  if (r && r->ToBool()) MsgSender::SendNil(MsgID::OpenSignWnd);
}

void MenuWnd::RefreshMoreGame(bool force) {
  if (!MoreGameBtn_) return;
  // Until the more-games list answers, the button stays hidden.
  IMsgResult* r = MsgSender::SendNil(MsgID::MoreGameCanOpen);
  const MoreGameCounts& counts = MoreGameCounts::Get();
  const int remaining = counts.eligible - counts.installed;
  const bool show = r && r->ToBool() && remaining > 0;
  const bool turned = show && !MoreGameBtn_->visible();
  MoreGameBtn_->SetVisible(show);
  if (!(force || MoreForce_ || turned)) return;
  MoreGameBtn_->SetText(std::to_string(remaining));
  MoreForce_ = false;
  // Every promoted app installed: no more adverts for this run.
  AdsFlags& ads = AdsFlags::Get();
  if (!ads.RemoveAds && counts.installed > 90 && counts.installed >= counts.eligible) ads.RemoveAds = true;
}

void MenuWnd::OnUpdate(int tick) {
  if (!IsOpen()) return;
  engine::Input& input = engine::Engine::Inst().input();
  if (input.GetKeyDown(engine::Key::Back) && IsInteractive() && WndMgr::Inst()->TopWnd() == this)
    MsgSender::SendNil(MsgID::OpenExitWnd);
  Tick_ += tick;
  if (Tick_ < RefreshMs) return;
  Tick_ -= RefreshMs;
  Meters();
}

void MenuWnd::ChangeLge() {
  if (LvPanel_)
    if (UiObject* play = LvPanel_->GetChild("_Play"))
      play->SetText(LangText::Format("第{0}关", Progress_.cur));
  if (LvBoxBtn_)
    if (UiObject* t = LvBoxBtn_->GetChild("_Name")) t->SetText(LangText::Localize("等级宝箱"));
  if (StarBoxBtn_)
    if (UiObject* t = StarBoxBtn_->GetChild("_Name")) t->SetText(LangText::Localize("星星宝箱"));
}

bool MenuWnd::OnClose() {
  TweenManager::Kill(this);
  const int page = Tabs_.page();
  Tabs_.Unbind();
  List_ = nullptr;
  LvPanel_ = nullptr;
  MoreGameBtn_ = nullptr;
  PigBtn_ = GiftBtn_ = LvBoxBtn_ = StarBoxBtn_ = nullptr;
  LvBoxBar_ = PigBar_ = StarBoxBar_ = nullptr;
  Leaving_ = false;
  WndBase::OnClose();
  // The page chosen on the tab bar opens now; page 0 from the menu starts the current level.
  MsgSender::SendInt2(MsgID::SwitchMenu, page, MenuTabBar::Levels);
  return true;
}
