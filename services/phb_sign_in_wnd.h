#pragma once

#include <functional>
#include <string>

#include "toolkit/ui_list.h"
#include "toolkit/ui_text_field.h"
#include "ui/wnd_base.h"

// The player's game-services profile, reached from the leaderboard: a display name typed or
// picked from a few suggestions, and one of the game's avatars. "Sign in" signs in to the game
// services with them (the interactive sign-in); signed in, the same button saves a changed
// profile and "Sign out" signs out.
class PhbSignInWnd final : public WndBase {
 public:
  // The longest name sent, in characters (code points), as the server counts them.
  static constexpr size_t NameMax_ = 20;
  // Seconds the window waits for a sign-in to answer before it gives up on it.
  static constexpr int AnswerWaitMs_ = 20000;

  std::string PkgName_() const override { return "Dadad"; }
  std::string WndName_() const override { return "PhbSignInWnd"; }
  uint8_t GetAdsPos() override { return 0; }
  bool OnOpen() override;
  bool OnClose() override;
  void ChangeLge() override;
  void OnUpdate(int tick) override;

  // Opens the window; `finished` hears how a sign-in (true: signed in, false: it failed) or a
  // sign-out (true) from it ended.
  void Open(std::function<void(bool)> finished);
  using WndBase::Open;

  // The avatar and name the player chose last (avatar 0 and no name before any choice).
  static int Avatar();
  static const std::string& Name();

  // The suggested names' keys.
  static const std::vector<std::string>& Suggestions();
  int ChosenAvatar() const { return Avatar_; }
  toolkit::UiTextField& NameField() { return Field_; }

 private:
  void RenderAvatars();
  void RenderSuggestions();
  void ChooseAvatar(int index);
  void OnSignIn();
  void OnSignOut();
  void SignInEnded(bool ok, const std::string& name, int avatar);
  void SetHint(const char* key);
  void RefreshButtons();

  toolkit::UiTextField Field_;
  toolkit::UiList* Avatars_ = nullptr;
  toolkit::UiList* Suggest_ = nullptr;
  std::function<void(bool)> Finished_;
  int Avatar_ = 0;
  const char* Hint_ = nullptr;  // the key the hint line shows; null: how long a name may be
  int WaitMs_ = -1;             // a sign-in is on its way for this long; -1: none
  // Counts the sign-ins asked, given up and the openings: the answer to an earlier one (after
  // the window gave up on it or closed) only stores the profile it signed in with.
  int Attempt_ = 0;
};
