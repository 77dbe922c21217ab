/*
 * Runs the profile form from opening to answer: OnOpen fills it from the service or the local
 * store, OnSignIn cleans the name and sends it with the avatar, and SignInEnded stores an accepted
 * profile, then closes the window or shows the problem. Two members carry the state: WaitMs_ tells
 * whether an answer is awaited, and Attempt_ tells the answer to the present sign-in from a late
 * one. Signing in, timing out and closing have to keep the two in step.
 */
#include "services/phb_sign_in_wnd.h"

#include <string>
#include <vector>

#include "frame/avatars.h"
#include "frame/lang_text.h"
#include "frame/msg_sender.h"
#include "frame/player_prefs_mgr.h"
#include "frame/user_sdk.h"
#include "toolkit/text_edit.h"
#include "toolkit/ui_text.h"
#include "ui/mtext.h"

using namespace toolkit;

namespace {

// The store keys of the profile the player chose.
constexpr const char* kAvatarKey = "_PhbAvatar";
constexpr const char* kNameKey = "_PhbName";

UserSDK* Sdk() {
  return UserSdkMgr::Sdk();
}

bool SignedIn() {
  UserSDK* sdk = Sdk();
  return sdk && sdk->IsAuthenticated();
}

}  // namespace

int PhbSignInWnd::Avatar() {
  // Signed in, the service's profile is the player's; signed out, the last choice made here.
  UserSDK* sdk = Sdk();
  // Either source can hold an index outside the avatars there are: -1, or AvatarCount itself,
  // falls back to avatar 0.
  const int a = sdk && sdk->IsAuthenticated() ? sdk->GetUserAvatar() : PlayerPrefsMgr::GetInt(kAvatarKey, 0);
  return a >= 0 && a < AvatarCount ? a : 0;
}

const std::string& PhbSignInWnd::Name() {
  return PlayerPrefsMgr::GetString(kNameKey);
}

const std::vector<std::string>& PhbSignInWnd::Suggestions() {
  static const std::vector<std::string> keys{"快乐熊猫", "闪亮星星", "彩虹狐狸", "勇敢小狮"};
  return keys;
}

void PhbSignInWnd::Open(std::function<void(bool)> finished) {
  Finished_ = std::move(finished);
  WndBase::Open();
}

bool PhbSignInWnd::OnOpen() {
  // An answer still due from an earlier opening carries a lower number and is told apart by it.
  ++Attempt_;
  WaitMs_ = -1;
  Hint_ = nullptr;
  Avatar_ = Avatar();
  auto* shown = View_->RequireChildAs<UiText>("_NameText");
  if (!shown) throw MissingPiece("the profile window's _NameText is no text");
  Field_.Bind(View_->RequireChild("_NameBox"), shown, NameMax_);
  std::string name = Name();
  if (UserSDK* sdk = Sdk(); sdk && sdk->IsAuthenticated() && !sdk->GetUserName().empty())
    name = sdk->GetUserName();
  Field_.SetText(name);
  // Typing clears a complaint about the last name, but the message of a running sign-in stays
  // until it ends.
  Field_.onChanged = [this] {
    if (WaitMs_ < 0) SetHint(nullptr);
  };
  Avatars_ = dynamic_cast<UiList*>(View_->RequireChild("_Avatars"));
  Suggest_ = dynamic_cast<UiList*>(View_->RequireChild("_Suggest"));
  if (!Avatars_ || !Suggest_) throw MissingPiece("the profile window's _Avatars and _Suggest are lists");
  View_->RequireChild("_SignInBtn")->onClick().Add([this](EventContext&) { OnSignIn(); });
  View_->RequireChild("_SignOutBtn")->onClick().Add([this](EventContext&) { OnSignOut(); });
  UnblockInput();
  return WndBase::OnOpen();
}

void PhbSignInWnd::RenderAvatars() {
  if (!Avatars_) return;
  Avatars_->RemoveChildrenToPool();
  for (int i = 0; i < AvatarCount; ++i) {
    auto* item = dynamic_cast<UiComponent*>(Avatars_->AddItemFromPool());
    if (!item) continue;
    item->name = "_Avatar" + std::to_string(i);
    if (UiObject* icon = item->GetChild("icon")) icon->SetIcon(AvatarIcon(i));
    if (Controller* sel = item->GetController("_Sel")) sel->SetSelectedIndex(i == Avatar_ ? 1 : 0);
    // Pooled items can come back with the handler of their last use; without Clear one tap would
    // run several.
    item->onClick().Clear();
    item->onClick().Add([this, i](EventContext&) { ChooseAvatar(i); });
  }
  if (UiObject* big = View_->GetChild("_Avatar")) big->SetIcon(AvatarIcon(Avatar_));
}

void PhbSignInWnd::RenderSuggestions() {
  if (!Suggest_) return;
  Suggest_->RemoveChildrenToPool();
  int n = 0;
  for (const std::string& key : Suggestions()) {
    UiObject* item = Suggest_->AddItemFromPool();
    item->name = "_Suggest" + std::to_string(n++);
    SetMText(item, key);
    item->onClick().Clear();
    // The key is held by copy and localized at the tap, so the name filled in follows the language
    // in use then.
    item->onClick().Add([this, key](EventContext&) {
      MsgSender::PlayClipSound("通用-点击（界面）");
      Field_.SetText(LangText::Localize(key));
    });
  }
}

void PhbSignInWnd::ChooseAvatar(int index) {
  MsgSender::PlayClipSound("通用-点击（界面）");
  Avatar_ = index;
  RenderAvatars();
}

