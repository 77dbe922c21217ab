#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace toolkit {
class UiComponent;
class UiObject;
}  // namespace toolkit

class HowToDadad;

// The hand of the how-to-play window ("Guide" of UtilsPkg, at a third of its size): it goes from
// dot to dot of a lesson's path, and each dot it reaches joins the board's touch path. Lives as
// long as the window's view, which holds the hand.
class HandCtrl {
 public:
  HandCtrl(toolkit::UiComponent* wnd, HowToDadad* board);
  ~HandCtrl();

  // Draws the path of lesson step `step`; `callback` gets the path when the hand has reached its
  // last dot.
  void Move(int step, std::function<void(const std::vector<int>&)> callback);
  // The hand stops where it is and hides; its callback is forgotten.
  void Stop();

 private:
  void Point(size_t i);

  toolkit::UiComponent* Mgr_;
  HowToDadad* Board_;
  std::shared_ptr<toolkit::UiObject> Hand_;
  std::vector<int> List_;
  std::function<void(const std::vector<int>&)> Cbv_;
};
