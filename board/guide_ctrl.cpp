/*
 * Runs the lesson of one level from the offer to its last step. InGuide decides whether a lesson
 * is due, records it in the store and asks for the how-to-play window, whose closing hands control
 * back through the callback. Refresh then turns the moves made so far into a step, which ShowStep
 * displays by lifting the path's dots and connectors above the mask, or into End. The running
 * level is kept per run, so the static CanNotMove can consult it without an instance.
 */
#include "board/guide_ctrl.h"

#include <algorithm>

#include "board/board_cells.h"
#include "board/dadad_params.h"
#include "board/dadad_view.h"
#include "board/howtoplay_ctrl.h"
#include "board/lv_data.h"
#include "board/ui_box.h"
#include "engine/engine.h"
#include "engine/run_state.h"
#include "frame/msg_sender.h"

using toolkit::UiComponent;

namespace {

struct GuideRun {
  int GuideLv_ = 0;
};

constexpr int kFirstLesson = 1, kLastLesson = 6;
constexpr int kFirstToolLesson = 4;

int Given(int lv) {
  return engine::Engine::Inst().store().GetInt(GuideCtrl::Key(lv), 0);
}

}  // namespace

int& GuideCtrl::GuideLv_() {
  return engine::PerRun<GuideRun>().GuideLv_;
}

std::string GuideCtrl::Key(int lv) {
  return "DADAD_GUIDE" + std::to_string(lv);
}

bool GuideCtrl::CanNotMove(int cell) {
  const int lesson = GuideLv_();
  if (lesson == 0 || lesson >= kFirstToolLesson) return false;
  const LvData* lv = LoadMgr::LvData_();
  if (!lv) return false;
  // The same step number as in Refresh: with Max_ 20 and CurStep_ 19 one move is made, so step 2
  // is looked up. A step without a path gives an empty list, and then every cell is refused until
  // End resets the level.
  const std::vector<int>& path = HowtoplayCtrl::Get(lv->Max_ - lv->CurStep_ + 1);
  return std::find(path.begin(), path.end(), cell) == path.end();
}

GuideCtrl::GuideCtrl(UiComponent* wnd, DadadView& board, BoardCells& cells) : Board_(board), Cells_(cells) {
  if (board.Root_) GuideRoot_ = board.Root_->GetChildAs<UiComponent>("_GuideRoot");
  if (GuideRoot_) {
    Mask_ = GuideRoot_->GetChild("_Mask");
    RootA_ = GuideRoot_->GetChildAs<UiComponent>("_RootA");
    RootB_ = GuideRoot_->GetChildAs<UiComponent>("_RootB");
    GuideRoot_->SetVisible(false);
  }
  if (auto* tools = wnd ? wnd->GetChildAs<UiComponent>("_Tool") : nullptr) {
    Tools_ = tools;
    LockCtrl_ = tools->GetController("_Lock");
  }
  Lock();
}

void GuideCtrl::InGuide(std::function<void(bool)> callback) {
  // A lesson cut short by a restart leaves nothing behind: no mask, and the tool bar (with its
  // pause button) back.
  if (GuideRoot_) GuideRoot_->SetVisible(false);
  if (Tools_) Tools_->SetVisible(true);
  GuideLv_() = 0;
  const int lv = DadadParams::CurLevel_();
  const LvData* data = LoadMgr::LvData_();
  // The loaded table must belong to the current level, since the path is checked against it and
  // later drawn on it.
  bool due = lv >= kFirstLesson && lv <= kLastLesson && Given(lv) == 0 && data && data->Lv_ == lv;
  if (due) {
    if (const std::string why = HowtoplayCtrl::Mismatch(*data); !why.empty()) {
      // A level text changed under its lesson: the level is played without it, never behind a
      // mask that cannot be passed.
      engine::Engine::Inst().log().Error("教程关卡与教程路径不符：第" + std::to_string(lv) + "关 " + why +
                                         "；本关不进行教程");
      due = false;
    }
  }
  if (!due) {
    Lock();
    callback(false);
    return;
  }
  // Written before the window opens, so a lesson cut short is not offered again. The Lock call
  // below depends on it: it reads this key to reveal the tool that the lesson teaches.
  engine::Engine::Inst().store().SetInt(Key(lv), 1);
  GuideLv_() = lv;
  Lock();
  MsgSender::SendCb(MsgID::DadadHowtoplay, [lv, callback = std::move(callback)](bool) {
    // Set again so that the lesson counts as running when the callback is called, even if the
    // value was reset while the window was open.
    GuideLv_() = lv;
    callback(true);
  });
}

