#include "meta/task_data.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/clock.h"
#include "engine/engine.h"
#include "frame/msg_sender.h"
#include "frame/player_prefs_mgr.h"

using nlohmann::json;

TaskDay TaskDay::FromLocalMs(int64_t localMs) {
  const engine::DateTime t = engine::CivilFromMs(localMs);
  TaskDay d;
  d.date = t.year * 10000 + t.month * 100 + t.day;
  d.yday = engine::DayOfYear(t);
  return d;
}

TaskDay TaskDay::Now() {
  return FromLocalMs(engine::Engine::Inst().clock().LocalNowMs());
}

const std::string& TaskData::ChengjiuName_() const {
  static const std::string none;
  if (const std::vector<Task>* rows = TaskTable::Instance().GetAll())
    for (const Task& row : *rows)
      if (row.bType == Data_->bType && !row.achievement.empty()) return row.achievement;
  return none;
}

namespace {

// A stored count read into [0, MaxCount]; nullopt when it is no number.
std::optional<int> Count(const json& j, const char* name) {
  auto it = j.find(name);
  if (it == j.end()) return 0;
  if (!it->is_number()) return std::nullopt;
  const double v = it->get<double>();
  return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(TaskDataMgr::MaxCount)));
}

// A stored date: yyyymmdd. Older stores kept the day of the year (1 to 366), which only says
// "today" when it is today's; any other day of the year is a day gone by.
int StoredDate(const json& j, const char* name, const TaskDay& today) {
  auto it = j.find(name);
  if (it == j.end() || !it->is_number_integer()) return 0;
  const int64_t v = it->get<int64_t>();
  if (v >= 1 && v <= 366) return v == today.yday ? today.date : 0;
  if (v < 19700101 || v > 99991231) return 0;
  return static_cast<int>(v);
}

}  // namespace

TaskDataMgr::TaskDataMgr() {
  Load(PlayerPrefsMgr::GetString(StoreKey), TaskDay::Now());
}

void TaskDataMgr::Load(std::string_view text, const TaskDay& today) {
  Data_.clear();
  ShowData_.clear();
  const std::vector<Task>* rows = TaskTable::Instance().GetAll();
  std::vector<TaskData> stored;
  std::vector<std::string> dropped;
  if (!text.empty()) {
    const json doc = json::parse(text, nullptr, false);
    const json* list = nullptr;
    if (doc.is_object()) {
      auto it = doc.find("target");
      if (it != doc.end() && it->is_array()) list = &*it;
    }
    if (!list) {
      dropped.push_back("the whole list (not a stored task list)");
    } else {
      std::set<int> seen;
      for (const json& e : *list) {
        auto id = e.is_object() ? e.find("_TaskID") : e.end();
        if (!e.is_object() || id == e.end() || !id->is_number_integer() ||
            !std::in_range<int>(id->get<int64_t>())) {
          dropped.push_back("an entry without a task id");
          continue;
        }
        TaskData t;
        t.TaskID_ = id->get<int>();
        t.Data_ = TaskTable::Instance().Get(t.TaskID_);
        const std::optional<int> progress = Count(e, "_Progress");
        auto claimed = e.find("_Claimed");
        if (!t.Data_ || t.Data_->ID == 0) {
          dropped.push_back("task " + std::to_string(t.TaskID_) + " (no longer in the table)");
        } else if (!progress || (claimed != e.end() && !claimed->is_boolean())) {
          dropped.push_back("task " + std::to_string(t.TaskID_) + " (unreadable)");
        } else if (!seen.insert(t.TaskID_).second) {
          dropped.push_back("task " + std::to_string(t.TaskID_) + " (stored twice)");
        } else {
          t.Progress_ = *progress;
          t.Claimed_ = claimed != e.end() && claimed->get<bool>();
          t.Time_ = StoredDate(e, "_Time", today);
          // Older stores have no day of a daily task's progress: it is today's when it reached its
          // target today, and otherwise from a day gone by.
          t.Date_ =
              e.contains("_Date") ? StoredDate(e, "_Date", today) : (t.Time_ == today.date ? today.date : 0);
          stored.push_back(t);
        }
      }
    }
  }
  if (!dropped.empty()) {
    std::string line = "任务存档有问题, dropped:";
    for (const std::string& d : dropped) line += " " + d + ";";
    engine::Engine::Inst().log().Warning(line);
  }
  // Table order; rows the store does not know yet start from nothing.
  if (rows)
    for (const Task& row : *rows) {
      if (row.ID == 0 || TaskTable::Instance().Get(row.ID) != &row) continue;
      auto it =
          std::find_if(stored.begin(), stored.end(), [&](const TaskData& t) { return t.TaskID_ == row.ID; });
      if (it != stored.end()) {
        Data_.push_back(*it);
      } else {
        TaskData t;
        t.TaskID_ = row.ID;
        t.Data_ = &row;
        Data_.push_back(t);
      }
    }
  if (!dropped.empty()) IsNeedSave_ = true;
  Update(today);
}

