#include "level/dadad_ui.h"

#include <array>
#include <string>
#include <utility>

#include "board/board_hud.h"
#include "board/dadad_params.h"
#include "board/guide_ctrl.h"
#include "board/lv_data.h"
#include "board/move_state.h"
#include "frame/lang_text.h"
#include "frame/msg_sender.h"
#include "frame/task_type.h"
#include "toolkit/transition.h"
#include "toolkit/ui_component.h"

using toolkit::EventContext;
using toolkit::UiComponent;

namespace {

constexpr int kAddSteps = 5;     // moves one extra-moves tool adds
constexpr int kAddSeconds = 30;  // seconds one extra-time tool adds
constexpr int kHintUses = 3;     // the hint line shows while a tool was used this often or less

void OpenOffer(TOOL_TYPE type) {
  MsgSender::SendInt(MsgID::OpenDadadPropsWnd, static_cast<int>(type));
}

// A tool the board applies: its stock, how often it was used (for the hint line), its hint and
// the offer that sells it.
struct ToolInfo {
  USE_ tool;
  int (*count)();
  int (*uses)();
  const char* hint;
  TOOL_TYPE offer;
};

const ToolInfo kToolInfo[] = {
    {USE_::CHUIZI, [] { return DadadParams::ChuiziCount_(); }, [] { return DadadParams::UseChuizi_(); },
     "点击屏幕，消除1个", TOOL_TYPE::CHUIZI},
    {USE_::BOOM, [] { return DadadParams::BoomCount_(); }, [] { return DadadParams::UseBoom_(); },
     "点击屏幕，炸掉3*3区域", TOOL_TYPE::BOOM},
    {USE_::LIGHT, [] { return DadadParams::LightCount_(); }, [] { return DadadParams::UseLight_(); },
     "点击屏幕，消除一行一列", TOOL_TYPE::LIGHT},
};

// The tool whose lesson runs (level 4 hammer, 5 bomb, 6 lightning): its button shows "∞" and loops
// its attention, and it never runs out.
USE_ LessonTool() {
  switch (GuideCtrl::GuideLv_()) {
    case 4:
      return USE_::CHUIZI;
    case 5:
      return USE_::BOOM;
    case 6:
      return USE_::LIGHT;
    default:
      return USE_::NONE;
  }
}

const ToolInfo* Info(USE_ tool) {
  for (const ToolInfo& info : kToolInfo)
    if (info.tool == tool) return &info;
  return nullptr;
}

}  // namespace

DadadUI::Button DadadUI::Find(UiComponent* tool, const char* name) {
  Button b;
  b.btn = tool ? tool->GetChildAs<UiComponent>(name) : nullptr;
  if (b.btn) {
    b.status = b.btn->GetController("_Status");
    b.tran = b.btn->GetTransition("tran");
  }
  return b;
}

DadadUI::DadadUI(UiComponent* wnd, MoveState& move, BoardHud* hud) : Wnd_(wnd), Move_(move), Hud_(hud) {
  UiComponent* mode = wnd->GetChildAs<UiComponent>("_Mode");
  UiComponent* tool = wnd->GetChildAs<UiComponent>("_Tool");
  if (mode) {
    StepTran_ = mode->GetTransition("tran");
    Add_ = mode->GetChildAs<UiComponent>("_Add");
    if (Add_) AddTran_ = Add_->GetTransition("tran");
  }
  if (tool) Gtxt_ = tool->GetChild("_GuideText");
  AddStep_ = Find(tool, "_AddStep");
  AddTime_ = Find(tool, "_AddTime");
  Chuizi_ = Find(tool, "_Chuizi");
  Boom_ = Find(tool, "_Boom");
  Light_ = Find(tool, "_Light");
  // The pause button sits in the HUD, or in the tool bar where the HUD has none.
  toolkit::UiObject* pause = mode ? mode->GetChild("_Pause") : nullptr;
  if (!pause && tool) pause = tool->GetChild("_Pause");
  if (pause) pause->onClick().Add([](EventContext&) { MsgSender::SendNil(MsgID::Pause); });
  auto wire = [](Button& b, auto action) {
    if (b.btn) b.btn->onClick().Add([action](EventContext&) { action(); });
  };
  wire(AddStep_, [this] { OnStep(); });
  wire(AddTime_, [this] { OnTime(); });
  wire(Chuizi_, [this] { OnTool(USE_::CHUIZI, Chuizi_); });
  wire(Boom_, [this] { OnTool(USE_::BOOM, Boom_); });
  wire(Light_, [this] { OnTool(USE_::LIGHT, Light_); });
}

