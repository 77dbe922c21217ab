/*
 * Shows the seven-day ladder and the monthly bar and pays their rewards. The window asks
 * SignCalendar for today's slot at each redraw and again at the claim, so what it pays does not
 * depend on an old drawing. OnClaim stores the reward, the bar's new day and the claim first, then
 * launches the flights, and the landing of one of them closes the window. The bar keeps its
 * progress in PlayerPrefsMgr, not in members, so it can be dropped at each close and rebuilt at
 * the next opening.
 */
#include "economy/sign_wnd.h"

#include <algorithm>

#include "board/dadad_params.h"
#include "economy/heart_mgr.h"
#include "engine/engine.h"
#include "frame/lang_text.h"
#include "frame/msg_sender.h"
#include "frame/particle_effect.h"
#include "frame/player_prefs_mgr.h"
#include "toolkit/particle_content.h"
#include "toolkit/tween.h"
#include "toolkit/ui_graph.h"

using namespace toolkit;

namespace {
// Greys the button and blocks its touches together. Null is accepted because the advert button is
// optional in the view.
void SetEnabled(UiObject* button, bool enabled) {
  if (!button) return;
  button->SetGrayed(!enabled);
  button->SetTouchable(enabled);
}
}  // namespace

// ---- the monthly bar ----

int SignMonthCtrl::SignMonth_() {
  // The clamp keeps a damaged count on the bar: 45 reads as 30 and -3 as 0.
  return std::clamp(PlayerPrefsMgr::GetInt("_SignMonth", 0), 0, Max);
}

bool SignMonthCtrl::Claimed(int i) {
  return PlayerPrefsMgr::GetInt("_SIGN_MONTH" + std::to_string(i), 0) != 0;
}

SignMonthCtrl::SignMonthCtrl(SignWnd& wnd, UiComponent* root) : Wnd_(wnd), Root_(root) {
  Bar_ = Root_->RequireChildAs<UiProgressBar>("_Bar");
  Bar_->SetMax(Max);
  Bar_->SetValue(0);
  for (int i = 0; i < 4; ++i) {
    auto* btn = Bar_->RequireChildAs<UiComponent>("_Btn" + std::to_string(i));
    btn->data = i;
    btn->onClick().Add([this, i](EventContext&) { ClaimMilestone(i); });
    Btns_[static_cast<size_t>(i)] = btn;
  }
  Refresh();
  // The bar was set to 0 above, so it runs up to the stored count at each opening, without the
  // sparkle kept for a new day.
  TweenTo(SignMonth_(), false);
}

SignMonthCtrl::~SignMonthCtrl() {
  // The tween works on the bar, so it is stopped before the view can go.
  if (Bar_) TweenManager::Kill(Bar_);
}

void SignMonthCtrl::TweenTo(int value, bool sparkle) {
  UiProgressBar* bar = Bar_;
  Tweener& t = bar->TweenValue(value, 0.5f);
  if (!sparkle) return;
  t.OnComplete([bar] {
    auto* graph = bar->GetChildAs<UiGraph>("_Image");
    const engine::EffectTemplate* templ = EffectLibrary::Find("Effect/Box/smallstar_tx");
    if (graph && templ) graph->SetContent(std::make_shared<ParticleContent>(*templ, EffectSeed()));
  });
}

void SignMonthCtrl::Refresh() {
  const int month = SignMonth_();
  for (size_t i = 0; i < Btns_.size(); ++i) {
    UiComponent* btn = Btns_[i];
    Transition* tran = btn->GetTransition("tran");
    Controller* status = btn->GetController("_Status");
    // With 16 sign-ins and the first milestone paid, only the second button (15) is ready. The
    // first shows its number 8 again and the third still shows 22.
    const bool ready = month >= Marks_[i] && !Claimed(static_cast<int>(i));
    if (tran) {
      if (!ready)
        tran->Stop();
      else if (!tran->playing())
        tran->Play(nullptr, -1);
    }
    if (status) status->SetSelectedIndex(ready ? 1 : 0);
    btn->SetText(ready ? LangText::Localize("领取") : std::to_string(Marks_[i]));
  }
}

