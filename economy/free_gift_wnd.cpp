/*
 * Runs a pick-one-of-three gift game whose payout is a draw of its own, independent of the gift
 * tapped. OnOpen draws the amounts and blocks input, OpeningShow plays the entrance and attaches
 * the taps, OnChoose moves the tapped gift into place and draws Chosen_, and Close stores the
 * coins. Chose_, Closing_ and Double_ carry the state between these steps: nothing is paid before
 * Chose_ is set, and Closing_ keeps one opening from paying twice. The delayed steps test IsOpen,
 * as the window may be gone when they run.
 */
#include "economy/free_gift_wnd.h"

#include <utility>
#include <vector>

#include "engine/engine.h"
#include "frame/app_param.h"
#include "frame/lang_text.h"
#include "frame/msg_sender.h"
#include "frame/player_prefs_mgr.h"
#include "toolkit/tween.h"

using namespace toolkit;

namespace {
// Starts from 0 whatever the alpha was, and makes the object visible first, because the advert
// button and the two result labels are hidden at opening.
void FadeIn(UiObject* o, float seconds) {
  if (!o) return;
  o->SetVisible(true);
  TweenManager::To(0.f, 1.f, seconds).SetTarget(o).OnUpdate([o](const Tweener& t) {
    o->SetAlpha(t.value());
  });
}
// Starts from the present alpha and leaves the visible flag alone.
void FadeTo(UiObject* o, float to, float seconds) {
  if (!o) return;
  TweenManager::To(o->alpha(), to, seconds).SetTarget(o).OnUpdate([o](const Tweener& t) {
    o->SetAlpha(t.value());
  });
}
}  // namespace

// The three draws are independent, so two gifts may hold the same amount. Range leaves out its
// upper bound, which gives the indices 0 to 10 for the 11 entries of Table_.
void FreeGiftWnd::DrawOffer() {
  engine::Random& random = engine::Engine::Inst().random();
  std::vector<int> drawn;
  for (int i = 0; i < 3; ++i) drawn.push_back(Table_[static_cast<size_t>(random.Range(0, 11))]);
  // The drawn amounts are dealt to the three gifts in a random order.
  for (size_t i = 0; i < 3; ++i) {
    // With drawn at {60, 90, 75}, at = 1 gives this gift 90 and leaves {60, 75}. The range shrinks
    // with the list, so each drawn amount is dealt exactly once.
    const int at = random.Range(0, static_cast<int>(drawn.size()));
    Amounts_[i] = drawn[static_cast<size_t>(at)];
    drawn.erase(drawn.begin() + at);
  }
}

void FreeGiftWnd::BlockAll() {
  BlockInput();
  if (CloseBtn_) CloseBtn_->SetVisible(false);
}

// Does not bring back the close button that BlockAll hides: OnChoose shows it once the gift has
// opened.
void FreeGiftWnd::UnblockAll() {
  UnblockInput();
}

bool FreeGiftWnd::OnOpen() {
  Double_ = false;
  Chose_ = false;
  Closing_ = false;
  DrawOffer();
  GiftGroup_ = View_->RequireChildAs<UiComponent>("_GiftGroup");
  BeginMove_ = GiftGroup_->GetTransition("BeginMove");
  Rotate_ = GiftGroup_->GetTransition("Rotate");
  Point_ = GiftGroup_->GetChild("point");
  for (size_t i = 0; i < 3; ++i) {
    Gifts_[i] = GiftGroup_->RequireChildAs<UiComponent>(std::to_string(i));
    if (UiObject* gift = Gifts_[i]->GetChild("gift")) gift->SetText(std::to_string(Amounts_[i]));
  }
  DescLab_ = View_->GetChild("_DescLab");
  DescLab1_ = View_->GetChild("_DescLab1");
  DescLab2_ = View_->GetChild("_DescLab2");
  LookAdsBtn_ = View_->RequireChildAs<UiButton>("_LookAdsBtn");
  const bool ready = MsgSender::HasVideo();
  LookAdsBtn_->SetGrayed(!ready);
  LookAdsBtn_->SetTouchable(ready);
  LookAdsBtn_->SetText(LangText::Format("领取 x{0}", 2));
  LookAdsBtn_->SetVisible(false);
  LookAdsBtn_->onClick().Add([this](EventContext&) { OnLookAds(); });
  if (DescLab_) DescLab_->SetText(LangText::Localize("选择礼物"));
  if (DescLab1_) DescLab1_->SetVisible(false);
  if (DescLab2_) DescLab2_->SetVisible(false);
  // Input stays off through the entrance: 1 second here, 1.25 more in OpeningShow, then the length
  // of BeginMove if the group has it.
  BlockAll();
  TweenManager::DelayedCall(1.0f).SetTarget(this).OnComplete([this] { OpeningShow(); });
  return RewardWnd::OnOpen();
}

void FreeGiftWnd::OpeningShow() {
  if (!IsOpen()) return;
  for (size_t i = 0; i < 3; ++i) {
    UiComponent* g = Gifts_[i];
    g->data = static_cast<int>(i);
    const int index = static_cast<int>(i);
    g->onClick().Add([this, index](EventContext&) { OnChoose(index); });
    if (Transition* t = g->GetTransition("open1")) t->Play();
  }
  TweenManager::DelayedCall(1.25f).SetTarget(this).OnComplete([this] {
    if (!IsOpen()) return;
    auto rotate = [this] {
      if (!IsOpen()) return;
      if (Rotate_) Rotate_->Play(nullptr, -1);
      UnblockAll();
    };
    if (BeginMove_)
      BeginMove_->Play(rotate);
    else
      rotate();
  });
}

