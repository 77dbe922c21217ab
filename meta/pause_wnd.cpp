#include "meta/pause_wnd.h"

#include "board/dadad_params.h"
#include "board/lv_data.h"
#include "frame/msg_sender.h"
#include "ui/mtext.h"

using namespace toolkit;

namespace {

bool LevelWon() {
  const LvData* lv = LoadMgr::LvData_();
  return lv && lv->IsWin_;
}

// The life a restart or a return home costs is taken (a won level costs none: it was not given up),
// then the level restarts or the menu opens and the level closes.
void TakeLifeAndGo(CloseStatus how) {
  const bool won = LevelWon();
  if (!won) MsgSender::SendInt(MsgID::DadadUseHeart, 1);
  if (how == CloseStatus::RESTART) {
    // A level won already made the next one current (DadadParams::RecordWin): the replay is of
    // the level on screen, which stays won and the next one open.
    if (won) DadadParams::CurLevel_(DadadParams::CurLevel_() - 1);
    MsgSender::SendNil(MsgID::DadadRestart);
    return;
  }
  MsgSender::SendNil(MsgID::OpenMenuWnd);
  MsgSender::SendNil(MsgID::DadadClose);
}

// Home or restart: after the interstitial's turn, with unlimited lives or a won level at once,
// otherwise once the player confirms the life it costs; a refusal resumes the level.
void LeaveLevel(CloseStatus how) {
  MsgSender::ShowInterstitial([how](bool) {
    IMsgResult* lives = MsgSender::SendNil(MsgID::GetHeart);
    // Before the lives manager exists nobody answers: full lives, which are not unlimited.
    if ((lives && lives->ToInt() > 5) || LevelWon()) {
      TakeLifeAndGo(how);
      return;
    }
    MsgSender::SendCbStr(
        MsgID::OpenDadadQuit,
        [how](bool confirmed) {
          if (confirmed)
            TakeLifeAndGo(how);
          else
            MsgSender::SendNil(MsgID::Play);
        },
        how == CloseStatus::RESTART ? "重玩本局！" : "退出游戏！");
  });
}

// A switch shows the state its question answers and sends its new state when clicked.
void BindSwitch(UiComponent& view, const char* name, MsgID status, MsgID change) {
  auto* button = view.GetChildAs<UiButton>(name);
  if (!button) return;
  IMsgResult* on = MsgSender::SendNil(status);
  button->SetSelected(on && on->ToBool());
  button->onClick().Add(
      [button, change](EventContext&) { MsgSender::SendInt(change, button->selected() ? 1 : 0); });
}

}  // namespace

bool PauseWnd::OnOpen() {
  CloseStatus_ = CloseStatus::None;
  BindSwitch(*View_, "_Sound", MsgID::GetSoundStatus, MsgID::SwitchSoundStatus);
  BindSwitch(*View_, "_Music", MsgID::GetBgSoundStatus, MsgID::SwitchBgSoundStatus);
  BindSwitch(*View_, "_Vib", MsgID::VibratorStatus, MsgID::OpenVibrator);
  const std::pair<const char*, CloseStatus> ways[] = {
      {"_Menu", CloseStatus::HOME}, {"_Replay", CloseStatus::RESTART}, {"_Continue", CloseStatus::CONTINUE}};
  for (const auto& [name, how] : ways)
    if (UiObject* button = View_->GetChild(name))
      button->onClick().Add([this, how = how](EventContext&) { Leave(how); });
  UnblockInput();
  return WndBase::OnOpen();
}

void PauseWnd::ChangeLge() {
  SetTitle("暂停[大]");
  const std::pair<const char*, const char*> texts[] = {{"_Sound", "声音"},  {"_Music", "音乐"},
                                                       {"_Vib", "震动"},    {"_Menu", "主页"},
                                                       {"_Replay", "重玩"}, {"_Continue", "继续[大]"}};
  for (const auto& [name, key] : texts)
    if (UiObject* button = View_->GetChild(name)) SetMText(button, key);
}

void PauseWnd::Leave(CloseStatus how) {
  if (!AcceptsInput()) return;
  CloseStatus_ = how;
  BlockInput();
  Close();
}

void PauseWnd::OnCloseBtn(EventContext&) {
  Leave(CloseStatus::CONTINUE);
}

bool PauseWnd::OnBackKey() {
  Leave(CloseStatus::CONTINUE);
  return true;
}

bool PauseWnd::OnClose() {
  const CloseStatus how = CloseStatus_;
  CloseStatus_ = CloseStatus::None;
  WndBase::OnClose();
  switch (how) {
    case CloseStatus::CONTINUE:
      MsgSender::SendNil(MsgID::Play);
      break;
    case CloseStatus::HOME:
    case CloseStatus::RESTART:
      LeaveLevel(how);
      break;
    default:
      break;  // closed some other way: the level's state is left as it is
  }
  return true;
}
