#pragma once

#include <memory>
#include <string>
#include <vector>

#include "toolkit/ui_list.h"
#include "ui/menu_tab_bar.h"
#include "ui/wnd_base.h"

class ChengjiuList;
class TaskData;
class TaskDataMgr;

// The tasks page of the main menu: today's tasks with their claim and "go to" buttons, and the
// achievements with their level and next target. Its tab bar is the menu's.
class TaskWnd final : public WndBase {
 public:
  // The coins a rewarded advert watched from the task list pays.
  static constexpr int VideoCoins = 100;

  explicit TaskWnd(TaskDataMgr& data);
  ~TaskWnd() override;
  std::string PkgName_() const override { return "Dadad"; }
  std::string WndName_() const override { return "TaskWnd"; }
  uint8_t GetAdsPos() override { return 0; }
  bool OnOpen() override;
  bool OnClose() override;
  void ChangeLge() override;
  void OnCoinBtn() override;
  void OnUpdate(int tick) override;

  // The task list is rebuilt at the next frame (a report changed a task).
  void ListDirty() { Dirty_ = true; }
  // Whether the promoted games can be opened, so that a Download task is offered.
  static bool DownloadOpen();

 private:
  void RebuildTasks();
  void RebuildChengjiu();
  void RenderTask(toolkit::UiObject* item, TaskData& task);
  void OnClaim(toolkit::UiObject* item, TaskData& task);
  void OnGoTo(const TaskData& task);
  void ShowPage(int page);

  TaskDataMgr& Data_;
  toolkit::UiComponent* Task_ = nullptr;
  toolkit::UiList* TaskList_ = nullptr;
  std::unique_ptr<ChengjiuList> Chengjiu_;  // while the window is open
  MenuTabBar Tabs_;
  bool Dirty_ = false;
  int Hiding_ = 0;    // claimed items playing their exit: the list waits for them
  int HidingMs_ = 0;  // how long it has waited; an exit that never ends holds it 3 s at most
  int OpenSeq_ = 0;   // counts openings: an exit that ends after the window closed does nothing
};
