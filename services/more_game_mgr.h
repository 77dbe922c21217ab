#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/mgr.h"
#include "frame/msg.h"
#include "frame/msg_handler.h"

// One promoted app of the maker, as the list file names it; the image flags and the taps are ours.
struct MoreGame {
  int id = 0;
  std::string pkg_name;
  std::string name;
  int game_type = 0;
  int game_group = 0;
  int version = 0;
  int bg_img_1 = 0, bg_img_2 = 0, img = 0;  // 1: that image is downloaded
  int ClickNum_ = 0;                        // taps since the last install check
  bool IsDone() const { return img == 1; }
  std::string IconFile() const { return std::to_string(id) + "_s.png"; }
};

// The known list's stored JSON ({"target": [...]}) and back; an unreadable text gives nullopt.
std::string MoreGameListToJson(const std::vector<MoreGame>& list);
std::optional<std::vector<MoreGame>> MoreGameListFromJson(std::string_view json);

class MoreGameWnd2;

// Cross-promotion: fetches the list of the maker's other apps from the file host, downloads one icon
// per app into the app's data folder, one at a time, shows the apps with icons in MoreGameWnd2,
// notices which tapped apps got installed (a Download task step each, and an install report to the
// maker's server), and tells the menu when every promoted app is installed.
class MoreGameMgr final : public MsgHandlerBase, public IMgr, public IUpdatable {
 public:
  static constexpr const char* Key_ = "MoreGameKey";
  static constexpr const char* ReportKey_ = "_Matrix_daily_new_user";
  MoreGameMgr();
  ~MoreGameMgr() override;
  void InitMgr() override;
  void OnUpdate(int tick) override;

  // The apps with an icon that are not this app (the window's apps), and whether there are any.
  static std::vector<MoreGame>& EligibleList();
  static bool CanOpen() { return !EligibleList().empty(); }
  // What the window shows: eligible apps not installed, one a group; and how many eligible apps
  // are installed. RecomputeLists rebuilds both, reporting the tapped apps found installed.
  static std::vector<size_t>& DisplayList();  // indices into Known()
  static int& InstalledCount();
  static void RecomputeLists();

  // The known list, stored under Key_.
  static std::vector<MoreGame>& Known();
  static void SaveKnown();

 private:
  void RebuildEligible();
  void OnCount(const std::string& answer);
  void OnList(const std::string& answer);
  void Step(size_t index);
  void Report(int count);

  std::unique_ptr<MoreGameWnd2> Wnd_;
  std::string appKey_;
  int64_t freeSpace_ = 0;
  bool started_ = false, stepPending_ = false, reporting_ = false;
  size_t nextIndex_ = 0;
  std::shared_ptr<bool> life_ =
      std::make_shared<bool>(true);  // answers that come after the manager is gone do nothing
};