void SignMonthCtrl::AddDay() {
  const int month = SignMonth_();
  // A full bar stays at 30 until MonthCheck resets it; daily claims made meanwhile do not count
  // towards the next month.
  if (month < Max) PlayerPrefsMgr::SetInt("_SignMonth", month + 1);
  Refresh();
  TweenTo(SignMonth_(), true);
}

void SignMonthCtrl::MonthCheck() {
  for (int i = 0; i < 4; ++i)
    if (!Claimed(i)) return;
  // Every milestone of the month is paid: a new month begins.
  PlayerPrefsMgr::SetInt("_SignMonth", 0);
  for (int i = 0; i < 4; ++i) PlayerPrefsMgr::SetInt("_SIGN_MONTH" + std::to_string(i), 0);
}

void SignMonthCtrl::ClaimMilestone(int i) {
  if (i < 0 || i > 3) return;
  const size_t k = static_cast<size_t>(i);
  // Checked against the store because a button that is not ready still takes clicks. A second
  // click finds the flag set below and pays nothing.
  if (SignMonth_() < Marks_[k] || Claimed(i)) return;
  PlayerPrefsMgr::Payment payment;  // the claim, its coins and its tools: one write as it ends
  // The flag is set before Refresh, which reads it to draw the button as paid, and before
  // MonthCheck, which needs it to see the last of the four.
  PlayerPrefsMgr::SetInt("_SIGN_MONTH" + std::to_string(i), 1);
  Refresh();
  UiObject* icon = Btns_[k]->GetChild("icon");
  const Vec2 start = icon ? icon->LocalToGlobal({icon->width() / 2, icon->height() / 2})
                          : Btns_[k]->LocalToGlobal({Btns_[k]->width() / 2, Btns_[k]->height() / 2});
  const int coins = Coins_[k];
  const int tools = Tools_[k];
  // The milestone's coins and tools are stored with its claim, in one write: a kill while they
  // fly loses nothing. The flights only show them.
  if (coins > 0) MsgSender::InCome(coins);
  AddTools(tools);
  MonthCheck();
  // Coins fly first and the tools follow when they land. The second milestone has 0 coins and 1 of
  // each tool, so its tools start at once; the first has no tools, and ToolFlights then returns
  // without a flight.
  if (coins > 0) {
    SignWnd* wnd = &Wnd_;
    // The bar may be gone when the coins land (the window closed): the tools' flights do not need it.
    Wnd_.CoinFlight(start, [wnd, start, tools] { SignMonthCtrl::ToolFlights(*wnd, start, tools); });
  } else {
    ToolFlights(Wnd_, start, tools);
  }
}

void SignMonthCtrl::AddTools(int n) {
  if (n <= 0) return;
  // The call without an argument reads a count and the one with an argument sets it.
  DadadParams::AddStepCount_(DadadParams::AddStepCount_() + n);
  DadadParams::AddTimeCount_(DadadParams::AddTimeCount_() + n);
  DadadParams::ChuiziCount_(DadadParams::ChuiziCount_() + n);
  DadadParams::BoomCount_(DadadParams::BoomCount_() + n);
  DadadParams::LightCount_(DadadParams::LightCount_() + n);
}

void SignMonthCtrl::ToolFlights(SignWnd& wnd, Vec2 start, int n) {
  if (n <= 0) return;
  static constexpr const char* kIcons[] = {"_Zhadan1", "_ChuiZi1", "_Light1", "_Time1", "_Step1"};
  SignWnd* w = &wnd;
  for (int k = 0; k < 5; ++k) {
    const char* icon = kIcons[k];
    // Delays set on the window: its close drops them.
    TweenManager::DelayedCall(static_cast<float>(n) * 0.1f * static_cast<float>(k + 1))
        .SetTarget(w)
        .OnComplete([w, start, icon, n] { w->IconFlight(start, icon, n, nullptr); });
  }
}

// ---- the window ----

SignWnd::SignWnd() = default;
SignWnd::~SignWnd() = default;

int SignWnd::SignDay_() {
  return PlayerPrefsMgr::GetInt("_SignDay", 0);
}

