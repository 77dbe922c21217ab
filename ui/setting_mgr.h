#pragma once

#include <memory>
#include <string>

#include "frame/mgr.h"
#include "frame/msg_handler.h"
#include "ui/language_wnd.h"
#include "ui/setting_wnd.h"

// Owns the settings and language windows and answers the settings' messages: opening and closing
// them, the how-to-play lesson, the support e-mail and the privacy page.
class SettingMgr final : public MsgHandlerBase, public IMgr {
 public:
  void InitMgr() override;
  SettingWnd* Settings() const { return SettingWnd_.get(); }
  LanguageWnd* Language() const { return LanguageWnd_.get(); }

  // The e-mail to support as the phone's mail application receives it: the address is the
  // build's setting, the subject and the notes below the line are in the player's language.
  static void SendEmail();
  // The privacy page of the build's settings, opened by the system's browser. Only an https page
  // is opened: a page that would travel in the clear, or an address of another kind, is logged.
  static void OpenPrivacyPage();
  // The body of the support e-mail: room to write, a line, and what support needs to know.
  static std::string EmailBody();

 private:
  std::unique_ptr<SettingWnd> SettingWnd_;    // made at the first opening, kept for the run
  std::unique_ptr<LanguageWnd> LanguageWnd_;  // likewise
};
