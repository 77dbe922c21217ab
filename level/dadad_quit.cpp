#include "level/dadad_quit.h"

#include <algorithm>
#include <map>
#include <string>

#include "board/board_effects.h"
#include "board/dadad_params.h"
#include "board/lv_data.h"
#include "board/theme_icons.h"
#include "ui/mtext.h"

using namespace toolkit;

namespace {

constexpr int kMaxGoals = 5;

template <class Map>
int Count(const Map& m, int key) {
  auto it = m.find(key);
  return it == m.end() ? 0 : it->second;
}

}  // namespace

bool DadadQuit::OnOpen() {
  Quit_ = false;
  DescLab_ = View_->RequireChild("_DescLab");
  Collect_ = View_->RequireChildAs<UiComponent>("_Collect");
  QuitBtn_ = View_->RequireChild("_Quit");
  ContinueBtn_ = View_->RequireChild("_Continue");
  QuitBtn_->onClick().Add([this](EventContext&) {
    Quit_ = true;
    Close();
  });
  ContinueBtn_->onClick().Add([this](EventContext&) {
    Quit_ = false;
    Close();
  });
  FillGoals();
  return WndBase::OnOpen();
}

void DadadQuit::SetValue(CallBackBool cb, std::string_view text) {
  Cbv_ = std::move(cb);
  if (!IsOpen()) return;
  SetTitle(text);
  SetMText(QuitBtn_, text == "重玩本局！" ? "重玩" : "退出");
  SetMText(DescLab_, "你将失去1点体力");
  SetMText(ContinueBtn_, "继续");
}

// The goal row as the HUD shows it: one item, or one per goal key in falling-piece and colour
// levels; collected over needed, in red with a lock on a goal not reached yet.
void DadadQuit::FillGoals() {
  const LvData* lv = LoadMgr::LvData_();
  Keys_.clear();
  ItemNums_ = 1;
  if (lv && (lv->Mode_ == DADAD_STATUS::FALL || lv->Mode_ == DADAD_STATUS::COLLECT)) {
    for (const auto& [key, amount] : lv->Items_) Keys_.push_back(key);
    ItemNums_ = std::clamp(static_cast<int>(Keys_.size()), 1, kMaxGoals);
  }
  // The row's page spreads the items shown over its width.
  if (Controller* row = Collect_->GetController("_Status")) row->SetSelectedIndex(ItemNums_ - 1);
  for (int k = 0; k < kMaxGoals; ++k) {
    auto* item = Collect_->GetChildAs<UiComponent>("_Item" + std::to_string(k));
    if (!item) continue;
    item->SetVisible(lv && k < ItemNums_);
    if (!lv || k >= ItemNums_) continue;
    Controller* page = item->GetController("_Status");
    int have = 0, need = 0;
    switch (lv->Mode_) {
      case DADAD_STATUS::SCORE:
        if (page) page->SetSelectedIndex(2);
        have = lv->Stars_();
        need = lv->Other_;
        break;
      case DADAD_STATUS::COLLECT_CLOUD:
        if (page) page->SetSelectedIndex(1);
        need = Count(lv->Items_, 20);
        have = Count(lv->Connects_, 20);
        break;
      case DADAD_STATUS::COLLECT_ICE:
        if (page) page->SetSelectedIndex(3);
        need = static_cast<int>(lv->Items_.size());
        for (const auto& [key, value] : lv->Connects_)
          if (key / DadadParams::ICE_KEY_ == 13 && value >= lv->Other_) ++have;
        break;
      case DADAD_STATUS::COLLECT_BOOM:
        if (page) page->SetSelectedIndex(4);
        have = Count(lv->Connects_, DadadParams::BOOM_KEY_);
        need = lv->Other_;
        break;
      case DADAD_STATUS::FALL:
      case DADAD_STATUS::COLLECT: {
        if (page) page->SetSelectedIndex(0);
        const int key = Keys_.empty() ? 0 : Keys_[static_cast<size_t>(k)];
        if (auto* grid = item->GetChildAs<UiComponent>("_ColorGrid")) ThemeUtil::SetDotIcon(grid, key);
        need = Count(lv->Items_, key);
        have = Count(lv->Connects_, key);
        break;
      }
    }
    const bool done = have >= need;
    const std::string text = std::to_string(std::min(have, need)) + "/" + std::to_string(need);
    if (UiObject* title = item->GetChild("title"))
      title->SetText(done ? text : DadadUtil::ColorText(text, "#FF4D4D", -1));
    if (UiObject* lock = Collect_->GetChild("_Lock" + std::to_string(k))) lock->SetVisible(!done);
  }
  for (int k = ItemNums_; k < kMaxGoals; ++k)
    if (UiObject* lock = Collect_->GetChild("_Lock" + std::to_string(k))) lock->SetVisible(false);
}

bool DadadQuit::OnClose() {
  if (IsOpen()) {
    const bool quit = Quit_;
    Quit_ = false;
    if (CallBackBool cb = std::move(Cbv_)) {
      Cbv_ = nullptr;
      cb(quit);
    }
  }
  return WndBase::OnClose();
}
