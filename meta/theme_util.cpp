/*
 * Stores the chosen theme's number in the player preferences and builds from it the icon addresses
 * for dots and background, so a new choice shows when an icon is next set.
 */
#include "meta/theme_util.h"

#include <string>

#include "frame/player_prefs_mgr.h"

namespace ThemeUtil {

void SetThemeID(int id) { PlayerPrefsMgr::SetInt("_ThemeID", id); }

int GetThemeID() { return PlayerPrefsMgr::GetInt("_ThemeID", 2); }

bool IsLightTheme() {
  const int t = GetThemeID();
  return t == 2 || t == 4;
}

std::string DotIconURL(int code) {
  if (code >= 1 && code <= 6) return "ui://Dadad/qiu" + std::to_string(GetThemeID()) + "_" + std::to_string(code);
  if (code == 7) return "ui://Dadad/djq_bw_1";
  if (code == 8) return "ui://Dadad/djq_bw_2";
  return {};
}

void SetDotIcon(toolkit::UiObject* object, int code) {
  const std::string url = DotIconURL(code);
  if (!url.empty()) object->SetIcon(url);
}

void SetBgIcon(toolkit::UiObject* loader) { loader->SetIcon("ui://Dadad/bj" + std::to_string(GetThemeID()) + "_9"); }

}  // namespace ThemeUtil