void GuideCtrl::Refresh() {
  if (Tools_) Tools_->SetVisible(true);
  const LvData* lv = LoadMgr::LvData_();
  if (!lv) return;
  // A CurStep_ above Max_ counts as no move made.
  const int made = std::max(0, lv->Max_ - lv->CurStep_);  // moves made so far
  switch (GuideLv_()) {
    case 1:
      made == 0 ? ShowStep(1) : End();
      break;
    case 2:
      // No move made shows step 1, one move shows step 2, and the second move ends the lesson.
      made <= 1 ? ShowStep(made + 1) : End();
      break;
    case 3:
      if (made == 0) {
        ShowStep(1);
        // The lesson's marks: a row blaster and a column blaster on the path.
        BoardCells& cells = Cells_;
        // Compared first, so that a repeated Refresh does not set the same mark again.
        if (cells.HasDot(18) && cells.Blast(18) != 1) cells.SetBlast(18, 1);
        if (cells.HasDot(26) && cells.Blast(26) != 2) cells.SetBlast(26, 2);
      } else {
        End();
      }
      break;
    default:
      break;
  }
}

void GuideCtrl::ShowStep(int step) {
  // The dots of the step before must return to the board's layer first, or they would stay above
  // the mask.
  PutBack();
  if (!GuideRoot_ || !RootA_ || !RootB_) return;
  GuideRoot_->SetVisible(true);
  if (Tools_) Tools_->SetVisible(false);
  if (const LvData* lv = LoadMgr::LvData_(); lv && Mask_) {
    // The mask covers the board's cells and the panel around them.
    constexpr float kRim = 14;
    // With a width of 100 and 5 columns the mask runs from -64 to 464, a size of 528.
    const float half = DadadParams::Width_ / 2.0f;
    Mask_->SetXY(-half - kRim, -half - kRim);
    Mask_->SetSize(static_cast<float>(lv->X_ * DadadParams::Width_) + 2 * kRim,
                   static_cast<float>(lv->Y_ * DadadParams::Width_) + 2 * kRim);
  }
  for (int cell : HowtoplayCtrl::Get(step)) {
    if (auto s = Board_.Selects_.find(cell); s != Board_.Selects_.end()) RootB_->AddChild(s->second->Select_);
    if (auto dot = Board_.Colors_.find(cell); dot != Board_.Colors_.end()) {
      RootA_->AddChild(dot->second->Grid_);
      dot->second->SetTouching(true);
    }
  }
}

void GuideCtrl::End() {
  GuideLv_() = 0;
  if (GuideRoot_) GuideRoot_->SetVisible(false);
  PutBack();
}

void GuideCtrl::PutBack() {
  if (RootA_)
    for (auto [i, dot] : Board_.Colors_)
      if (dot->Grid_ && dot->Grid_->parent() == RootA_) {
        Board_.ItemRoot_->AddChild(dot->Grid_);
        dot->SetTouching(false);
      }
  if (RootB_)
    for (auto [i, s] : Board_.Selects_)
      if (s->Select_ && s->Select_->parent() == RootB_) Board_.SelectRoot_->AddChild(s->Select_);
}

void GuideCtrl::Lock() {
  if (!LockCtrl_) return;
  int page = 0;
  // The highest lesson given decides: 6 gives page 3, 5 gives 2, 4 gives 1, none gives 0.
  for (int lv = kLastLesson; lv >= kFirstToolLesson && page == 0; --lv)
    if (Given(lv) > 0) page = lv - kFirstToolLesson + 1;
  LockCtrl_->SetSelectedIndex(page);
}
