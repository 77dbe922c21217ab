#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/driver/driver_session.h"
#include "test_support.h"

// The options of a player who has passed the lessons of the first six levels.
std::vector<std::string> LessonsGiven();

// The whole game under the driver in this process, on a store in the test's own folder. The
// player has passed the lessons of the first levels, and every start goes straight into the level
// as a first start does, unless the test says otherwise (a later start lands on the menu).
class DriverFixture : public ::testing::Test {
 protected:
  // Wakes the game with `extra` options besides the store.
  void Start(const std::vector<std::string>& extra = {});
  // Runs the splash to its end: the start-up is complete.
  void PastSplash();
  // Runs the goal intro of the level on screen to its end: the level has started and takes touches.
  void PastIntro();
  // Runs a command that must succeed and returns its answer.
  Json Do(const std::string& line);

  bool lessonsDue = false;  // a first start meets the lessons of levels 1 to 6
  bool menuStarts = false;  // a start after the first lands on the menu
  TempDir dir;
  std::unique_ptr<DriverSession> session;
};
