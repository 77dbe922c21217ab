#pragma once

#include "toolkit/ui_object.h"

// The images of the current theme for the board and the HUD. The theme is stored as "_ThemeID"
// (default 2); the board reads it here, and whatever lets the player choose a theme stores it here.
namespace ThemeUtil {

void SetThemeID(int id);
int GetThemeID();
// Themes 2 and 4 draw score and guide texts white, the others black.
bool IsLightTheme();
// Colours 1 to 6: the theme's dot; 7 and 8: the falling pieces; other codes leave the icon.
void SetDotIcon(toolkit::UiObject* object, int code);
void SetBgIcon(toolkit::UiObject* loader);
// The package item of a colour code in the current theme ("" for a code without one).
std::string DotIconURL(int code);

}  // namespace ThemeUtil
