/*
 * Provides a signed-out UserSDK and the manager that holds the one in use. The base class refuses
 * sign-ins through their callbacks and returns empty user data. UserSdkMgr chooses between it and
 * GameServicesSDK by the gameServicesUrl setting, forwards ticks to it and hands it out through
 * Sdk, which returns null while no manager is bound.
 */
#include "frame/user_sdk.h"

#include "engine/run_state.h"
#include "frame/game_services_sdk.h"
#include "frame/settings.h"

bool UserSDK::Login_Zhudong(SignInCb cb) {
  // The refusal arrives before this call returns, so the caller must be ready for it; the answer
  // is in the callback, not in the returned true.
  if (cb) cb(false);
  return true;
}

bool UserSDK::Login_JinMo(SignInCb cb) {
  if (cb) cb(false);
  return true;
}

bool UserSDK::SignInWithProfile(const std::string&, int, SignInCb cb) {
  if (cb) cb(false);
  return true;
}

bool UserSDK::SignOut() {
  return true;
}

bool UserSDK::IsAuthenticated() {
  return false;
}

bool UserSDK::IsSupported() {
  return true;
}

// Nobody is signed in, so reports go nowhere, as they do on a client that is signed out.
void UserSDK::SetAchievement(const std::string&, float) {}
void UserSDK::SetAchievementStep(const std::string&, int) {}
void UserSDK::ReportScore(int64_t, const std::string&) {}

// The callbacks of these loads are dropped uncalled, so a caller must not wait for them.
void UserSDK::LoadScores(const std::string&, PhbRange, PhbTimeSpan, ScoresCb) {}
void UserSDK::LoadUsers(const std::vector<std::string>&, UsersCb) {}
void UserSDK::LoadMoreScores(const std::string&, int, ScoresCb) {}
void UserSDK::ShowAchievements() {}
void UserSDK::ShowLeaderboard() {}

std::string UserSDK::GetUserName() {
  return {};
}

std::string UserSDK::GetUserId() {
  return {};
}

int UserSDK::GetUserAvatar() {
  return 0;
}

UserSDK::SignInProblem UserSDK::LastSignInProblem() {
  return SignInProblem::Refused;
}

void UserSDK::Tick(int) {}

UserSdkMgr::UserSdkMgr() = default;

UserSdkMgr::~UserSdkMgr() {
  if (engine::FindInstanceOf<UserSdkMgr>() == this) engine::InstanceOf<UserSdkMgr>() = nullptr;
}

void UserSdkMgr::InitMgr() {
  engine::InstanceOf<UserSdkMgr>() = this;
  // A repeated InitMgr keeps the SDK already held, including one put there by Install.
  if (Sdk_) return;
  const std::string& server = Settings::Get().gameServicesUrl;
  if (server.empty())
    Sdk_ = std::make_unique<UserSDK>();
  else
    Sdk_ = std::make_unique<GameServicesSDK>(server);
}

void UserSdkMgr::OnUpdate(int tick) {
  if (Sdk_) Sdk_->Tick(tick);
}

UserSDK* UserSdkMgr::Sdk() {
  UserSdkMgr* mgr = engine::FindInstanceOf<UserSdkMgr>();
  return mgr ? mgr->Sdk_.get() : nullptr;
}

// Without a bound manager the given SDK is simply destroyed. Otherwise the previous one is
// destroyed, so a pointer obtained from Sdk must not be kept across this call.
void UserSdkMgr::Install(std::unique_ptr<UserSDK> sdk) {
  if (UserSdkMgr* mgr = engine::FindInstanceOf<UserSdkMgr>()) mgr->Sdk_ = std::move(sdk);
}
