#include "level/dadad_main_wnd.h"

#include "board/dadad_base.h"
#include "board/dadad_params.h"
#include "board/guide_ctrl.h"
#include "board/lv_data.h"
#include "board/theme_icons.h"
#include "frame/game_core_mgr.h"
#include "frame/msg_sender.h"
#include "level/dadad_ui.h"
#include "level/mode.h"
#include "toolkit/ui_button.h"
#include "ui/mtext.h"

DadadMainWnd::DadadMainWnd(const GameCoreMgr* level) : Level_(level) {}
DadadMainWnd::~DadadMainWnd() = default;

bool DadadMainWnd::OnOpen() {
  DadadCtrl_ = std::make_unique<DadadCenter>(View_.get());
  DadadCtrl_->SetLevel(Level_);  // a paused level holds its board
  auto hud = std::make_unique<Mode>(*DadadCtrl_, DadadCtrl_->moveState(), View_.get());
  Hud_ = hud.get();
  DadadCtrl_->SetHud(std::move(hud));
  DadadUI_ = std::make_unique<DadadUI>(View_.get(), DadadCtrl_->moveState(), Hud_);
  GuideCtrl_ = std::make_unique<GuideCtrl>(View_.get(), *DadadCtrl_, DadadCtrl_->Cells());
  Hint_ = std::make_unique<Hint>(*DadadCtrl_, DadadCtrl_->noMove());  // the hint reads the board
  UnblockInput();
  return WndBase::OnOpen();
}

bool DadadMainWnd::OnShow() {
  if (auto* panel = View_->GetChildAs<toolkit::UiComponent>("_BtmPanel"))
    if (toolkit::UiObject* theme = panel->GetChild("_Theme")) ThemeUtil::SetBgIcon(theme);
  // The texts that stand on the theme's background: white on the dark themes, black on the others.
  const toolkit::Color text =
      ThemeUtil::IsLightTheme() ? toolkit::Color{255, 255, 255, 255} : toolkit::Color{0, 0, 0, 255};
  auto* mode = View_->GetChildAs<toolkit::UiComponent>("_Mode");
  auto* tool = View_->GetChildAs<toolkit::UiComponent>("_Tool");
  auto titleOf = [](toolkit::UiComponent* parent, const char* child) -> toolkit::UiObject* {
    auto* c = parent ? parent->GetChildAs<toolkit::UiComponent>(child) : nullptr;
    return c ? c->GetChild("title") : nullptr;
  };
  for (toolkit::UiObject* t :
       {mode ? mode->GetChild("_Score") : nullptr, titleOf(mode, "_ScoreBar"), titleOf(tool, "_GuideText")})
    if (t) t->SetColor(text);
  Refresh();
  return WndBase::OnShow();
}

bool DadadMainWnd::Refresh() {
  // A level the reader refuses, or one that is missing, has nothing to lay out: its manager takes
  // the player back to the menu (the load has already told them why).
  Unreadable_ = !LoadMgr::Load(DadadParams::CurLevel_());
  if (Unreadable_) return false;
  ShowLevel();
  Hud_->MidCtrl()->Stop();  // an intro still running belongs to the level before
  DadadUI_->Refresh();
  DadadCtrl_->Refresh();
  // The goal intro plays first; when it ends, the lesson's check, then the start.
  Hud_->Start([this] { GuideCtrl_->InGuide([this](bool tutorial) { InGuide(tutorial); }); });
  return true;
}

void DadadMainWnd::InGuide(bool tutorial) {
  if (!DadadCtrl_) return;  // the window closed while the how-to-play window was up
  if (tutorial) {
    // The demonstration played on the level record: the level is read and laid out afresh.
    LoadMgr::Load(DadadParams::CurLevel_());
    LoadMgr::LvData_()->Start();
    DadadUI_->Refresh();
    DadadCtrl_->Refresh();
    GuideCtrl_->Refresh();
    Hud_->TopCtrl()->SetGray(4, false);  // the board was laid out afresh: its goals show again
  } else {
    DadadUI_->Refresh();  // a lesson of the previous play no longer shows on the tool bar
  }
  Heart_();
}

void DadadMainWnd::Heart_() {
  LoadMgr::LvData_()->Start();
  Hud_->UpdateStep();
  Hud_->RefreshMode();  // the bomb counters show the moves the level starts with
  IMsgResult* lives = MsgSender::SendNil(MsgID::GetHeart);
  if (lives && lives->ToInt() <= 0) {
    MsgSender::SendCb(MsgID::OpenDadadHeart, [this](bool) {
      IMsgResult* again = MsgSender::SendNil(MsgID::GetHeart);
      if (again && again->ToInt() <= 0) {
        MsgSender::SendNil(MsgID::OpenMenuWnd);
        Close();
      }
    });
  }
}

void DadadMainWnd::OnUpdate(int tick) {
  if (!DadadCtrl_ || !DadadCtrl_->On()) return;
  // A paused level keeps its seconds: the clock, the tool bar and the hint wait for the resume.
  if (Level_ && Level_->GetStatus() == GameCoreStatus::STOP) return;
  DadadCtrl_->OnUpdate(tick);
  Hint_->OnUpdate(tick);
}

void DadadMainWnd::Close() {
  LoadMgr::EndPlay();  // the level's win or running out, still to come, stays unsaid
  if (Hud_) Hud_->MidCtrl()->Stop();
  if (DadadCtrl_) DadadCtrl_->Clear();
  WndBase::Close();
}

bool DadadMainWnd::OnClose() {
  Hint_.reset();
  GuideCtrl_.reset();
  DadadUI_.reset();
  Hud_ = nullptr;
  DadadCtrl_.reset();  // the board belongs to the view that closes
  return WndBase::OnClose();
}

void DadadMainWnd::RefreshProps() {
  if (DadadUI_) DadadUI_->Refresh();
}

bool DadadMainWnd::OnBackKey() {
  if (AcceptsInput()) MsgSender::SendNil(MsgID::Pause);
  return true;
}

void DadadMainWnd::ShowLevel() {
  if (toolkit::UiObject* label = View_ ? View_->GetChild("_LvText") : nullptr)
    MTextFormat(label, "第{0}关", DadadParams::CurLevel_());
}

void DadadMainWnd::ChangeLge() {
  if (DadadCtrl_) DadadCtrl_->ChangeLge();
  ShowLevel();
}
