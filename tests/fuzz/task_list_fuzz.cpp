// Fuzz target of the stored task list: any text reads into one entry for each row of the task
// table, in table order, each with its row, a count within range and a day that is a date or
// nothing; what is written then reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "meta/task_data.h"
#include "tests/fuzz/fuzz_run.h"

namespace {

struct Entry {
  int id, progress, time, date;
  bool claimed;
  bool operator==(const Entry&) const = default;
};

std::vector<Entry> Entries(TaskDataMgr& m) {
  std::vector<Entry> out;
  for (const TaskData* t : m.All())
    out.push_back({t->TaskID_, t->Progress_, t->Time_, t->Date_, t->Claimed_});
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  const FuzzRun run;
  const TaskDay today = TaskDay::FromLocalMs(1770638400000);  // 2026-02-09, day 40
  TaskDataMgr m;
  m.Load(raw, today);
  const std::vector<Task>* rows = TaskTable::Instance().GetAll();
  FuzzCheck(rows != nullptr, "the shipped task table reads");
  const std::vector<TaskData*> all = m.All();
  FuzzCheck(all.size() == rows->size(), "one entry for each row of the table");
  for (size_t i = 0; i < all.size(); ++i) {
    const TaskData& t = *all[i];
    FuzzCheck(t.Data_ == &(*rows)[i] && t.TaskID_ == (*rows)[i].ID, "the rows in table order");
    FuzzCheck(t.Progress_ >= 0 && t.Progress_ <= TaskDataMgr::MaxCount, "a count within range");
    FuzzCheck(t.Time_ == 0 || t.Time_ >= 19700101, "a day is a date or nothing");
    FuzzCheck(!t.IsDaily_() || (t.Date_ >= today.date && t.Date_ <= 99991231),
              "a daily task counts today or later");
  }
  int claimable = 0;
  for (const TaskData* t : all) claimable += t->CanClaim_() ? 1 : 0;
  FuzzCheck(m.RedNum_ == claimable, "the badge counts the claimable tasks");
  const std::vector<Entry> read = Entries(m);
  TaskDataMgr again;
  again.Load(m.ToJson(), today);
  FuzzCheck(Entries(again) == read, "what is written reads back the same");
  return 0;
}