bool SignWnd::IsSignDay() {
  return SignCalendar::Evaluate(SignCalendar::Load(), SignCalendar::Now()).canClaim;
}

bool SignWnd::OnOpen() {
  SetTitle("每日奖励！");
  // The window object outlives its openings, so state left by the last one is reset here.
  Claiming_ = false;
  Tick_ = 0;
  ClaimBtn_ = View_->RequireChildAs<UiButton>("_ClaimBtn");
  ClaimBtn_->SetText(LangText::Localize("领取"));
  ClaimBtn_->onClick().Add([this](EventContext&) { OnClaim(1); });
  LookAdsBtn_ = View_->GetChildAs<UiButton>("_LookAdsBtn");
  if (LookAdsBtn_) {
    LookAdsBtn_->SetText(LangText::Format("领取 x{0}", 2));
    LookAdsBtn_->onClick().Add([this](EventContext&) { OnLookAds(); });
  }
  for (size_t i = 0; i < Items_.size(); ++i)
    Items_[i] = View_->RequireChildAs<UiComponent>("_Item" + std::to_string(i));
  DrawToday();
  Month_ = std::make_unique<SignMonthCtrl>(*this, View_->RequireChildAs<UiComponent>("_Month"));
  // Lifts a block left from before: the claim unblocks only when its flight lands, and the back
  // key closes without unblocking.
  UnblockInput();
  return RewardWnd::OnOpen();
}

void SignWnd::DrawToday() {
  const SignCalendar::Today today = SignCalendar::Now();
  const SignCalendar::State state = SignCalendar::Evaluate(SignCalendar::Load(), today);
  // Set before DrawItems, which marks this slot and picks CurItem_ from it.
  DayIndex_ = state.slot;
  DrawItems(state.canClaim);
  SetEnabled(ClaimBtn_, state.canClaim && !Claiming_);
  // Thirty minutes of unlimited lives cannot be doubled: that day has no advert claim.
  if (LookAdsBtn_)
    SetEnabled(LookAdsBtn_,
               state.canClaim && !Claiming_ && DayIndex_ != UnlimitDay_ && MsgSender::HasVideo());
}

void SignWnd::DrawItems(bool) {
  for (size_t i = 0; i < Items_.size(); ++i) {
    UiComponent* item = Items_[i];
    const Reward& r = Ladder_[i];
    if (UiObject* day = item->GetChild("_DayLabel"))
      day->SetText(static_cast<int>(i) == DayIndex_ ? LangText::Localize("今日")
                                                    : LangText::Format("第{0}天", static_cast<int>(i) + 1));
    const bool unlimit = static_cast<int>(i) == UnlimitDay_;
    if (UiObject* num = item->GetChild("_ItemNumLabel"))
      num->SetText(unlimit ? LangText::Format("{0}分钟", HeartMgr::UnlimitSeconds / 60)
                           : "x" + std::to_string(r.count));
    // Coins are tested first because the last slot has both coins and an icon: its main icon is
    // the coin.
    if (UiObject* icon = item->GetChild("_Icon"))
      icon->SetIcon(r.coins > 0 ? std::string("ui://UtilsPkg/_Coin")
                    : unlimit   ? std::string("ui://Dadad/heart_unlimit")
                                : "ui://Dadad/" + std::string(r.icon));
    if (UiObject* num2 = item->GetChild("_ItemNumLabel2")) num2->SetText("x" + std::to_string(r.count2));
    const int at = static_cast<int>(i);
    const int select = at <= DayIndex_ ? 1 : 0;
    // With DayIndex_ 3, slots 0 to 2 get 1, slot 3 gets 2 and the later ones 0, while _Select is 1
    // for slots 0 to 3.
    const int selectItem = at == DayIndex_ ? 2 : at < DayIndex_ ? 1 : 0;
    if (Controller* c = item->GetController("_Select")) c->SetSelectedIndex(select);
    if (Controller* c = item->GetController("_SelectItem")) c->SetSelectedIndex(selectItem);
  }
  CurItem_ = Items_[static_cast<size_t>(DayIndex_)];
}

