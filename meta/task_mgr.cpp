/*
 * Ties the game's messages to the stored task list. The handlers set up in InitMgr turn reports
 * into progress and answer questions about tasks, while OnUpdate feeds in play time and rolls the
 * day over. A task that reaches its target makes the list send ChengjiuTip, which the second
 * manager hands to the reporter for the game services. InitMgr has to run before OnUpdate, because
 * it creates the list that OnUpdate works on.
 */
#include "meta/task_mgr.h"

#include <string>

#include "engine/engine.h"
#include "frame/msg.h"
#include "frame/msg_result.h"
#include "frame/settings.h"
#include "frame/user_sdk.h"
#include "meta/task_wnd.h"

TaskMgr::TaskMgr() = default;
TaskMgr::~TaskMgr() = default;

void TaskMgr::InitMgr() {
  Data_ = std::make_unique<TaskDataMgr>();
  Listen(MsgID::CompleteTask, [this](IMsg* m) -> IMsgResult* {
    if (auto* t = dynamic_cast<MsgTaskType*>(m)) {
      Data_->CompleteTask(t->TaskType_, t->Value_, t->IsAdd_, TaskDay::Now());
      if (Wnd_ && Wnd_->IsOpen()) Wnd_->ListDirty();
    }
    return MsgRstInt::Create(0);
  });
  Listen(MsgID::OpenTaskWnd, [this](IMsg*) -> IMsgResult* {
    if (!Wnd_) Wnd_ = std::make_unique<TaskWnd>(*Data_);
    Wnd_->Open();
    return MsgRstInt::One();
  });
  Listen(MsgID::GetTaskRed, [this](IMsg*) -> IMsgResult* {
    Data_->Update(TaskDay::Now());
    return MsgRstInt::Create(Data_->RedNum_);
  });
  Listen(MsgID::GetCurTask, [this](IMsg* m) -> IMsgResult* {
    const int type = MsgAs<MsgInt>(m).Value_;
    // GetShowData keeps one unclaimed row per type, so the first match is the type's current task.
    // The answer is its target, or 0 when the type has no row left to show.
    for (const TaskData* t : Data_->GetShowData(-1, false, TaskWnd::DownloadOpen()))
      if (static_cast<int>(t->Type_()) == type) return MsgRstInt::Create(t->IntParams_());
    return MsgRstInt::Create(0);
  });
  Listen(MsgID::TaskList, [this](IMsg*) -> IMsgResult* { return MsgRstListTaskData::Create(Data_->All()); });
  // Today's login is counted once the handlers stand: the daily login task it completes counts
  // towards the achievement of daily tasks done.
  const TaskDay today = TaskDay::Now();
  Date_ = today.date;
  Data_->CompleteTask(TaskType::Daily_Login, 1, true, today);
  Data_->ComleteLogin(today);
}

void TaskMgr::OnUpdate(int tick) {
  MinuteMs_ += tick;
  SaveMs_ += tick;
  if (MinuteMs_ >= MinuteMs) {
    // The remainder is carried over: 120,010 ms reports two minutes and leaves 10 ms for the next
    // one.
    Data_->CompleteTask(TaskType::LJ_Time, MinuteMs_ / MinuteMs, true, TaskDay::Now());
    MinuteMs_ %= MinuteMs;
    if (Wnd_ && Wnd_->IsOpen()) Wnd_->ListDirty();
  }
  if (SaveMs_ > SaveMs) {
    // One interval is taken off per update, so after a 12,000 ms tick the remaining 7,000 ms cause
    // another refresh on the next update.
    SaveMs_ -= SaveMs;
    const TaskDay today = TaskDay::Now();
    Data_->Update(today);
    if (today.date != Date_ && Wnd_ && Wnd_->IsOpen()) Wnd_->ListDirty();
    Date_ = today.date;
  }
}

void ChengjiuReport::Report(const TaskData& task, UserSDK* sdk) {
  // An achievement task past its target sends ChengjiuTip again with further progress, so the set
  // of ids has to filter out the repeats.
  if (!task.Data_ || !sdk || Reported_.contains(task.TaskID_)) return;
  const auto id = Ids_.find(task.ChengjiuName_());
  if (id == Ids_.end() || id->second.empty()) return;
  // The services drop what comes while nobody is signed in; such a report is tried again.
  if (!sdk->IsAuthenticated()) return;
  Reported_.insert(task.TaskID_);
  if (task.Lv_() == 0)
    sdk->SetAchievement(id->second, 100);
  else
    sdk->SetAchievementStep(id->second, task.Lv_());
}

void ChengjiuTipMgr::InitMgr() {
  Report_ = ChengjiuReport(Settings::Get().achievementIds);
  Listen(MsgID::ChengjiuTip, [this](IMsg* m) -> IMsgResult* {
    if (TaskData* t = MsgAs<MsgTaskData>(m).Value_) Report_.Report(*t, UserSdkMgr::Sdk());
    return MsgRstInt::One();
  });
}
