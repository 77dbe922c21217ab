#include "economy/level_map.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "board/dadad_params.h"
#include "toolkit/ui_component.h"

using namespace toolkit;

namespace LevelMap {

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
  for (int col = 1; col <= PerRow; ++col) {
    auto* btn = dynamic_cast<UiComponent*>(rowView->GetChild(kNames[col - 1]));
    if (!btn) continue;
    const int level = LevelAt(row, col);
    btn->data = level;
    // A level number has at most four digits: the text stays in the string's own buffer.
    char digits[8];
    const auto end = std::to_chars(digits, digits + sizeof digits, level).ptr;
    btn->SetText(std::string_view(digits, static_cast<size_t>(end - digits)));
    if (Controller* c = btn->GetController("_Status")) c->SetSelectedIndex(StatusPage(level, p));
    if (Controller* c = btn->GetController("_Star")) c->SetSelectedIndex(StarPage(level));
  }
}

}  // namespace LevelMap
