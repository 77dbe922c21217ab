#include "economy/level_map.h"

#include <algorithm>
#include <any>
#include <charconv>
#include <string>

#include "board/dadad_params.h"
#include "toolkit/ui_component.h"

using namespace toolkit;

namespace LevelMap {

namespace {
constexpr float kDigitStep = 22;
constexpr const char* kDigits[PerRow] = {"_N0", "_N1", "_N2", "_N3"};
constexpr const char* kDigitUrls[10] = {"ui://Dadad/lv_num0", "ui://Dadad/lv_num1", "ui://Dadad/lv_num2",
                                        "ui://Dadad/lv_num3", "ui://Dadad/lv_num4", "ui://Dadad/lv_num5",
                                        "ui://Dadad/lv_num6", "ui://Dadad/lv_num7", "ui://Dadad/lv_num8",
                                        "ui://Dadad/lv_num9"};
}  // namespace

Progress FromStored(int cur, int max) {
  Progress p;
  p.cur = std::clamp(cur, 1, Levels);
  p.max = std::max(std::clamp(max, 1, Levels), p.cur);
  return p;
}

int StatusPage(int level, const Progress& p) {
  if (level == p.cur) return 2;
  return level <= p.max ? 1 : 0;
}

int StarPage(int level) {
  return std::clamp(DadadParams::GetStar(level), 0, 3);
}

void RenderRow(int row, UiObject* item, const Progress& p) {
  auto* rowView = dynamic_cast<UiComponent*>(item);
  if (!rowView) return;
  static constexpr const char* kNames[PerRow] = {"_Btn1", "_Btn2", "_Btn3", "_Btn4"};
  // The road winds: every other row runs from right to left, and a bend joins each row to the one
  // below on the side where the row's first level stands.
  const bool forward = (Rows - 1 - row) % 2 == 0;
  if (UiObject* link = rowView->GetChild("linkL")) link->SetVisible(forward && row != Rows - 1);
  if (UiObject* link = rowView->GetChild("linkR")) link->SetVisible(!forward);
  // The row remembers which way its buttons stand (1 as in the package, 2 mirrored).
  int* laidOut = std::any_cast<int>(&rowView->data);
  if (laidOut && (*laidOut == 1) != forward) {
    for (const char* name : kNames)
      if (UiObject* btn = rowView->GetChild(name))
        btn->SetXY(rowView->width() - btn->x() - btn->width(), btn->y());
    *laidOut = forward ? 1 : 2;
  }
  for (int col = 1; col <= PerRow; ++col) {
    auto* btn = dynamic_cast<UiComponent*>(rowView->GetChild(kNames[col - 1]));
    if (!btn) continue;
    const int level = LevelAt(row, col);
    btn->data = level;
    // The number is drawn with digit images, so a recycled row lays out no text; the button keeps
    // the number as its title (at most four digits: in the string's own buffer).
    char digits[8];
    const auto end = std::to_chars(digits, digits + sizeof digits, level).ptr;
    const int count = static_cast<int>(end - digits);
    btn->SetText(std::string_view(digits, static_cast<size_t>(count)));
    const float left = (btn->width() - kDigitStep * static_cast<float>(count) - 4) / 2;
    for (int i = 0; i < PerRow; ++i) {
      UiObject* digit = btn->GetChild(kDigits[i]);
      if (!digit) continue;
      digit->SetVisible(i < count);
      if (i >= count) continue;
      digit->SetIcon(kDigitUrls[digits[i] - '0']);
      digit->SetXY(left + kDigitStep * static_cast<float>(i), digit->y());
    }
    if (Controller* c = btn->GetController("_Status")) c->SetSelectedIndex(StatusPage(level, p));
    if (Controller* c = btn->GetController("_Star")) c->SetSelectedIndex(StarPage(level));
  }
}

}  // namespace LevelMap