// The first tap wins, as Chose_ is set before anything moves. The other gifts fade for 1 second
// while the tapped one turns upright for 0.5 and then moves for 0.5, so both end together.
void FreeGiftWnd::OnChoose(int index) {
  if (Chose_ || !IsOpen()) return;
  Chose_ = true;
  BlockAll();
  for (size_t i = 0; i < 3; ++i)
    if (static_cast<int>(i) != index) FadeTo(Gifts_[i], 0, 1.0f);
  if (Rotate_) Rotate_->Stop(false);
  FadeTo(DescLab_, 0, 0.5f);
  UiComponent* gift = Gifts_[static_cast<size_t>(index)];
  const float fromRot = gift->rotation();
  TweenManager::To(fromRot, 0.f, 0.5f).SetTarget(gift).OnUpdate([gift](const Tweener& t) {
    gift->SetRotation(t.value());
  });
  const Vec2 from{gift->x(), gift->y()};
  // Without a point child the gift stays in place, and the completion below still runs after the
  // same time.
  const Vec2 to = Point_ ? Vec2{Point_->x(), Point_->y()} : from;
  TweenManager::To(from, to, 0.5f)
      .SetDelay(0.5f)
      .SetTarget(gift)
      .OnUpdate([gift](const Tweener& t) { gift->SetXY(t.vec2()); })
      .OnComplete([this, gift] {
        if (!IsOpen()) return;
        // The paying index ignores the tap: with amounts {60, 90, 75}, tapping gift 0 and drawing
        // 2 rewrites the text of gift 0 to 75, and Close pays 75.
        Chosen_ = engine::Engine::Inst().random().Range(0, 3);
        if (Transition* t = gift->GetTransition("rotatelight")) t->Play(nullptr, -1);
        if (UiObject* title = gift->GetChild("gift"))
          title->SetText(std::to_string(Amounts_[static_cast<size_t>(Chosen_)]));
        MsgSender::PlayClipSound("骰子-结算宝箱星星");
        auto opened = [this] {
          if (!IsOpen()) return;
          FadeIn(LookAdsBtn_, 0.5f);
          if (DescLab1_) {
            const std::string amount = "[size=48][color=#ffd13c]" +
                                       std::to_string(Amounts_[static_cast<size_t>(Chosen_)]) +
                                       "[/color][/size]";
            DescLab1_->SetText(LangText::Format("你获得{0}钻石", amount));
            FadeIn(DescLab1_, 0.5f);
          }
          if (DescLab2_) {
            DescLab2_->SetText(LangText::Localize("观看视频，双倍领取！"));
            FadeIn(DescLab2_, 0.5f);
          }
          UnblockAll();
          if (CloseBtn_) CloseBtn_->SetVisible(true);
        };
        if (Transition* t = gift->GetTransition("open2"))
          t->Play(opened);
        else
          opened();
      });
}

void FreeGiftWnd::OnLookAds() {
  if (!Chose_ || Closing_) return;
  MsgSender::ShowVideo([this](bool watched) {
    if (!watched || Closing_ || !IsOpen()) return;
    // Set before Close, which reads it to work out the payment: a gift of 75 is then stored as
    // 150.
    Double_ = true;
    Close();
  });
}

void FreeGiftWnd::Close() {
  if (!IsOpen() || Closing_) return;
  // Raised before either path below, so a second tap or a late advert callback returns early.
  // OnClose clears it for the next opening.
  Closing_ = true;
  // Closed before a gift was chosen (the back key): nothing was won.
  if (!Chose_) {
    if (CloseCb_) std::exchange(CloseCb_, nullptr)();
    RewardWnd::Close();
    return;
  }
  BlockInput();
  // The gift is stored as the window starts to close, in one write: a kill while its coins fly
  // loses nothing. The flight only shows them.
  MsgSender::InCome(Amounts_[static_cast<size_t>(Chosen_)] * (Double_ ? 2 : 1));
  MsgSender::UmengLog("InCome", std::string("免费礼物") + (Double_ ? "x2" : "x1"));
  PlayerPrefsMgr::Flush();
  // Goes straight to the base class: this class's own Close would return at its Closing_ test and
  // the window would stay open.
  CoinFlight(AppParam::offxy(), [this] { RewardWnd::Close(); });
  // Runs as the flight starts, not when it lands. The exchange empties CloseCb_ before the call,
  // so one callback cannot run twice.
  if (CloseCb_) std::exchange(CloseCb_, nullptr)();
}

// The close button pays at once (the window closes when the coins land), without the short wait
// of other windows' close buttons: the gift is stored at the tap.
void FreeGiftWnd::OnCloseBtn(EventContext&) {
  Close();
}

bool FreeGiftWnd::OnClose() {
  // Stops the two delayed calls of the entrance, which have the window as their target. The gift's
  // tweens have other targets, and their completion tests IsOpen instead.
  TweenManager::Kill(this);
  Double_ = false;
  Closing_ = false;
  GiftGroup_ = nullptr;
  BeginMove_ = Rotate_ = nullptr;
  Point_ = nullptr;
  Gifts_.fill(nullptr);
  DescLab_ = DescLab1_ = DescLab2_ = nullptr;
  LookAdsBtn_ = nullptr;
  return RewardWnd::OnClose();
}

void FreeGiftWnd::ChangeLge() {
  SetTitle("免费礼物！");
  RewardWnd::ChangeLge();
}
