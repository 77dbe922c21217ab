#pragma once

#include <string_view>

#include "frame/msg.h"
#include "ui/wnd_base.h"

// The base of the windows that pay rewards: the coin flight and the icon flight to the window's
// coin button, and the global position of a child that flights start from.
class RewardWnd : public WndBase {
 public:
  // Nine coins from `start` to the coin button; `landed` runs when the last one lands, if the
  // window is still in the opening that launched them. The coins are credited before they fly.
  // A closed window launches nothing.
  void CoinFlight(Vec2 start, CallBack landed);
  // `n` icons of the item `item` of package "Dadad" from `start` to the coin button.
  void IconFlight(Vec2 start, std::string_view item, int n, CallBack landed);
  // The global position of the centre of `child` (a path of names below the view, "a/b"), or the
  // centre of the view when there is no such child.
  Vec2 ChildPos(std::string_view path) const;
  // The back key closes the window when it is on top and takes touches.
  void OnUpdate(int tick) override;

 protected:
  // `landed` (may be empty) for the opening that launches the flight.
  CallBack Landed(CallBack landed) const;
  toolkit::UiObject* Find(std::string_view path) const;
};
