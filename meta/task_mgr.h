#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "frame/mgr.h"
#include "frame/msg_handler.h"
#include "meta/task_data.h"

class TaskWnd;
class UserSDK;

// Tasks and achievements: counts the reports the game sends (CompleteTask), the minutes played and
// the days of play; opens the task window; answers the task badge's count.
class TaskMgr final : public MsgHandlerBase, public IMgr, public IUpdatable {
 public:
  static constexpr int MinuteMs = 60000;
  static constexpr int SaveMs = 5000;

  TaskMgr();
  ~TaskMgr() override;
  void InitMgr() override;
  // Play time: whole minutes count towards LJ_Time; every 5 s the day change and the badge's
  // count are brought up to date.
  void OnUpdate(int tick) override;
  TaskDataMgr& Data() { return *Data_; }
  TaskWnd* Wnd() const { return Wnd_.get(); }

 private:
  std::unique_ptr<TaskDataMgr> Data_;
  std::unique_ptr<TaskWnd> Wnd_;  // made at the first opening, kept for the run
  int MinuteMs_ = 0;
  int SaveMs_ = 0;
  int Date_ = 0;  // the local date of the last refresh: a new day redraws an open window
};

// Reports a reached achievement level to the game services, once per task and run: an achievement
// without levels (lv 0) as 100 percent, a level as the steps reached. An achievement name without
// a game-services id is not reported. While nobody is signed in a report is not sent and not
// counted as sent, so the next report of the task, once signed in, gets through.
class ChengjiuReport {
 public:
  explicit ChengjiuReport(std::map<std::string, std::string> ids = {}) : Ids_(std::move(ids)) {}
  void Report(const TaskData& task, UserSDK* sdk);
  const std::set<int>& Reported() const { return Reported_; }

 private:
  std::map<std::string, std::string> Ids_;  // achievement name -> game-services id
  std::set<int> Reported_;                  // task ids reported in this run
};

class ChengjiuTipMgr final : public MsgHandlerBase, public IMgr {
 public:
  void InitMgr() override;
  const ChengjiuReport& Report() const { return Report_; }

 private:
  ChengjiuReport Report_;
};
