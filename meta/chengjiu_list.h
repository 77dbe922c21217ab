#pragma once

#include "toolkit/ui_list.h"

// The achievements page of the task window: one item an achievement, showing the level reached
// (the highest row of its chain passed), the next level with its target and the way there, or
// "max" once the last level is passed.
class ChengjiuList {
 public:
  explicit ChengjiuList(toolkit::UiList* list) : List_(list) {}
  // Asks the tasks (TaskList) and draws every achievement again.
  void Rebuild();

 private:
  toolkit::UiList* List_;  // the window's list, alive while the window is open
};
