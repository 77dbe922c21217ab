#include "board/theme_icons.h"

#include <array>
#include <string>

#include "engine/run_state.h"
#include "frame/player_prefs_mgr.h"

namespace ThemeUtil {

bool SetThemeID(int id) {
  if (id < MinTheme || id > MaxTheme) return false;
  PlayerPrefsMgr::SetInt("_ThemeID", id);
  return true;
}

int GetThemeID() {
  // A damaged store must not ask for images that do not exist.
  const int id = PlayerPrefsMgr::GetInt("_ThemeID", DefaultTheme);
  return id >= MinTheme && id <= MaxTheme ? id : DefaultTheme;
}

bool IsLightTheme() {
  const int t = GetThemeID();
  return t == 2 || t == 4;
}

std::string ThemeDotURL(int theme, int code) {
  return "ui://Dadad/qiu" + std::to_string(theme) + "_" + std::to_string(code);
}

std::string ThemeBgURL(int theme) {
  return "ui://Dadad/bj" + std::to_string(theme) + "_9";
}

namespace {

// The icon addresses of the colour codes 1 to 8 in one theme, made once a theme: new dots appear
// all the time, and each would otherwise build its address anew.
struct ThemeIcons {
  int theme = 0;
  std::array<std::string, 9> urls;
};

const std::string& IconOf(int theme, int code) {
  ThemeIcons& icons = engine::PerRun<ThemeIcons>();
  std::array<std::string, 9>& urls = icons.urls;
  if (icons.theme != theme) {
    icons.theme = theme;
    for (int c = 1; c <= 6; ++c) urls[static_cast<size_t>(c)] = ThemeDotURL(theme, c);
    urls[7] = "ui://Dadad/djq_bw_1";
    urls[8] = "ui://Dadad/djq_bw_2";
  }
  return urls[static_cast<size_t>(code)];
}

}  // namespace

std::string DotIconURL(int code) {
  return code >= 1 && code <= 8 ? IconOf(GetThemeID(), code) : std::string();
}

void SetDotIcon(toolkit::UiObject* object, int code) {
  if (code >= 1 && code <= 8) object->SetIcon(IconOf(GetThemeID(), code));
}

void SetBgIcon(toolkit::UiObject* loader) {
  loader->SetIcon(ThemeBgURL(GetThemeID()));
}

void SetGridIcon(toolkit::UiObject* object) {
  object->SetIcon("ui://Dadad/qiu" + std::to_string(GetThemeID()) + "_di");
}

}  // namespace ThemeUtil
