/*
 * Redraws the achievements page from the answer to a TaskList message. Rebuild first reduces the
 * tasks to one per achievement name, then fills a pooled list item for each, walking the TaskTable
 * from that task's row to the next target still to reach. Pooled items keep their old look, so
 * each of the three outcomes sets the label, bar, pages and description anew.
 */
#include "meta/chengjiu_list.h"

#include <algorithm>
#include <string>
#include <vector>

#include "frame/config_tables.h"
#include "frame/msg_result.h"
#include "frame/msg_sender.h"
#include "meta/task_data.h"
#include "toolkit/ui_button.h"
#include "ui/mtext.h"

using namespace toolkit;

void ChengjiuList::Rebuild() {
  IMsgResult* r = MsgSender::SendNil(MsgID::TaskList);
  auto* list = dynamic_cast<MsgRstListTaskData*>(r);
  std::vector<TaskData*> groups;
  if (list)
    for (TaskData* t : list->Result_) {
      if (!t->HaveChengjiu_()) continue;
      // With levels 1 and 2 achieved and 3 not, 1 is taken first, 2 replaces it and 3 is refused,
      // so the group stays at 2.
      auto it = std::find_if(groups.begin(), groups.end(),
                             [&](const TaskData* g) { return g->ChengjiuName_() == t->ChengjiuName_(); });
      if (it == groups.end())
        groups.push_back(t);
      else if (t->Lv_() > (*it)->Lv_() && t->Achievement_())
        *it = t;
    }
  List_->RemoveChildrenToPool();
  TaskTable& table = TaskTable::Instance();
  for (TaskData* t : groups) {
    auto* item = dynamic_cast<UiComponent*>(List_->AddItemFromPool());
    if (!item) continue;
    SetMText(item->RequireChild("title"), t->ChengjiuName_());
    item->RequireChild("icon")->SetIcon("ui://Dadad/" + t->ChengjiuName_());
    UiObject* lvLab = item->RequireChild("_LvLab");
    auto* bar = dynamic_cast<UiProgressBar*>(item->RequireChild("_Bar"));
    Controller* type = item->GetController("type");
    Controller* lv = item->GetController("_Lv");
    UiObject* desc = item->GetChild("desc");
    auto setLv = [lv](int page) {
      // A level beyond the last page shows the last one: with 5 pages, level 7 selects page 4.
      if (lv) lv->SetSelectedIndex(std::clamp(page, 0, static_cast<int>(lv->pages().size()) - 1));
    };
    if (t->MaxProgress_() <= 0) {
      lvLab->SetText("");
      if (bar) bar->SetValue(0);
      if (type) type->SetSelectedIndex(0);
      setLv(t->Lv_());
      if (desc) desc->SetText("");
      continue;
    }
    // The next level: the first row of the chain, from this one on, whose target is not reached.
    const Task* next = nullptr;
    const Task* last = t->Data_;
    // The walk relies on a chain having consecutive ids and one bType; a missing id or another
    // type ends it. With progress 30 and targets 10, 50 and 100 it passes 10 and stops at 50, and
    // the bar shows 60.
    for (int id = t->TaskID_;; ++id) {
      const Task* row = table.Get(id);
      if (!row || row->bType != t->Data_->bType) break;
      last = row;
      if (row->IntParams > t->Progress_) {
        next = row;
        break;
      }
    }
    if (next) {
      if (type) type->SetSelectedIndex(0);
      lvLab->SetText(std::to_string(next->lv));
      setLv(next->lv);
      if (bar) bar->SetValue(static_cast<double>(t->Progress_) / next->IntParams * 100.0);
      if (desc) MTextFormat(desc, next->Desc, TaskData::TargetText(*next));
    } else {
      if (type) type->SetSelectedIndex(1);
      SetMText(lvLab, "满级");
      setLv(t->Lv_());
      if (bar) bar->SetValue(100);
      if (desc) MTextFormat(desc, last->Desc, TaskData::TargetText(*last));
    }
  }
}
