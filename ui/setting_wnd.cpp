/*
 * Wires the controls of the settings view to messages, so the window itself keeps no setting. On
 * opening, each switch asks for its current state and the buttons get their click handlers; the
 * base OnOpen then calls ChangeLge, which fills in the captions. A click sends a message that a
 * manager elsewhere answers.
 */
#include "ui/setting_wnd.h"

#include "frame/lang_mgr.h"
#include "frame/msg_sender.h"
#include "ui/mtext.h"
#include "ui/setting_mgr.h"

using namespace toolkit;

namespace {

// A switch shows the state its question answers and sends its new state when clicked.
void BindSwitch(UiComponent& view, const char* name, MsgID status, MsgID change) {
  auto* button = view.RequireChildAs<UiButton>(name);
  IMsgResult* on = MsgSender::SendNil(status);
  // With no answer the switch shows off.
  button->SetSelected(on && on->ToBool());
  button->onClick().Add(
      [button, change](EventContext&) { MsgSender::SendInt(change, button->selected() ? 1 : 0); });
}

void OnClickSend(UiComponent& view, const char* name, MsgID id) {
  view.RequireChild(name)->onClick().Add([id](EventContext&) { MsgSender::SendNil(id); });
}

}  // namespace

bool SettingWnd::OnOpen() {
  BindSwitch(*View_, "_Sound", MsgID::GetSoundStatus, MsgID::SwitchSoundStatus);
  BindSwitch(*View_, "_Music", MsgID::GetBgSoundStatus, MsgID::SwitchBgSoundStatus);
  View_->RequireChild("_Privacy")->onClick().Add([](EventContext&) { SettingMgr::OpenPrivacyPage(); });
  OnClickSend(*View_, "_Language", MsgID::OpenLanguageWnd);
  OnClickSend(*View_, "_ContactUs", MsgID::SendEmail);
  OnClickSend(*View_, "_Good", MsgID::SendGood);
  OnClickSend(*View_, "_Exit", MsgID::OpenExitWnd);
  // Creates the cover over the view if there is none and lets touches through it; Close makes the
  // same cover touchable again to block input.
  UnblockInput();
  return WndBase::OnOpen();
}

void SettingWnd::ChangeLge() {
  SetTitle("设置！");
  auto* language = View_->RequireChildAs<UiComponent>("_Language");
  // The inner "_Tex" names the current language, while the button's own text is the caption from
  // the table below.
  language->RequireChild("_Tex")->SetText(LangMgr::CurLgeName());
  const std::pair<const char*, const char*> texts[] = {
      {"_Language", "语言"}, {"_ContactUs", "联系我们"}, {"_Sound", "声音"},   {"_Music", "音乐"},
      {"_Privacy", "隐私"},  {"_Good", "点赞"},          {"_Exit", "退出[大]"}};
  for (const auto& [name, key] : texts) SetMText(View_->RequireChild(name), key);
}

bool SettingWnd::OnClose() {
  // The result is ignored: the window closes whether or not an advert was shown.
  MsgSender::ShowInterstitial([](bool) {});
  return WndBase::OnClose();
}