// Keeps the pointer, not the text, so keys must outlive the window, as string literals do. It is
// kept even while the window is closed, and ChangeLge passes it in again to redraw the line.
void PhbSignInWnd::SetHint(const char* key) {
  Hint_ = key;
  UiObject* hint = IsOpen() ? View_->GetChild("_Hint") : nullptr;
  if (!hint) return;
  if (key)
    SetMText(hint, key);
  else
    MTextFormat(hint, "最多{0}个字", NameMax_);
}

void PhbSignInWnd::RefreshButtons() {
  if (!IsOpen()) return;
  const bool in = SignedIn();
  UiObject* signIn = View_->RequireChild("_SignInBtn");
  SetMText(signIn, in ? "保存" : "登录");
  signIn->SetTouchable(WaitMs_ < 0);
  signIn->SetGrayed(WaitMs_ >= 0);
  View_->RequireChild("_SignOutBtn")->SetVisible(in && WaitMs_ < 0);
  SetMText(View_->RequireChild("_SignOutBtn"), "退出登录");
}

void PhbSignInWnd::OnSignIn() {
  if (WaitMs_ >= 0 || !IsOpen()) return;
  MsgSender::PlayClipSound("通用-点击（界面）");
  // What is sent is what the server takes: no control or direction characters, no blanks at
  // the ends, at most NameMax_ characters.
  const std::string name = text::CleanName(Field_.text(), NameMax_);
  if (name.empty()) {
    SetHint("请输入昵称");
    Field_.Focus();
    return;
  }
  Field_.Blur();
  Field_.SetText(name);
  UserSDK* sdk = Sdk();
  if (!sdk) return;
  // Set before the call below: SignInEnded leaves the window as it is while WaitMs_ is negative,
  // even for an answer given inside SignInWithProfile.
  WaitMs_ = 0;
  SetHint("正在登录…");
  RefreshButtons();
  // Copies of what is sent: the avatars can still be tapped during the wait, and the store must
  // get what the service accepted.
  const int avatar = Avatar_;
  const int attempt = ++Attempt_;
  sdk->SignInWithProfile(name, avatar, [this, attempt, name, avatar](bool ok) {
    // A late failure is dropped, so that it cannot end the wait of a newer sign-in.
    if (attempt != Attempt_) {
      if (ok) SignInEnded(true, name, avatar);  // stored though the window went
      return;
    }
    SignInEnded(ok, name, avatar);
  });
}

// Storing comes before the window check, so a late success is kept even with the window closed.
// The rest needs an open window and a running wait.
void PhbSignInWnd::SignInEnded(bool ok, const std::string& name, int avatar) {
  if (ok) {
    PlayerPrefsMgr::SetString(kNameKey, name);
    PlayerPrefsMgr::SetInt(kAvatarKey, avatar, true);
  }
  if (!IsOpen() || WaitMs_ < 0) return;
  WaitMs_ = -1;
  // Copied because the callback may open the window again, which would replace Finished_ while the
  // function runs.
  std::function<void(bool)> finished = Finished_;
  if (ok) {
    Close();
  } else {
    UserSDK* sdk = Sdk();
    switch (sdk ? sdk->LastSignInProblem() : UserSDK::SignInProblem::Refused) {
      case UserSDK::SignInProblem::NameRefused:
        SetHint("这个昵称不能使用，请换一个");
        Field_.Focus();
        break;
      case UserSDK::SignInProblem::Refused:
        SetHint("暂时无法登录，请稍后再试");
        break;
      default:
        SetHint("无法登录，请检查网络后再试");
        break;
    }
    RefreshButtons();
  }
  if (finished) finished(ok);
}

void PhbSignInWnd::OnSignOut() {
  if (WaitMs_ >= 0 || !IsOpen()) return;
  MsgSender::PlayClipSound("通用-点击（界面）");
  if (UserSDK* sdk = Sdk()) sdk->SignOut();
  std::function<void(bool)> finished = Finished_;
  Close();
  if (finished) finished(true);
}

void PhbSignInWnd::OnUpdate(int tick) {
  WndBase::OnUpdate(tick);
  if (!IsOpen() || WaitMs_ < 0) return;
  // With 16 ms ticks the sum reaches 20000 on the 1250th tick, and the wait ends there.
  WaitMs_ += tick;
  if (WaitMs_ < AnswerWaitMs_) return;
  // No answer: the sign-in counts as failed, and the player may try again; should it answer
  // still, it only stores what it signed in with.
  ++Attempt_;
  SignInEnded(false, Field_.text(), Avatar_);
}

void PhbSignInWnd::ChangeLge() {
  if (!IsOpen()) return;
  SetTitle("你的资料");
  SetMText(View_->RequireChild("nameLab"), "昵称");
  SetMText(View_->RequireChild("avatarLab"), "头像");
  Field_.SetPlaceholder(LangText::Localize("输入你的昵称"));
  SetHint(Hint_);
  RenderAvatars();
  RenderSuggestions();
  RefreshButtons();
}

// Closing during a wait makes its answer stale, and Finished_ is then not called. The list
// pointers point into the view, so they are dropped here; the render methods return early without
// them.
bool PhbSignInWnd::OnClose() {
  ++Attempt_;
  WaitMs_ = -1;
  Field_.Unbind();
  Field_.onChanged = nullptr;
  Avatars_ = nullptr;
  Suggest_ = nullptr;
  return WndBase::OnClose();
}
