/*
 * Fills rows of up to five goal items from the current level's record and runs the intro that
 * flies them from the panel to the HUD's row. SetNumber stores the keys and hands each shown item
 * to SetInfo, which picks its page and counts and ends in the virtual SetText. In the intro, Play
 * schedules one Tween per flight, a landing wakes the HUD's item, and the last one plays the panel
 * out and runs the callback. Play reuses the keys of the last SetNumber, so the panel's row must
 * be filled before it.
 */
#include "level/mode_add.h"

#include <algorithm>
#include <map>
#include <string>

#include "board/board_effects.h"
#include "board/dadad_params.h"
#include "board/lv_data.h"
#include "board/theme_icons.h"
#include "frame/msg_sender.h"
#include "level/mode.h"
#include "toolkit/tween.h"

using namespace toolkit;

namespace {

// A key the map lacks reads as 0, so a goal with nothing collected yet needs no entry.
template <class Map>
int Count(const Map& m, int key) {
  auto it = m.find(key);
  return it == m.end() ? 0 : it->second;
}

// Does nothing for a null component or one without the controller, so a failed child lookup can be
// passed straight in.
void SetPage(UiComponent* c, int page) {
  if (Controller* ctrl = c ? c->GetController("_Status") : nullptr) ctrl->SetSelectedIndex(page);
}

engine::Vec2 Centre(UiObject* o) {
  return o->LocalToGlobal({o->width() / 2, o->height() / 2});
}

bool KeyedGoals(const LvData& lv) {
  return lv.Mode_ == DADAD_STATUS::FALL || lv.Mode_ == DADAD_STATUS::COLLECT;
}

// The goal items the intro flies: one per keyed goal the row shows (at most five), else one.
int Flights(const LvData* lv, const std::vector<int>& keys) {
  // No keys still give 1 and seven give 5, so there is always a last flight for Cbv to wait for.
  return lv && KeyedGoals(*lv) ? std::clamp(static_cast<int>(keys.size()), 1, 5) : 1;
}

}  // namespace

ModeAdd::ModeAdd(UiComponent* target) : Target_(target) {
  Collects_ = Target_->RequireChildAs<UiComponent>("_Collect");
  NumCtrl_ = Collects_->GetController("_Status");
  for (int k = 0; k < 5; ++k)
    Items_[static_cast<size_t>(k)] = Collects_->RequireChildAs<UiComponent>("_Item" + std::to_string(k));
}

UiComponent* ModeAdd::Item(int index) const {
  return index >= 0 && index < 5 ? Items_[static_cast<size_t>(index)] : nullptr;
}

void ModeAdd::SetNumber(int count, const std::vector<int>& keys) {
  Keys_ = keys;
  count = std::clamp(count, 1, 5);
  // Pages count from 0: three items are page 2.
  if (NumCtrl_) NumCtrl_->SetSelectedIndex(count - 1);
  for (int k = 0; k < 5; ++k) {
    if (k < count)
      SetInfo(k, Items_[static_cast<size_t>(k)]);
    else
      Items_[static_cast<size_t>(k)]->SetVisible(false);
  }
}

void ModeAdd::SetInfo(int index, UiComponent* item) {
  const LvData* lv = LoadMgr::LvData_();
  if (!lv) return;
  item->SetVisible(true);
  int have = 0, need = 0;
  switch (lv->Mode_) {
    case DADAD_STATUS::SCORE:
      SetPage(item, 2);
      have = lv->Stars_();
      need = lv->Other_;
      break;
    case DADAD_STATUS::COLLECT_CLOUD:
      SetPage(item, 1);
      SetPage(item->GetChildAs<UiComponent>("_BoxGrid"), 3);  // the floor layer
      need = Count(lv->Items_, 20);
      have = Count(lv->Connects_, 20);
      break;
    case DADAD_STATUS::COLLECT_ICE:
      SetPage(item, 3);
      need = static_cast<int>(lv->Items_.size());
      // Only entries whose key divided by ICE_KEY_ gives 13 are looked at, and each counts once
      // its own value reaches Other_: with Other_ at 2, the values 1, 2 and 3 make have 2.
      for (const auto& [key, value] : lv->Connects_)
        if (key / DadadParams::ICE_KEY_ == 13 && value >= lv->Other_) ++have;
      break;
    case DADAD_STATUS::COLLECT_BOOM:
      SetPage(item, 4);
      have = Count(lv->Connects_, DadadParams::BOOM_KEY_);
      need = lv->Other_;
      break;
    case DADAD_STATUS::FALL:
    case DADAD_STATUS::COLLECT: {
      SetPage(item, 0);
      // With no keys SetNumber still shows item 0; it gets its page here but keeps the text it
      // had.
      if (static_cast<size_t>(index) >= Keys_.size()) return;
      const int key = Keys_[static_cast<size_t>(index)];
      if (auto* grid = item->GetChildAs<UiComponent>("_ColorGrid")) {
        ThemeUtil::SetDotIcon(grid, key);
        if (UiObject* arrow = grid->GetChild("_Arrow")) arrow->SetVisible(false);
      }
      need = Count(lv->Items_, key);
      have = Count(lv->Connects_, key);
      break;
    }
    default:
      return;
  }
  SetText(item, have, need);
}

void ModeAdd::SetText(UiComponent* item, int have, int need) {
  if (UiObject* t = item->GetChild("title"))
    t->SetText(std::to_string(std::min(have, need)) + "/" + std::to_string(need));
}

