#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "frame/config_tables.h"
#include "frame/task_type.h"

// Local calendar day readings of the task rules.
struct TaskDay {
  int date = 0;  // yyyymmdd
  int yday = 1;  // day of the year, 1 for 1 January
  static TaskDay FromLocalMs(int64_t localMs);
  static TaskDay Now();
};

// One task's progress. The row is the task table's; a stored record only says how far the player
// got. Dates are local yyyymmdd dates.
class TaskData {
 public:
  int TaskID_ = 0;
  int Progress_ = 0;
  bool Claimed_ = false;
  int Time_ = 0;                // the date on which the task last reached its target; 0 after a day change
  int Date_ = 0;                // daily tasks: the day that their progress and claim belong to
  const Task* Data_ = nullptr;  // the table's row, owned by the table (lives for the run)

  const std::string& Desc_() const { return Data_->Desc; }
  bool IsDaily_() const { return Data_->IsDaily == 1; }
  const std::string& StrValue_() const { return Data_->StrParams; }
  int MaxProgress_() const { return Data_->IntParams; }
  int IntParams_() const { return Data_->IntParams; }
  int Reward_() const { return Data_->Reward; }
  TaskType Type_() const { return static_cast<TaskType>(Data_->bType); }
  int Lv_() const { return Data_->lv; }
  bool CanClaim_() const {
    return !Claimed_ && (MaxProgress_() != 0 ? Progress_ >= MaxProgress_() : Progress_ > 0);
  }
  bool Achievement_() const { return Progress_ > MaxProgress_(); }
  // The target shown in the task's text: its number, or the table's words when it has none.
  static std::string TargetText(const Task& row) {
    return row.IntParams != 0 ? std::to_string(row.IntParams) : row.StrParams;
  }
  std::string TargetText_() const { return TargetText(*Data_); }
  bool HaveChengjiu_() const { return !ChengjiuName_().empty(); }
  // The achievement name of the task's type: that of the first table row of the type that has one.
  const std::string& ChengjiuName_() const;
};

// The player's tasks: every row of the task table with its progress, in table order; the rules of
// reports, day changes and claims; the stored list under "TaskDataMgr".
class TaskDataMgr {
 public:
  static constexpr std::string_view StoreKey = "TaskDataMgr";
  // Progress is kept within this bound: a stored or reported count above it is read as it.
  static constexpr int MaxCount = 1000000000;

  // Reads the stored list (see Load).
  TaskDataMgr();
  // Reads `text` as a stored list against the task table: every entry whose row still exists is
  // kept, rows new to the table are added, and what cannot be read is dropped and logged once.
  void Load(std::string_view text, const TaskDay& today);

  // Advances every task of `type`; a daily task that reached its target today ignores reports
  // until the next day.
  void CompleteTask(TaskType type, int v, bool isAdd, const TaskDay& today);
  // One more day of play for the login achievements, once a calendar day.
  void ComleteLogin(const TaskDay& today);
  // Marks the task claimed and writes the list to the store at once. False when it was not
  // claimable (claimed already, or not reached).
  bool Claim(TaskData& task, const TaskDay& today);
  // Writes the list when it changed, applies the day change and counts the claimable tasks.
  void Update(const TaskDay& today);
  void Save(const TaskDay& today);
  // The list the window shows: per type the first task not claimed (all with show_all), on
  // `page` (-1 every page, else IsDaily), the closest to done first.
  const std::vector<TaskData*>& GetShowData(int page, bool show_all, bool downloadOpen = false);
  std::vector<TaskData*> All();
  TaskData* Find(int id);
  // The list as it is stored: {"target":[...]}, each row with its table entry, the keys in order.
  // Written into a buffer the manager keeps, so a save once a minute allocates nothing once the
  // buffer has grown; the text is valid until the next call.
  const std::string& ToJson() const;

  int RedNum_ = 0;  // the number of claimable tasks, hidden chain rows included

 private:
  void SetProgress(TaskData& task, int64_t v, const TaskDay& today);
  void ResetDaily(const TaskDay& today);
  void NeedTips();

  bool IsNeedSave_ = false;
  mutable std::string Stored_;  // the text ToJson writes
  std::vector<TaskData> Data_;
  std::vector<TaskData*> ShowData_;
};