USE_ DadadUI::USE_STATUS_() const {
  return static_cast<USE_>(Move_.USE_STATUS_);
}
void DadadUI::USE_STATUS_(USE_ tool) {
  Move_.USE_STATUS_ = static_cast<int>(tool);
}

std::array<std::pair<DadadUI::Button*, int>, 5> DadadUI::Stock() {
  return {{{&AddStep_, DadadParams::AddStepCount_()},
           {&AddTime_, DadadParams::AddTimeCount_()},
           {&Chuizi_, DadadParams::ChuiziCount_()},
           {&Boom_, DadadParams::BoomCount_()},
           {&Light_, DadadParams::LightCount_()}}};
}

DadadUI::Button* DadadUI::LessonButton() {
  switch (LessonTool()) {
    case USE_::CHUIZI:
      return &Chuizi_;
    case USE_::BOOM:
      return &Boom_;
    case USE_::LIGHT:
      return &Light_;
    default:
      return nullptr;
  }
}

void DadadUI::Refresh() {
  // Every button shows its stock, the tool of a running lesson "∞" with its attention looping.
  const Button* lesson = LessonButton();
  const auto counts = Stock();
  for (const auto& [b, n] : counts) {
    if (!b->btn) continue;
    b->btn->SetText(b == lesson ? "∞" : std::to_string(n));
    if (!b->tran) continue;
    if (b == lesson) {
      if (!b->tran->playing()) b->tran->Play(nullptr, -1);
    } else {
      b->tran->Stop();
    }
  }
  const LvData* lv = LoadMgr::LvData_();
  const bool step = !lv || lv->IsStep_();
  if (AddStep_.btn) AddStep_.btn->SetVisible(step);
  if (AddTime_.btn) AddTime_.btn->SetVisible(!step);
  USE_STATUS_(USE_::NONE);
  SwitchStatus(0);
}

void DadadUI::SwitchStatus(int page) {
  const Button* lesson = LessonButton();
  const auto counts = Stock();
  for (const auto& [b, n] : counts)
    if (b->status) b->status->SetSelectedIndex(n <= 0 && b != lesson ? 1 : page);
  if (!Gtxt_) return;
  const USE_ armed = USE_STATUS_();
  const ToolInfo* info = Info(armed);
  const bool show = page == 1 && info && info->uses() <= kHintUses;
  Gtxt_->SetVisible(show);
  if (show) Gtxt_->SetText(LangText::Localize(info->hint));
}

void DadadUI::OnTool(USE_ tool, Button& b) {
  const ToolInfo* info = Info(tool);
  if (Move_.FALLING_ || !info) return;
  if (info->count() <= 0 && tool != LessonTool()) {
    OpenOffer(info->offer);
    return;
  }
  const USE_ armed = USE_STATUS_();
  if (armed == tool) {
    USE_STATUS_(USE_::NONE);
    SwitchStatus(0);
  } else if (armed == USE_::NONE) {
    USE_STATUS_(tool);
    SwitchStatus(1);
    if (b.status) b.status->SetSelectedIndex(0);  // the armed tool stays bright
  }
}

void DadadUI::OnStep() {
  AddMoves(true);
}
void DadadUI::OnTime() {
  AddMoves(false);
}

void DadadUI::AddMoves(bool step) {
  if (USE_STATUS_() != USE_::NONE) return;
  LvData* lv = LoadMgr::LvData_();
  // Not before the level starts (the goal intro, a lesson's preparation): the start sets the
  // moves and the time afresh, and what was added would be lost with the stock paid for it.
  if (!lv || (!lv->Start_ && !lv->BegainTouch_)) return;
  const int count = step ? DadadParams::AddStepCount_() : DadadParams::AddTimeCount_();
  if (count <= 0) {
    OpenOffer(step ? TOOL_TYPE::STEP : TOOL_TYPE::TIME);
    return;
  }
  MsgSender::PlayClipSound("dots_+时间步数");
  if (step) {
    lv->AddStep(kAddSteps);
    DadadParams::AddStepCount_(count - 1);
  } else {
    lv->AddTime(kAddSeconds);
    DadadParams::AddTimeCount_(count - 1);
  }
  PlayAdd(step ? kAddSteps : kAddSeconds);
  if (Hud_) Hud_->UpdateStep();
  if (step) MsgSender::SendTaskType(MsgID::CompleteTask, TaskType::USE_ADD_STEP, 1, true);
  MsgSender::SendTaskType(MsgID::CompleteTask, TaskType::Daily_Tools, 1, true);
  Refresh();
}

void DadadUI::PlayAdd(int n) {
  if (Add_) Add_->SetText("+" + std::to_string(n));
  if (StepTran_) StepTran_->Play();
  if (AddTran_) AddTran_->Play();
}