void TaskDataMgr::SetProgress(TaskData& task, int64_t v, const TaskDay& today) {
  task.Progress_ = static_cast<int>(std::clamp<int64_t>(v, 0, MaxCount));
  if (task.IsDaily_()) task.Date_ = std::max(task.Date_, today.date);
  if (task.Progress_ < task.MaxProgress_()) return;
  task.Time_ = today.date;
  if (task.IsDaily_()) MsgSender::SendTaskType(MsgID::CompleteTask, TaskType::LJ_CompleteDaily, 1, true);
  if (task.HaveChengjiu_()) MsgSender::SendTaskData(MsgID::ChengjiuTip, &task);
}

void TaskDataMgr::CompleteTask(TaskType type, int v, bool isAdd, const TaskDay& today) {
  // Yesterday's daily progress does not count towards today's target.
  ResetDaily(today);
  for (TaskData& t : Data_) {
    if (t.Type_() != type) continue;
    // A daily task that reached its target today (or on a later date: the clock was moved back)
    // waits for the next day.
    if (t.IsDaily_() && t.Time_ != 0 && t.Time_ >= today.date) continue;
    SetProgress(t, int64_t{v} + (isAdd ? t.Progress_ : 0), today);
  }
  Save(today);
}

void TaskDataMgr::ComleteLogin(const TaskDay& today) {
  for (TaskData& t : Data_)
    if (t.Type_() == TaskType::LJ_Login && t.Time_ < today.date) {
      SetProgress(t, int64_t{t.Progress_} + 1, today);
      t.Time_ = today.date;
    }
  Save(today);
}

bool TaskDataMgr::Claim(TaskData& task, const TaskDay& today) {
  ResetDaily(today);
  if (!task.CanClaim_()) return false;
  task.Claimed_ = true;
  PlayerPrefsMgr::SetString(StoreKey, ToJson());
  IsNeedSave_ = false;
  Update(today);
  return true;
}

void TaskDataMgr::Save(const TaskDay& today) {
  IsNeedSave_ = true;
  Update(today);
}

void TaskDataMgr::Update(const TaskDay& today) {
  ResetDaily(today);
  if (IsNeedSave_) {
    PlayerPrefsMgr::SetString(StoreKey, ToJson());
    IsNeedSave_ = false;
  }
  NeedTips();
}

void TaskDataMgr::ResetDaily(const TaskDay& today) {
  for (TaskData& t : Data_) {
    if (t.IsDaily_()) {
      // A new day: a daily task starts again, claim included. A date after today (the clock was
      // moved back) is left alone, so nothing claimed is offered twice.
      if (t.Date_ < today.date) {
        if (t.Progress_ != 0 || t.Claimed_ || t.Time_ != 0) IsNeedSave_ = true;
        t.Progress_ = 0;
        t.Claimed_ = false;
        t.Time_ = 0;
        t.Date_ = today.date;
      }
    } else if (t.Time_ != 0 && t.Time_ < today.date && t.Type_() != TaskType::LJ_Login) {
      t.Time_ = 0;
      IsNeedSave_ = true;
    }
  }
}

