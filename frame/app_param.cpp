/*
 * Keeps the screen values in one struct per run; the accessors return references into it, so
 * callers read and write the same storage. SetContentScale fills the scale by which the header's
 * GUIBase sizes divide.
 */
#include "frame/app_param.h"

#include <algorithm>

#include "engine/run_state.h"

namespace {

struct ScreenValues {
  int DefultScreenWidth_ = 0;
  int DefultScreenHeight_ = 0;
  int DefultTopHeight_ = 0;
  int ScreenWidth_ = 0;
  int ScreenHeight_ = 0;
  engine::Vec2 offxy;
  std::string PrivacyURL_;
  float ContentScaleFactor_ = 1.0f;
};

ScreenValues& Values() {
  return engine::PerRun<ScreenValues>();
}

}  // namespace

int& AppParam::DefultScreenWidth_() {
  return Values().DefultScreenWidth_;
}
int& AppParam::DefultScreenHeight_() {
  return Values().DefultScreenHeight_;
}
int& AppParam::DefultTopHeight_() {
  return Values().DefultTopHeight_;
}
int& AppParam::ScreenWidth_() {
  return Values().ScreenWidth_;
}
int& AppParam::ScreenHeight_() {
  return Values().ScreenHeight_;
}
engine::Vec2& AppParam::offxy() {
  return Values().offxy;
}
std::string& AppParam::PrivacyURL_() {
  return Values().PrivacyURL_;
}
float& AppParam::ContentScaleFactor_() {
  return Values().ContentScaleFactor_;
}

void AppParam::SetContentScale(int screenWidth, int screenHeight) {
  const float byWidth = static_cast<float>(screenWidth) / DesignWidth;
  const float byHeight = static_cast<float>(screenHeight) / DesignHeight;
  // The smaller ratio lets the whole design fit: 1080 x 2400 gives min(1.5, 1.875) = 1.5. The 0.01
  // floor keeps later divisions away from zero.
  ContentScaleFactor_() = std::max(0.01f, std::min(byWidth, byHeight));
}

int AppParam::ClampTopInset(int screenHeight, int top) {
  // The inner max keeps the upper bound from falling below 0, which std::clamp requires. Height
  // 1280 with top 900 gives 640.
  return std::clamp(top, 0, std::max(0, screenHeight / 2));
}
