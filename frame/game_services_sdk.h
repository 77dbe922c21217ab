#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frame/user_sdk.h"

// The game-services client of the game's own server (its API under "<base>/gs/"), over the
// engine's web client.
//
// Sign-in: 2 s after it starts the client signs in silently with the device's id (the id the
// launch log and the analytics use); SignInWithProfile (or SetProfileChoice, then Login_Zhudong)
// signs in interactively with the profile the player chose. One sign-in runs at a time: a sign-in asked for
// while another is on its way is dropped, its callback never called. A player who signed out is not signed in
// silently again, in this run or a later one, until an interactive sign-in.
//
// Every other request carries the token in an Authorization header; a 401 signs in again silently
// once and repeats the request. The token lives in memory only; neither it nor the device id is
// ever logged, stored or put in an address.
//
// Reports (achievement percent and steps, scores) are taken only while signed in. Each waits in a
// small queue, kept in the store, until the server acknowledges it: a report made while the
// server is unreachable or down (503) is sent again every RetryMs_ and after the next sign-in.
// A report the server refuses (400, 403) is dropped.
//
// Loads answer once each: an answer that is not valid (offline, 503, a refusal, a malformed
// answer) has `valid` false, and a profile load that fails answers no profiles.
class GameServicesSDK final : public UserSDK {
 public:
  static constexpr const char* PendingKey_ = "_GsPending";      // the queue of reports (JSON)
  static constexpr const char* SignedOutKey_ = "_GsSignedOut";  // 1: the player signed out
  static constexpr int SilentSignInAfterMs_ = 2000;
  static constexpr int RetryMs_ = 30000;  // unsent reports and a silent sign-in that found no server
  static constexpr size_t MaxPending_ = 64;
  static constexpr int Rows_ = 30;
  static constexpr size_t MaxIdsPerLoad_ = 31;

  // The device's id as the bridge gives it (the launch log's and the analytics' id).
  static std::string BridgeDeviceId();
  // `base` is the server's address ("http://127.0.0.1:8765"); `deviceId` gives the id a sign-in
  // goes with.
  explicit GameServicesSDK(std::string base, std::function<std::string()> deviceId = BridgeDeviceId);
  ~GameServicesSDK() override;

  bool Login_Zhudong(SignInCb cb) override;
  bool Login_JinMo(SignInCb cb) override;
  bool SignOut() override;
  bool IsAuthenticated() override;
  void SetAchievement(const std::string& id, float percent) override;
  void SetAchievementStep(const std::string& id, int steps) override;
  void ReportScore(int64_t score, const std::string& boardId) override;
  // `range` TopScores: the top Rows_ rows and the player's own; the server has no rows around the
  // player, so PlayerCentered answers not valid.
  void LoadScores(const std::string& boardId, PhbRange range, PhbTimeSpan span, ScoresCb cb) override;
  void LoadUsers(const std::vector<std::string>& ids, UsersCb cb) override;
  // The rows after an earlier answer's `nextPage`, of that answer's board and period.
  void LoadMoreScores(const std::string& pageToken, int rows, ScoresCb cb) override;
  // Opens the game's own leaderboard window (OpenPhb).
  void ShowLeaderboard() override;
  std::string GetUserName() override { return Name_; }
  std::string GetUserId() override { return PlayerId_; }
  // SetProfileChoice, then Login_Zhudong.
  bool SignInWithProfile(const std::string& name, int avatar, SignInCb cb) override;
  // The profile the next interactive sign-in (Login_Zhudong) sets, or, signed in already, changes
  // to: the name as CleanProfileName makes it, the avatar as given (the server checks both). A
  // refused one answers false with LastSignInProblem NameRefused.
  void SetProfileChoice(const std::string& name, int avatar);
  int GetUserAvatar() override { return Avatar_; }
  SignInProblem LastSignInProblem() override { return Problem_; }
  void Tick(int ms) override;

  // How many reports wait for the server.
  size_t PendingReports() const { return Pending_.size(); }
  bool SigningIn() const { return SigningIn_; }

 private:
  struct Call;
  struct Report {
    std::string kind;  // "score", "percent" or "steps"
    std::string id;    // the board or the achievement
    int64_t value = 0;
  };

  bool SignIn(bool interactive, SignInCb cb);
  void ChangeProfile(SignInCb cb);
  void SignedIn(const std::string& answer);
  void EndSignIn(bool ok, SignInCb& cb);
  void Send(std::unique_ptr<Call> call);
  void Answered(std::unique_ptr<Call> call, int status, std::string& body);
  bool Reportable() const { return !Token_.empty() || Resigning_; }
  void Queue(Report report);
  void Flush();
  void SavePending() const;
  void LoadPending();
  // A top load of the board and period `of` ("board=..&span=.."), with `more` (rows, page).
  void LoadTop(const std::string& of, const std::string& more, ScoresCb cb);

  std::string Base_;
  std::function<std::string()> DeviceId_;
  std::string Token_, PlayerId_, Name_;
  int Avatar_ = 0;
  SignInProblem Problem_ = SignInProblem::None;
  bool SigningIn_ = false;
  bool ChangingProfile_ = false;  // a signed-in player's profile change is on its way
  bool Resigning_ = false;        // a 401 asked for a silent sign-in; the requests it stopped wait for it
  int Epoch_ = 0;                 // counts sign-outs: an answer to a sign-in from before one is disregarded
  bool HasChoice_ = false;
  std::string ChoiceName_;
  int ChoiceAvatar_ = 0;
  int64_t ElapsedMs_ = 0;
  bool AutoSignInDone_ = false;
  int SilentRetryMs_ = 0;  // when above 0, counts down to another silent sign-in after one found no server
  int FlushRetryMs_ = 0;
  bool Flushing_ = false;
  std::vector<Report> Pending_;
  std::vector<std::unique_ptr<Call>> AfterSignIn_;
  std::map<std::string, std::string> Pages_;  // page token -> the board and period it continues
  std::shared_ptr<bool> Life_ = std::make_shared<bool>(true);
};

// What the player typed as a name, as it is sent: control characters (Unicode Cc) and bidi
// controls removed, blanks trimmed at both ends.
std::string CleanProfileName(std::string_view typed);
// Whether `id` is a device id the server takes: 8 to 64 of A-Z, a-z, 0-9, "_" and "-".
bool IsServiceDeviceId(std::string_view id);
