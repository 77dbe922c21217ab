#include "frame/app_param.h"

#include <algorithm>

int AppParam::DefultScreenWidth_ = 0;
int AppParam::DefultScreenHeight_ = 0;
int AppParam::DefultTopHeight_ = 0;
int AppParam::ScreenWidth_ = 0;
int AppParam::ScreenHeight_ = 0;
engine::Vec2 AppParam::offxy;
std::string AppParam::PrivacyURL_;
float AppParam::ContentScaleFactor_ = 1.0f;

void AppParam::SetContentScale(int screenWidth, int screenHeight) {
  const float byWidth = static_cast<float>(screenWidth) / DesignWidth;
  const float byHeight = static_cast<float>(screenHeight) / DesignHeight;
  ContentScaleFactor_ = std::max(0.01f, std::min(byWidth, byHeight));
}

void AppParam::Reset() {
  DefultScreenWidth_ = DefultScreenHeight_ = DefultTopHeight_ = 0;
  ScreenWidth_ = ScreenHeight_ = 0;
  offxy = {};
  PrivacyURL_.clear();
  ContentScaleFactor_ = 1.0f;
}
