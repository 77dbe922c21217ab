#include "frame/game_services_sdk.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "engine/engine.h"
#include "engine/web.h"
#include "frame/avatars.h"
#include "frame/isdk_utils.h"
#include "frame/msg_sender.h"
#include "frame/player_prefs_mgr.h"
#include "toolkit/text_edit.h"

using nlohmann::json;

// One request to the server. `done` gets the status (0 when no answer came) and the body.
struct GameServicesSDK::Call {
  engine::WebMethod method = engine::WebMethod::Get;
  std::string path;  // from "/gs/", with its query
  std::string body;
  bool authed = true;
  bool retried = false;  // sent again after a 401 and a new sign-in: not again
  std::string sentWith;  // the token it went with
  std::function<void(int status, std::string& body)> done;
};

namespace {

constexpr size_t MaxPageTokens = 32;

const char* SpanName(PhbTimeSpan span) {
  switch (span) {
    case PhbTimeSpan::Daily:
      return "daily";
    case PhbTimeSpan::Weekly:
      return "weekly";
    default:
      return "alltime";
  }
}

// A status that says the server could not be reached or could not serve: worth trying again.
bool Unreachable(int status) {
  return status == 0 || status == 429 || status >= 500;
}

// A status that says the request itself is wrong: trying again cannot help.
bool Refusal(int status) {
  return status == 400 || status == 403 || status == 404 || status == 413;
}

std::optional<json> ParseObject(int status, const std::string& body) {
  if (status != 200) return std::nullopt;
  json j = json::parse(body, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  return j;
}

// A whole number within [min, max]. A fraction or a number beyond the range throws as a field of
// the wrong type does: converting one would be undefined, and an answer or a stored row that holds
// one is not believed.
int64_t WholeNumber(const json& v, int64_t min, int64_t max) {
  if (!v.is_number()) return v.get<int64_t>();  // throws the usual type error
  // A number read without a sign is held unsigned, and may lie beyond what int64_t holds.
  const bool whole =
      v.is_number_integer() && (!v.is_number_unsigned() || std::in_range<int64_t>(v.get<uint64_t>()));
  if (whole)
    if (const int64_t n = v.get<int64_t>(); n >= min && n <= max) return n;
  throw json::out_of_range::create(406, "not a whole number within range", nullptr);
}

int WholeInt(const json& v) {
  return static_cast<int>(WholeNumber(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The avatar field of an answer; a missing or unreadable one is avatar 0.
int AvatarOf(const json& object) {
  const auto it = object.find("avatar");
  if (it == object.end() || !it->is_number()) return 0;
  try {
    return static_cast<int>(WholeNumber(*it, 0, AvatarCount - 1));
  } catch (const json::exception&) {
    return 0;
  }
}

UserSDK::Score ReadScore(const json& s) {
  return {
      s.at("player").get<std::string>(), WholeInt(s.at("rank")),
      WholeNumber(s.at("score"), std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max())};
}

UserSDK::ScoresAnswer ReadTop(int status, const std::string& body) {
  UserSDK::ScoresAnswer a;
  std::optional<json> j = ParseObject(status, body);
  if (!j) return a;
  try {
    if (!j->contains("valid") || !j->at("valid").get<bool>()) return a;
    if (j->contains("me") && j->at("me").is_object()) {
      a.hasMe = true;
      a.me = ReadScore(j->at("me"));
    }
    for (const json& s : j->at("scores")) a.scores.push_back(ReadScore(s));
    if (j->contains("next") && j->at("next").is_string()) a.nextPage = j->at("next").get<std::string>();
  } catch (const json::exception&) {
    return UserSDK::ScoresAnswer{};
  }
  a.valid = true;
  return a;
}

void Warn(std::string_view what) {
  engine::Engine::Inst().log().Warning(what);
}

}  // namespace

std::string CleanProfileName(std::string_view typed) {
  return toolkit::text::CleanName(typed, std::numeric_limits<std::size_t>::max());
}

bool IsServiceDeviceId(std::string_view id) {
  if (id.size() < 8 || id.size() > 64) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

std::string GameServicesSDK::BridgeDeviceId() {
  ISDKUtils* bridge = ISDKUtils::inst();
  return bridge ? PickDeviceId(bridge->GetDeviceID()) : std::string();
}

GameServicesSDK::GameServicesSDK(std::string base, std::function<std::string()> deviceId)
    : Base_(std::move(base)), DeviceId_(std::move(deviceId)) {
  while (!Base_.empty() && Base_.back() == '/') Base_.pop_back();
  LoadPending();
}

GameServicesSDK::~GameServicesSDK() = default;

// Signing in.

bool GameServicesSDK::Login_Zhudong(SignInCb cb) {
  return SignIn(true, std::move(cb));
}

bool GameServicesSDK::Login_JinMo(SignInCb cb) {
  return SignIn(false, std::move(cb));
}

bool GameServicesSDK::IsAuthenticated() {
  return !Token_.empty();
}

bool GameServicesSDK::SignInWithProfile(const std::string& name, int avatar, SignInCb cb) {
  SetProfileChoice(name, avatar);
  return Login_Zhudong(std::move(cb));
}

void GameServicesSDK::SetProfileChoice(const std::string& name, int avatar) {
  HasChoice_ = true;
  ChoiceName_ = CleanProfileName(name);
  ChoiceAvatar_ = avatar;
}

bool GameServicesSDK::SignIn(bool interactive, SignInCb cb) {
  if (IsAuthenticated()) {
    if (interactive && HasChoice_ && ChangingProfile_) {
      HasChoice_ = false;  // dropped, as a sign-in asked for during another is
    } else if (interactive && HasChoice_) {
      ChangeProfile(std::move(cb));
    } else if (cb) {
      cb(true);
    }
    return true;
  }
  if (SigningIn_) {  // dropped, the choice with it: the sign-in on its way answers alone
    if (interactive) HasChoice_ = false;
    return true;
  }
  // After the player signed out only the player signs in again; a 401's silent sign-in is a
  // signed-in player's.
  if (!interactive && !Resigning_ && PlayerPrefsMgr::GetInt(SignedOutKey_) == 1) {
    Problem_ = SignInProblem::Refused;
    if (cb) cb(false);
    return true;
  }
  const std::string device = DeviceId_ ? DeviceId_() : std::string();
  if (!IsServiceDeviceId(device)) {
    Warn("游戏服务登录失败：设备号不可用");
    Problem_ = SignInProblem::Refused;
    if (cb) cb(false);
    return true;
  }
  json body = {{"device", device}};
  const bool withProfile = interactive && HasChoice_;
  if (withProfile) {
    body["name"] = ChoiceName_;
    body["avatar"] = ChoiceAvatar_;
    HasChoice_ = false;
  }
  SigningIn_ = true;
  auto call = std::make_unique<Call>();
  call->method = engine::WebMethod::Post;
  call->path = "/gs/signin";
  call->body = body.dump(-1, ' ', false, json::error_handler_t::replace);
  call->authed = false;
  const int epoch = Epoch_;
  call->done = [this, epoch, interactive, withProfile, cb = std::move(cb)](int status,
                                                                           std::string& answer) mutable {
    if (epoch != Epoch_) {  // signed out meanwhile
      if (cb) cb(false);
      return;
    }
    SigningIn_ = false;
    bool ok = false;
    if (std::optional<json> j = ParseObject(status, answer)) {
      try {
        std::string player = j->at("player").get<std::string>(), token = j->at("token").get<std::string>();
        if (!player.empty() && !token.empty()) {
          Name_ = j->value("name", "");
          Avatar_ = AvatarOf(*j);
          PlayerId_ = std::move(player);
          Token_ = std::move(token);
          ok = true;
        }
      } catch (const json::exception&) {
      }
    }
    if (ok) {
      Problem_ = SignInProblem::None;
      if (interactive) PlayerPrefsMgr::SetInt(SignedOutKey_, 0);
    } else {
      Problem_ = Unreachable(status)              ? SignInProblem::Offline
                 : withProfile && Refusal(status) ? SignInProblem::NameRefused
                                                  : SignInProblem::Refused;
      Warn("游戏服务登录失败：" + std::to_string(status));
      // A silent sign-in that found no server tries again later; a refused one does not.
      if (!interactive && Problem_ == SignInProblem::Offline) SilentRetryMs_ = RetryMs_;
    }
    EndSignIn(ok, cb);
  };
  Send(std::move(call));
  return true;
}

// The requests a 401 stopped go again with the new token, or end as they were; then the
// callback and the reports that waited.
void GameServicesSDK::EndSignIn(bool ok, SignInCb& cb) {
  Resigning_ = false;
  std::vector<std::unique_ptr<Call>> waiting;
  waiting.swap(AfterSignIn_);
  for (auto& call : waiting) {
    if (ok) {
      Send(std::move(call));
    } else {
      std::string none;
      call->done(401, none);
    }
  }
  if (cb) cb(ok);
  if (ok) {
    FlushRetryMs_ = 0;  // a new sign-in is news of the server: what waits goes now
    Flush();
  }
}

void GameServicesSDK::ChangeProfile(SignInCb cb) {
  json body = {{"name", ChoiceName_}, {"avatar", ChoiceAvatar_}};
  HasChoice_ = false;
  auto call = std::make_unique<Call>();
  call->method = engine::WebMethod::Post;
  call->path = "/gs/profile";
  call->body = body.dump(-1, ' ', false, json::error_handler_t::replace);
  ChangingProfile_ = true;
  call->done = [this, cb = std::move(cb)](int status, std::string& answer) {
    ChangingProfile_ = false;
    bool ok = false;
    if (std::optional<json> j = ParseObject(status, answer)) {
      try {
        Name_ = j->at("name").get<std::string>();
        Avatar_ = static_cast<int>(WholeNumber(j->at("avatar"), 0, AvatarCount - 1));
        ok = true;
      } catch (const json::exception&) {
      }
    }
    Problem_ = ok                    ? SignInProblem::None
               : Unreachable(status) ? SignInProblem::Offline
               : Refusal(status)     ? SignInProblem::NameRefused
                                     : SignInProblem::Refused;
    if (!ok) Warn("游戏服务资料未保存：" + std::to_string(status));
    if (cb) cb(ok);
  };
  Send(std::move(call));
}

bool GameServicesSDK::SignOut() {
  if (!Token_.empty()) {
    auto call = std::make_unique<Call>();
    call->method = engine::WebMethod::Post;
    call->path = "/gs/signout";
    call->body = "{}";
    call->retried = true;  // a token refused already is signed out already
    call->done = [](int, std::string&) {};
    Send(std::move(call));
  }
  Token_.clear();
  PlayerId_.clear();
  Name_.clear();
  Avatar_ = 0;
  ++Epoch_;
  SigningIn_ = false;
  SilentRetryMs_ = 0;
  PlayerPrefsMgr::SetInt(SignedOutKey_, 1);
  SignInCb none;
  EndSignIn(false, none);
  return true;
}

// Requests.

void GameServicesSDK::Send(std::unique_ptr<Call> call) {
  engine::WebClient* web = engine::WebClient::Inst();
  if (!web) {
    std::string none;
    call->done(0, none);
    return;
  }
  engine::WebRequest request{call->method, Base_ + call->path, engine::WebKind::Text, {}, call->body};
  if (call->authed) {
    call->sentWith = Token_;
    request.headers.push_back({"Authorization", "Bearer " + Token_});
  }
  std::weak_ptr<bool> life = Life_;
  auto held = std::make_shared<std::unique_ptr<Call>>(std::move(call));
  web->Send(std::move(request), [this, life, held](engine::WebAnswer& a) {
    if (life.expired()) return;
    Answered(std::move(*held), a.error.empty() ? a.status : 0, a.body);
  });
}

void GameServicesSDK::Answered(std::unique_ptr<Call> call, int status, std::string& body) {
  if (call->authed && status == 401 && !call->retried) {
    // The token expired or the server no longer knows it: one silent sign-in, then the request
    // once more.
    call->retried = true;
    if (!Token_.empty() && call->sentWith != Token_) {  // a new token came while it was on its way
      Send(std::move(call));
      return;
    }
    if (!Token_.empty()) {
      Token_.clear();
      Resigning_ = true;
      AfterSignIn_.push_back(std::move(call));
      SignIn(false, nullptr);
      return;
    }
    if (Resigning_) {  // the sign-in another 401 started
      AfterSignIn_.push_back(std::move(call));
      return;
    }
  }
  call->done(status, body);
}

// Reports.

void GameServicesSDK::SetAchievement(const std::string& id, float percent) {
  if (!Reportable() || id.empty()) return;
  const auto p = static_cast<int64_t>(std::lround(std::clamp(percent, 0.0f, 100.0f)));
  Queue({"percent", id, p});
}

void GameServicesSDK::SetAchievementStep(const std::string& id, int steps) {
  if (!Reportable() || id.empty()) return;
  Queue({"steps", id, std::clamp<int64_t>(steps, 0, 1000000)});
}

void GameServicesSDK::ReportScore(int64_t score, const std::string& boardId) {
  if (!Reportable() || boardId.empty()) return;
  Queue({"score", boardId, score});
}

// The server keeps the best score of a board and the highest value of an achievement, so a
// waiting report of the same board or achievement is raised rather than repeated.
void GameServicesSDK::Queue(Report report) {
  auto same = std::find_if(Pending_.begin(), Pending_.end(),
                           [&](const Report& r) { return r.kind == report.kind && r.id == report.id; });
  if (same != Pending_.end()) {
    same->value = std::max(same->value, report.value);
  } else if (Pending_.size() >= MaxPending_) {
    Warn("游戏服务待发送的报告太多，丢弃：" + report.kind + " " + report.id);
    return;
  } else {
    Pending_.push_back(std::move(report));
  }
  SavePending();
  Flush();
}

// Sends the oldest waiting report; each acknowledged or refused one sends the next. One that
// found no server waits RetryMs_ with the rest.
void GameServicesSDK::Flush() {
  if (Flushing_ || FlushRetryMs_ > 0 || Pending_.empty() || Token_.empty()) return;
  Flushing_ = true;
  const Report r = Pending_.front();
  json body;
  if (r.kind == "score") {
    body = {{"board", r.id}, {"score", r.value}};
  } else {
    body = {{"id", r.id}, {r.kind, r.value}};
  }
  auto call = std::make_unique<Call>();
  call->method = engine::WebMethod::Post;
  call->path = r.kind == "score" ? "/gs/score" : "/gs/achievement";
  call->body = body.dump(-1, ' ', false, json::error_handler_t::replace);
  call->done = [this, r](int status, std::string&) {
    Flushing_ = false;
    if (status != 200 && !Refusal(status)) {
      FlushRetryMs_ = RetryMs_;
      return;
    }
    if (status != 200) Warn("游戏服务拒绝了报告：" + r.kind + " " + r.id + " " + std::to_string(status));
    // Raised while it was on its way: the higher value still waits.
    std::erase_if(Pending_,
                  [&](const Report& p) { return p.kind == r.kind && p.id == r.id && p.value <= r.value; });
    SavePending();
    Flush();
  };
  Send(std::move(call));
}

void GameServicesSDK::SavePending() const {
  json list = json::array();
  for (const Report& r : Pending_) list.push_back({r.kind, r.id, r.value});
  PlayerPrefsMgr::SetString(PendingKey_, list.dump(-1, ' ', false, json::error_handler_t::replace));
}

void GameServicesSDK::LoadPending() {
  const std::string& stored = PlayerPrefsMgr::GetString(PendingKey_);
  if (stored.empty()) return;
  json list = json::parse(stored, nullptr, false);
  if (!list.is_array()) return;
  for (const json& e : list) {
    try {
      Report r{
          e.at(0).get<std::string>(), e.at(1).get<std::string>(),
          WholeNumber(e.at(2), std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max())};
      if ((r.kind == "score" || r.kind == "percent" || r.kind == "steps") && !r.id.empty() &&
          Pending_.size() < MaxPending_)
        Pending_.push_back(std::move(r));
    } catch (const json::exception&) {
    }
  }
}

// Loads.

void GameServicesSDK::LoadScores(const std::string& boardId, PhbRange range, PhbTimeSpan span, ScoresCb cb) {
  if (range != PhbRange::TopScores || Token_.empty()) {
    if (cb) cb(ScoresAnswer{});
    return;
  }
  LoadTop("board=" + engine::PercentEncode(boardId) + "&span=" + SpanName(span),
          "&rows=" + std::to_string(Rows_), std::move(cb));
}

void GameServicesSDK::LoadMoreScores(const std::string& pageToken, int rows, ScoresCb cb) {
  auto page = Pages_.find(pageToken);
  if (page == Pages_.end() || Token_.empty()) {
    if (cb) cb(ScoresAnswer{});
    return;
  }
  const std::string of = page->second;
  LoadTop(of,
          "&rows=" + std::to_string(std::clamp(rows, 1, Rows_)) + "&page=" + engine::PercentEncode(pageToken),
          std::move(cb));
}

void GameServicesSDK::LoadTop(const std::string& of, const std::string& more, ScoresCb cb) {
  auto call = std::make_unique<Call>();
  call->path = "/gs/top?" + of + more;
  call->done = [this, of, cb = std::move(cb)](int status, std::string& body) {
    ScoresAnswer a = ReadTop(status, body);
    if (!a.nextPage.empty()) {
      if (Pages_.size() >= MaxPageTokens) Pages_.clear();
      Pages_[a.nextPage] = of;
    }
    if (cb) cb(a);
  };
  Send(std::move(call));
}

void GameServicesSDK::LoadUsers(const std::vector<std::string>& ids, UsersCb cb) {
  if (ids.empty() || Token_.empty()) {
    if (cb) cb({});
    return;
  }
  struct Gathered {
    std::vector<Profile> profiles;
    size_t left = 0;
    UsersCb cb;
  };
  auto gathered = std::make_shared<Gathered>();
  gathered->cb = std::move(cb);
  gathered->left = (ids.size() + MaxIdsPerLoad_ - 1) / MaxIdsPerLoad_;
  for (size_t start = 0; start < ids.size(); start += MaxIdsPerLoad_) {
    std::string list;
    for (size_t i = start; i < std::min(ids.size(), start + MaxIdsPerLoad_); ++i) {
      if (!list.empty()) list += ',';
      list += engine::PercentEncode(ids[i]);
    }
    auto call = std::make_unique<Call>();
    call->path = "/gs/players?ids=" + list;
    call->done = [gathered](int status, std::string& body) {
      if (std::optional<json> j = ParseObject(status, body)) {
        try {
          for (const json& p : j->at("players"))
            gathered->profiles.push_back({p.at("player").get<std::string>(), p.at("name").get<std::string>(),
                                          AvatarIcon(AvatarOf(p))});
        } catch (const json::exception&) {
        }
      }
      if (--gathered->left == 0 && gathered->cb) gathered->cb(gathered->profiles);
    };
    Send(std::move(call));
  }
}

void GameServicesSDK::ShowLeaderboard() {
  MsgSender::SendNil(MsgID::OpenPhb);
}

void GameServicesSDK::Tick(int ms) {
  ElapsedMs_ += ms;
  if (!AutoSignInDone_ && ElapsedMs_ >= SilentSignInAfterMs_) {
    AutoSignInDone_ = true;
    Login_JinMo(nullptr);
  }
  if (SilentRetryMs_ > 0) {
    SilentRetryMs_ -= ms;
    if (SilentRetryMs_ <= 0) {
      SilentRetryMs_ = 0;
      Login_JinMo(nullptr);
    }
  }
  if (FlushRetryMs_ > 0) {
    FlushRetryMs_ -= ms;
    if (FlushRetryMs_ <= 0) Flush();
  }
}