void TaskDataMgr::NeedTips() {
  RedNum_ = static_cast<int>(
      std::count_if(Data_.begin(), Data_.end(), [](const TaskData& t) { return t.CanClaim_(); }));
}

const std::vector<TaskData*>& TaskDataMgr::GetShowData(int page, bool show_all, bool downloadOpen) {
  ShowData_.clear();
  for (TaskData& t : Data_) {
    if (page != -1 && page != t.Data_->IsDaily) continue;
    if (!show_all && t.Claimed_) continue;
    if (std::any_of(ShowData_.begin(), ShowData_.end(),
                    [&](const TaskData* s) { return s->Type_() == t.Type_(); }))
      continue;
    if (t.Type_() == TaskType::Download && !downloadOpen) continue;
    ShowData_.push_back(&t);
  }
  // The closest to done first; a task without target or progress last. Ties keep table order.
  auto ratio = [](const TaskData* t) -> float {
    if (t->MaxProgress_() == 0) return t->Progress_ > 0 ? 1.0f : -1.0f;
    return static_cast<float>(t->Progress_) / static_cast<float>(t->MaxProgress_());
  };
  std::stable_sort(ShowData_.begin(), ShowData_.end(),
                   [&](const TaskData* a, const TaskData* b) { return ratio(a) > ratio(b); });
  return ShowData_;
}

std::vector<TaskData*> TaskDataMgr::All() {
  std::vector<TaskData*> all;
  for (TaskData& t : Data_) all.push_back(&t);
  return all;
}

TaskData* TaskDataMgr::Find(int id) {
  for (TaskData& t : Data_)
    if (t.TaskID_ == id) return &t;
  return nullptr;
}

namespace {

// A JSON string as nlohmann's dump writes one: quotes, backslashes and control characters escaped
// (the short forms where JSON has them, else \u00xx), everything else as it is.
void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          constexpr char kHex[] = "0123456789abcdef";
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

void AppendNumber(std::string& out, int64_t n) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, end);
}

}  // namespace

const std::string& TaskDataMgr::ToJson() const {
  // The keys in the byte order nlohmann's objects keep, so the text is what a dump of the same
  // values gives.
  std::string& out = Stored_;
  out.clear();
  out += R"({"target":[)";
  bool first = true;
  for (const TaskData& t : Data_) {
    const Task& r = *t.Data_;
    if (!first) out += ',';
    first = false;
    out += R"({"_Claimed":)";
    out += t.Claimed_ ? "true" : "false";
    out += R"(,"_Data":{"Desc":)";
    AppendQuoted(out, r.Desc);
    out += R"(,"ID":)";
    AppendNumber(out, r.ID);
    out += R"(,"IntParams":)";
    AppendNumber(out, r.IntParams);
    out += R"(,"IsDaily":)";
    AppendNumber(out, r.IsDaily);
    out += R"(,"Name":)";
    AppendQuoted(out, r.Name);
    out += R"(,"Reward":)";
    AppendNumber(out, r.Reward);
    out += R"(,"StarNum":)";
    AppendNumber(out, r.StarNum);
    out += R"(,"StrParams":)";
    AppendQuoted(out, r.StrParams);
    out += R"(,"UICoexist":)";
    AppendNumber(out, r.UICoexist);
    out += R"(,"achievement":)";
    AppendQuoted(out, r.achievement);
    out += R"(,"bType":)";
    AppendNumber(out, r.bType);
    out += R"(,"lv":)";
    AppendNumber(out, r.lv);
    out += R"(},"_Date":)";
    AppendNumber(out, t.Date_);
    out += R"(,"_Progress":)";
    AppendNumber(out, t.Progress_);
    out += R"(,"_TaskID":)";
    AppendNumber(out, t.TaskID_);
    out += R"(,"_Time":)";
    AppendNumber(out, t.Time_);
    out += '}';
  }
  out += "]}";
  return out;
}
