/*
 * Answers the settings messages by opening a window, passing on another message or calling the
 * platform bridge. InitMgr has to run before those messages are sent, since its listeners are what
 * reacts to them. The mail and page helpers hold no state, and without a bridge they log a warning
 * and return.
 */
#include "ui/setting_mgr.h"

#include "engine/engine.h"
#include "frame/app_param.h"
#include "frame/isdk_utils.h"
#include "frame/lang_text.h"
#include "frame/msg_sender.h"
#include "frame/settings.h"

void SettingMgr::InitMgr() {
  Listen(MsgID::OpenSettingWnd, [this](IMsg* m) {
    // An integer closes the window; nothing else opens it.
    if (m->GetKind() == MsgKind::MsgInt) {
      // Asked to close before the first opening, there is no window: nothing happens, and the
      // answer is still one.
      if (SettingWnd_) SettingWnd_->Close();
    } else {
      if (!SettingWnd_) SettingWnd_ = std::make_unique<SettingWnd>();
      SettingWnd_->Open();
    }
    return MsgRstInt::One();
  });
  Listen(MsgID::OpenLanguageWnd, [this](IMsg*) {
    if (!LanguageWnd_) LanguageWnd_ = std::make_unique<LanguageWnd>();
    LanguageWnd_->Open();
    return MsgRstInt::One();
  });
  Listen(MsgID::OpenHelpWnd, [](IMsg*) {
    MsgSender::SendInt2(MsgID::OpenGuide, 0, 1);
    return MsgRstInt::One();
  });
  Listen(MsgID::SendEmail, [](IMsg*) {
    SendEmail();
    return MsgRstInt::One();
  });
  Listen(MsgID::OpenPrivacyURL, [](IMsg*) {
    OpenPrivacyPage();
    return MsgRstInt::One();
  });
}

std::string SettingMgr::EmailBody() {
  return "\n\n\n\n\n" + std::string(51, '-') + "\n" + engine::Engine::Inst().info().productName + "\n" +
         LangText::Localize("请勿修改水平线下方的内容，谢谢");
}

void SettingMgr::SendEmail() {
  ISDKUtils* bridge = ISDKUtils::inst();
  if (!bridge) {
    engine::Engine::Inst().log().Warning("没有平台桥，无法发送邮件");
    return;
  }
  bridge->SendEmail(Settings::Get().supportEmail, LangText::Localize("反馈"), EmailBody(),
                    LangText::Localize("您的手机没有可使用的邮件应用程序"));
}

void SettingMgr::OpenPrivacyPage() {
  const std::string& page = AppParam::PrivacyURL_();
  ISDKUtils* bridge = ISDKUtils::inst();
  if (page.rfind("https://", 0) != 0 || !bridge) {
    engine::Engine::Inst().log().Warning("隐私页面无法打开：" + page);
    return;
  }
  bridge->OpenURL(page);
}
