#pragma once

#include <string>

#include "engine/vec2.h"

// Screen and layer parameters that the windows use. The three "Defult" values are what the
// platform handed to GameMain; the rest follow from them through SetScreen. Each value belongs to
// the bound run and is read and written through its accessor.
struct AppParam {
  static int& DefultScreenWidth_();
  static int& DefultScreenHeight_();
  static int& DefultTopHeight_();  // the top inset (notch)
  static int& ScreenWidth_();      // usable width
  static int& ScreenHeight_();     // usable height: height minus the top inset
  static engine::Vec2& offxy();    // where every full-screen window is placed
  // The drawing layers of the UI root's children, lowest first (a higher layer is drawn above and
  // touched before a lower one, whatever order they were added in): the windows and the effects
  // played over them (added later, so above the windows), then the reward flights, then the
  // adverts and the consent question, which cover whatever the game plays, then the text tip.
  static constexpr int CoinTopLayer_ = 8;  // flying coins and items, above the windows' effects
  static constexpr int AdsTopLayer_ = 16;  // adverts and the consent question, above every effect
  static constexpr int TipTopLayer_ = 24;  // the text tip, readable over an advert too
  static std::string& PrivacyURL_();

  // The UI content scale: the 720 x 1280 design size matched on width or height of the screen.
  static constexpr int DesignWidth = 720;
  static constexpr int DesignHeight = 1280;
  static float& ContentScaleFactor_();
  static void SetContentScale(int screenWidth, int screenHeight);
  // The top inset the screen can have: a strip at its top, never negative and never more than
  // half of `screenHeight`, so that the windows keep a height of their own.
  static int ClampTopInset(int screenHeight, int top);

  static int GUIBaseWidth() { return static_cast<int>(ScreenWidth_() / ContentScaleFactor_()); }
  static int GUIBaseHeight() { return static_cast<int>(ScreenHeight_() / ContentScaleFactor_()); }
};
