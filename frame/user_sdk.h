#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/mgr.h"

// Which scores a leaderboard load asks for, and over which period.
enum class PhbRange { TopScores = 1, PlayerCentered = 2 };
enum class PhbTimeSpan { Daily = 1, Weekly = 2, AllTime = 3 };

// The game-services component: sign-in, achievements, scores and leaderboards. This base is what a
// build without a game-services client has: nobody is ever signed in (IsAuthenticated false), reports
// and loads do nothing, the sign-in calls answer false to their callbacks at once (so nobody waits
// for a sign-in that never comes), and the platform's screens do not open. A client for a real service
// derives from it and is installed with UserSdkMgr::Install.
class UserSDK {
 public:
  using SignInCb = std::function<void(bool)>;
  // Why the last sign-in (or profile change) answered false.
  enum class SignInProblem {
    None,
    Offline,      // no answer, or the service is down: worth trying again later
    NameRefused,  // the service refused the chosen name (or avatar): ask the player for another
    Refused,      // the service refused the sign-in itself
  };
  // A leaderboard answer; `valid` false leaves the shown data as it was.
  struct Score {
    std::string userId;
    int rank = 0;
    int64_t value = 0;
  };
  struct ScoresAnswer {
    bool valid = false;
    bool hasMe = false;
    Score me;
    std::vector<Score> scores;
    std::string nextPage;  // token for LoadMoreScores; empty at the end
  };
  struct Profile {
    std::string userId;
    std::string name;
    std::string imageUrl;  // the avatar's icon (AvatarIcon)
  };
  using ScoresCb = std::function<void(const ScoresAnswer&)>;
  using UsersCb = std::function<void(const std::vector<Profile>&)>;

  virtual ~UserSDK() = default;
  // Interactive and silent sign-in: cb(true) once signed in, cb(false) when it failed. Both
  // answer whether the request was taken.
  virtual bool Login_Zhudong(SignInCb cb);
  virtual bool Login_JinMo(SignInCb cb);
  // The interactive sign-in with the profile the player chose (a display name and an avatar,
  // 0 to AvatarCount - 1); signed in already, it sets the profile. cb(true) once signed in with
  // it, cb(false) when that failed. Answers whether the request was taken.
  virtual bool SignInWithProfile(const std::string& name, int avatar, SignInCb cb);
  virtual bool SignOut();
  virtual bool IsAuthenticated();
  virtual bool IsSupported();
  // An achievement without levels reached `percent` of 100.
  virtual void SetAchievement(const std::string& id, float percent);
  // An achievement of levels stands at `steps` in all. It is the total reached, not an increment:
  // the same level reported again (every run reports what it reaches) must not add up, so a
  // client sets the steps to at least this value.
  virtual void SetAchievementStep(const std::string& id, int steps);
  virtual void ReportScore(int64_t score, const std::string& boardId);
  virtual void LoadScores(const std::string& boardId, PhbRange range, PhbTimeSpan span, ScoresCb cb);
  virtual void LoadUsers(const std::vector<std::string>& ids, UsersCb cb);
  virtual void LoadMoreScores(const std::string& pageToken, int rows, ScoresCb cb);
  virtual void ShowAchievements();
  virtual void ShowLeaderboard();
  virtual std::string GetUserName();
  virtual std::string GetUserId();

  virtual int GetUserAvatar();  // the signed-in player's avatar index; 0 when signed out
  virtual SignInProblem LastSignInProblem();
  // The time since the last call, in milliseconds (from the owner's manager tick).
  virtual void Tick(int ms);
};

// Owns the run's game-services component and ticks it. At start it is the client of the game's
// server (GameServicesSDK) when the settings name a game-services address, else the base UserSDK;
// a client installed before or after the start replaces it for the rest of the run.
class UserSdkMgr final : public IMgr, public IUpdatable {
 public:
  UserSdkMgr();
  ~UserSdkMgr() override;
  void InitMgr() override;
  void OnUpdate(int tick) override;
  // The component of the bound run; null before the manager exists.
  static UserSDK* Sdk();
  // Replaces the component of the bound run's manager (no manager: nothing happens).
  static void Install(std::unique_ptr<UserSDK> sdk);

 private:
  std::unique_ptr<UserSDK> Sdk_;
};
