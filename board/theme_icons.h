#pragma once

#include "toolkit/ui_object.h"

// The images of the current theme for the board and the HUD. The theme is stored as "_ThemeID"
// (default 2); the board reads it here, and whatever lets the player choose a theme stores it here.
namespace ThemeUtil {

constexpr int MinTheme = 1, MaxTheme = 6, DefaultTheme = 2;

// Stores `id` as the current theme; an id outside 1 to 6 is refused (false).
bool SetThemeID(int id);
// The current theme: the stored id, or theme 2 when none or one outside 1 to 6 is stored.
int GetThemeID();
// Themes 2 and 4 draw score and guide texts white, the others black.
bool IsLightTheme();
// Colours 1 to 6: the theme's dot; 7 and 8: the falling pieces; other codes leave the icon.
void SetDotIcon(toolkit::UiObject* object, int code);
void SetBgIcon(toolkit::UiObject* loader);
// The cell background of the current theme.
void SetGridIcon(toolkit::UiObject* object);
// The package item of a colour code in the current theme ("" for a code without one).
std::string DotIconURL(int code);
// The dot of colour 1 to 6 and the board background of any theme, for the theme window.
std::string ThemeDotURL(int theme, int code);
std::string ThemeBgURL(int theme);

}  // namespace ThemeUtil
