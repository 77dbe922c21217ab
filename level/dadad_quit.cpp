#include "level/dadad_quit.h"

#include <algorithm>
#include <map>
#include <string>

#include "board/dadad_params.h"
#include "board/lv_data.h"
#include "level/mode_add.h"
#include "ui/mtext.h"

using namespace toolkit;

bool DadadQuit::OnOpen() {
  Quit_ = false;
  DescLab_ = View_->RequireChild("_DescLab");
  ModeAdd_ = std::make_unique<ModeAdd3>(View_.get());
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
    ItemNums_ = std::clamp(static_cast<int>(Keys_.size()), 1, 5);
  }
  ModeAdd_->SetNumber(ItemNums_, Keys_);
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