void SignWnd::OnLookAds() {
  if (Claiming_) return;
  MsgSender::ShowVideo([this](bool watched) {
    // An advert that ends after the window closed claims nothing. OnClaim checks the day again,
    // since it may have changed during the advert.
    if (watched && IsOpen()) OnClaim(2);
  });
}

void SignWnd::OnClaim(int times) {
  if (Claiming_ || !IsOpen()) return;
  const SignCalendar::Today today = SignCalendar::Now();
  const SignCalendar::State state = SignCalendar::Evaluate(SignCalendar::Load(), today);
  // The window may have stayed open across midnight: it pays what the calendar says now.
  if (!state.canClaim) {
    DrawToday();
    return;
  }
  // Refuses a second claim and stops the redraw in OnUpdate. Once the claim is stored, the
  // calendar already names the next slot, and a redraw would move the mark off the day being paid.
  Claiming_ = true;
  DayIndex_ = state.slot;
  // Run before CurItem_ is used, so the flight starts from the slot that is paid even if the day
  // changed since the last drawing.
  DrawItems(true);
  SetEnabled(LookAdsBtn_, false);
  const Reward& r = Ladder_[static_cast<size_t>(DayIndex_)];
  UiObject* icon = CurItem_->GetChild("_Icon");
  const Vec2 start = icon ? icon->LocalToGlobal({icon->width() / 2, icon->height() / 2})
                          : CurItem_->LocalToGlobal({CurItem_->width() / 2, CurItem_->height() / 2});
  BlockInput();
  SetEnabled(ClaimBtn_, false);
  // The day's reward, the day and the monthly bar are stored together with the claim, in one
  // write, before anything flies: a kill during the flights loses nothing. The flights only show.
  {
    PlayerPrefsMgr::Payment payment;
    if (r.coins > 0) MsgSender::InCome(r.coins * times);
    // Slot 6 pays twice over here: with times 2 it gives 1000 coins above and 4 lights. The
    // unlimited lives ignore times.
    if (DayIndex_ == UnlimitDay_)
      MsgSender::SendNil(MsgID::DadadUnlimit);
    else if (DayIndex_ == 4)
      DadadParams::BoomCount_(DadadParams::BoomCount_() + 2 * times);
    else if (DayIndex_ == 6)
      DadadParams::LightCount_(DadadParams::LightCount_() + 2 * times);
    Month_->AddDay();
    // Uses the Today that was evaluated above, so midnight passing in between cannot store a date
    // other than the one that was judged.
    SignCalendar::Store(DayIndex_, today);
  }

  auto done = [this] {
    UnblockInput();
    Close();
  };
  // Just one flight gets `done`: the coins on slots 0, 1, 3, 5 and 6, the icons on slots 2 and 4.
  if (r.coins > 0) CoinFlight(start, done);
  if (DayIndex_ == UnlimitDay_ || DayIndex_ == 4) {
    IconFlight(start, r.icon, DayIndex_ == UnlimitDay_ ? 1 : 2 * times, done);
  } else if (DayIndex_ == 6) {
    UiObject* icon2 = CurItem_->GetChild("_Icon2");
    const Vec2 start2 = icon2 ? icon2->LocalToGlobal({icon2->width() / 2, icon2->height() / 2}) : start;
    IconFlight(start2, r.icon, 2 * times, nullptr);  // the coins' flight closes the window
  }
}

void SignWnd::OnUpdate(int tick) {
  RewardWnd::OnUpdate(tick);
  // Tested after the base update, which may just have closed the window on the back key.
  if (!IsOpen() || Claiming_) return;
  Tick_ += tick;
  if (Tick_ < 1000) return;
  Tick_ = 0;
  // Midnight passed (or the clock was moved) while the window stood open, or an advert came
  // ready: the calendar and its buttons follow.
  DrawToday();
}

bool SignWnd::OnClose() {
  // The bar goes before the base closes the window, because its destructor still reaches into the
  // view to stop the tween. The pointers below lead into the same view and are dropped with it.
  Month_.reset();
  Claiming_ = false;
  ClaimBtn_ = nullptr;
  LookAdsBtn_ = nullptr;
  CurItem_ = nullptr;
  Items_.fill(nullptr);
  return RewardWnd::OnClose();
}