void ModeAdd::SetGray(int count, bool grey) {
  for (int k = 0; k < std::min(count, 5); ++k) SetGray_(k, grey);
}

void ModeAdd::SetGray_(int index, bool grey) {
  UiComponent* item = Item(index);
  if (!item) return;
  item->SetGrayed(grey);
  if (UiObject* t = item->GetChild("title"))
    t->SetColor(grey ? Color{0, 0, 0, 255} : Color{255, 255, 255, 255});
  if (!grey)
    if (Transition* tran = item->GetTransition("tran")) tran->Play();
}

// The intro ---------------------------------------------------------------------------------------

ModeAdd2::ModeAdd2(UiComponent* target) : ModeAdd(target) {
  // The base constructor does not call InitUI, so the transitions are looked up here, once Target_
  // is set.
  InitUI();
}

ModeAdd2::~ModeAdd2() {
  // The delayed calls capture this, so those still due must go before the object does.
  TweenManager::Kill(this);
}

void ModeAdd2::InitUI() {
  TranA_ = Target_->GetTransition("t1");
  TranB_ = Target_->GetTransition("t2");
}

void ModeAdd2::Stop() {
  // Two guards are needed: Kill removes the delayed calls still due, while dropping Run_ expires
  // the token that flights in the air and the exit transition check when they end.
  TweenManager::Kill(this);
  Run_.reset();
  Cbv_ = nullptr;
}

void ModeAdd2::Play(Mode* hud, std::function<void()> callback) {
  Stop();
  // An exit still playing would go on moving the panel that is about to come in again.
  if (TranB_) TranB_->Stop();
  Run_ = std::make_shared<int>(0);
  Cbv_ = std::move(callback);
  MsgSender::PlayClipSound("通用-开始");
  SetNumber(hud->ItemNums(), Keys_);  // the items that flew last time are back
  Target_->SetVisible(true);
  if (TranA_) TranA_->Play();
  const LvData* lv = LoadMgr::LvData_();
  // Keyed goals fly one after the other, half a second apart; the others as one item.
  const int flights = Flights(lv, Keys_);
  std::weak_ptr<int> run = Run_;
  // Three goals leave 1.5, 2.0 and 2.5 s after Play.
  for (int k = 0; k < flights; ++k)
    TweenManager::DelayedCall(1.5f + 0.5f * static_cast<float>(k))
        .SetTarget(this)
        .OnComplete([this, run, k, hud] {
          if (!run.expired()) Tween(k, hud);
        });
}

void ModeAdd2::Tween(int index, Mode* hud) {
  UiComponent* from = Item(index);
  UiComponent* to = hud->TopCtrl()->Item(index);
  if (!from || !to) return;
  const LvData* lv = LoadMgr::LvData_();
  const int mode = lv ? static_cast<int>(lv->Mode_) : 0;
  const int key = lv && KeyedGoals(*lv) && static_cast<size_t>(index) < Keys_.size()
                      ? Keys_[static_cast<size_t>(index)]
                      : 0;
  // Both centres are global points, since the two items hang under different parents. The panel's
  // item is hidden as its flight begins, so the goal seems to leave the panel.
  const engine::Vec2 start = Centre(from), end = Centre(to);
  from->SetVisible(false);
  std::weak_ptr<int> run = Run_;
  UIFly::Play(
      mode, key, start, end,
      [this, run, index, hud] {
        // A flight given back early (the board cleared, a restart) lands nowhere.
        if (run.expired()) return;
        SetVisible(index, hud);
        Cbv(index);
      },
      0);
}

void ModeAdd2::SetVisible(int index, Mode* hud) {
  if (UiComponent* item = Item(index)) item->SetVisible(false);
  hud->TopCtrl()->SetGray_(index, false);
}

// Runs at each landing, but goes on only for the highest index: with three flights, 0 and 1 return
// and 2 closes the panel.
void ModeAdd2::Cbv(int index) {
  // The intro ends with the last flight that flies (a sixth goal has no item of its own).
  if (index != Flights(LoadMgr::LvData_(), Keys_) - 1) return;
  std::weak_ptr<int> run = Run_;
  auto done = [this, run] {
    // Checked again because a new Play or a Stop may come while the exit transition runs.
    if (run.expired()) return;
    Target_->SetVisible(false);
    // Cbv_ is emptied before the call, so playing() is already false inside the callback, and a
    // Play started from there keeps the callback it sets.
    auto callback = std::move(Cbv_);
    Cbv_ = nullptr;
    if (callback) callback();
  };
  if (TranB_)
    TranB_->Play(done);
  else
    done();
}

// The quit confirmation's row ----------------------------------------------------------------------

void ModeAdd3::SetText(UiComponent* item, int have, int need) {
  const std::string haveText = std::to_string(have), needText = std::to_string(need);
  UiObject* lock = item->GetChild("_Lock");
  // At 3 of 10 only the 3 is red and the lock shows; at 12 of 10 the whole "12/10" is red and the
  // lock is hidden.
  if (have < need) {
    if (UiObject* t = item->GetChild("title"))
      t->SetText("[color=#FF2600]" + haveText + "[/color]/" + needText);
    if (lock) lock->SetVisible(true);
  } else {
    if (UiObject* t = item->GetChild("title"))
      t->SetText("[color=#FF2600]" + haveText + "/" + needText + "[/color]");
    if (lock) lock->SetVisible(false);
  }
}
