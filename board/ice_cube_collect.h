#pragma once

#include <set>
#include <vector>

// Melt points of the ice cells on COLLECT_ICE levels: every clear that involves an ice dot gives
// it points, and it breaks once it has the level's number. On other levels every call does
// nothing.
class IceCubeCollect {
 public:
  static constexpr int BOOM_COUNT = 5;  // the points a tool gives

  // A cleared list (a path or a blast line): each ice cell in it gets one point for every dot of
  // plain colour in the list. With `status` above 0 nothing happens.
  static void REMOVE_ICE(const std::vector<int>& crr, int status);
  // A hammer on an ice cell.
  static void BOOM_CHUIZI(int index);
  // A bomb: every ice cell of the 3 x 3 square around the cell.
  static void BOOM_ICE_XY(int index);
  // A lightning: every ice dot of the cell's row and column, the cell itself once.
  static void BOOM_ICE_LIGHT(int index);

 private:
  static void Credit();
  // The ice cells one clear reaches and the melt points each gets, kept per run until credited.
  static std::set<int>& BOXS();
  static int& Count_();
};
