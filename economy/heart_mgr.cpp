#include "economy/heart_mgr.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

#include "economy/dadad_heart_wnd.h"
#include "engine/engine.h"
#include "frame/msg_sender.h"
#include "frame/player_prefs_mgr.h"
#include "frame/time_util.h"
#include "frame/wall_period.h"

namespace {

constexpr const char* kCountKey = "_HeartCount";
constexpr const char* kLastTimeKey = "_TimeHeart";
constexpr const char* kUnlimitKey = "_UnlimitTime";

int ClampToInt(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

WallPeriod& Unlimit() {
  static WallPeriod period(kUnlimitKey, HeartMgr::UnlimitSeconds);
  return period;
}

}  // namespace

HeartMgr::HeartMgr() = default;
HeartMgr::~HeartMgr() = default;

int HeartMgr::HeartCount_() {
  const int stored = PlayerPrefsMgr::GetInt(kCountKey, MaxLifeNum_);
  // A damaged store: never fewer than none, never more than the full stock.
  return std::clamp(stored, 0, MaxLifeNum_);
}
void HeartMgr::HeartCount_(int n) {
  PlayerPrefsMgr::SetIntNow(kCountKey, std::clamp(n, 0, MaxLifeNum_));
}

int64_t HeartMgr::LastTime_() {
  return TimeUtil::ReadStamp(kLastTimeKey, -1);
}
void HeartMgr::LastTime_(int64_t t) {
  TimeUtil::WriteStamp(kLastTimeKey, t);
}

int64_t HeartMgr::UnlimitTime_() {
  return Unlimit().End();
}

bool HeartMgr::Unlimited() {
  return Unlimit().Running();
}

void HeartMgr::InitMgr() {
  Listen(MsgID::OpenDadadHeart, [this](IMsg* m) -> IMsgResult* {
    if (!HeartWnd_) HeartWnd_ = std::make_unique<DadadHeartWnd>();
    const bool wasOpen = HeartWnd_->IsOpen();
    if (m->GetKind() == MsgKind::MsgCallBackBool)
      HeartWnd_->SetValue(MsgAs<MsgCallBackBool>(m).Cb_);
    else if (!wasOpen)
      HeartWnd_->SetValue(nullptr);  // a plain opening carries no callback; a pending one is kept
    HeartWnd_->Open();
    return nullptr;
  });
  Listen(MsgID::DadadAddHeart, [](IMsg* m) -> IMsgResult* {
    const int before = HeartCount_();
    const int after =
        ClampToInt(std::clamp<int64_t>(int64_t{before} + MsgAs<MsgInt>(m).Value_, 0, MaxLifeNum_));
    if (after != before) {
      HeartCount_(after);
      MsgSender::SendInt(MsgID::RefashHeart, 2);
    }
    return nullptr;
  });
  Listen(MsgID::DadadUseHeart, [this](IMsg* m) -> IMsgResult* {
    if (Unlimited()) return nullptr;
    const int n = std::max(0, MsgAs<MsgInt>(m).Value_);  // a negative use gives no lives
    const int before = HeartCount_();
    const int after = std::max(0, before - n);
    if (after != before) {
      HeartCount_(after);
      MsgSender::SendInt(MsgID::RefashHeart, 1);
    }
    RestartTime(before == MaxLifeNum_);
    return nullptr;
  });
  Listen(MsgID::GetHeart,
         [](IMsg*) { return MsgRstInt::Create(Unlimited() ? UnlimitedCount : HeartCount_()); });
  Listen(MsgID::GetHeartTime, [](IMsg*) {
    // While the clock is unknown nothing is due: the wait shows whole.
    const std::optional<double> now = TimeUtil::KnownSeconds();
    if (!now) return MsgRstInt::Create(Infer_);
    return MsgRstInt::Create(ClampToInt(static_cast<int64_t>(static_cast<double>(LastTime_()) - *now)));
  });
  // Seconds left of the unlimited period, cut toward zero; 0 when none runs.
  Listen(MsgID::GetUnlimitTime, [](IMsg*) {
    const double left = static_cast<double>(UnlimitTime_()) - TimeUtil::GetSeconds();
    return MsgRstInt::Create(left > 0 ? ClampToInt(static_cast<int64_t>(left)) : 0);
  });
  Listen(MsgID::DadadUnlimit, [](IMsg*) -> IMsgResult* {
    Unlimit().Start(UnlimitSeconds);  // a running period is replaced, not extended
    return nullptr;
  });
  MsgSender::SendInt(MsgID::RefashHeart, 1);
  Refresh();
  RestartTime(false);
  GameCoreMgr::InitMgr();
}

void HeartMgr::OnUpdate(int) {
  const double now = TimeUtil::GetSeconds();
  if (now == Tick_) return;
  Tick_ = now;
  Unlimit().Follow();
  Refresh();
  MsgSender::SendInt(MsgID::RefashHeart, 0);
}

void HeartMgr::Refresh() {
  const std::optional<double> known = TimeUtil::KnownSeconds();
  if (!known) return;  // nothing falls due on an unknown clock
  if (PendingRestart_ >= 0) {
    const bool force = PendingRestart_ == 1;
    PendingRestart_ = -1;
    RestartTime(force);
  }
  if (HeartCount_() >= MaxLifeNum_) return;
  const double now = *known;
  const int64_t last = LastTime_();
  if (now <= static_cast<double>(last)) return;  // not due, or the clock was set back
  const int64_t overdue = static_cast<int64_t>(now - static_cast<double>(last)) / Infer_;
  LastTime_(static_cast<int64_t>(now) + Infer_);
  MsgSender::SendInt(MsgID::DadadAddHeart, ClampToInt(std::min<int64_t>(overdue + 1, MaxLifeNum_)));
}

void HeartMgr::RestartTime(bool force) {
  const std::optional<double> known = TimeUtil::KnownSeconds();
  if (!known) {
    // The stamp stays as it is; the wait starts once the clock is known again.
    PendingRestart_ = std::max(PendingRestart_, force ? 1 : 0);
    return;
  }
  const double now = *known;
  if (force || (static_cast<double>(LastTime_()) < now && HeartCount_() < MaxLifeNum_))
    LastTime_(static_cast<int64_t>(now) + Infer_);
}
