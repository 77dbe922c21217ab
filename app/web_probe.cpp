// What the page can read of the running game, for its tests and its figures: the open windows,
// where an object of the UI stands on the game's screen, the board, and stored values. It only
// reads (a stored value is read after the values changed in memory have been written).
#include "app/web_probe.h"

#include <emscripten.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/driver/ui_path.h"
#include "board/dadad_base.h"
#include "board/guide_ctrl.h"
#include "board/lv_data.h"
#include "board/ui_box.h"
#include "engine/engine.h"
#include "frame/lang_mgr.h"
#include "frame/mgr_root.h"
#include "frame/player_prefs_mgr.h"
#include "level/dadad_event_mgr.h"
#include "toolkit/ui_component.h"
#include "toolkit/ui_root.h"
#include "ui/wnd_mgr.h"

namespace {

using Json = nlohmann::json;

std::function<int(std::string_view, std::string_view)> gGlyphs;

// Every text shown on the screen, with the characters no font draws.
void CountGlyphs(const toolkit::UiObject& o, Json& missing, int& texts) {
  if (!o.shown()) return;
  const std::string_view type = o.typeName();
  if (type == "text" || type == "label" || type == "button") {
    const std::string text = o.text();
    if (!text.empty()) {
      ++texts;
      if (const int n = gGlyphs ? gGlyphs(text, LangMgr::CurLge()) : 0; n > 0)
        missing.push_back(Json{{"text", text}, {"missing", n}});
    }
  }
  if (auto* c = dynamic_cast<const toolkit::UiComponent*>(&o))
    for (const auto& child : c->children()) CountGlyphs(*child, missing, texts);
}

Json Probe(const std::string& what) {
  if (what == "windows") {
    Json list = Json::array();
    if (WndMgr::Inst())
      for (WndBase* w : WndMgr::Inst()->Wnds())
        list.push_back(Json{{"name", w->WndName_()}, {"visible", w->GetView() && w->GetView()->visible()}});
    return Json{{"ok", true}, {"windows", list}};
  }
  if (what.rfind("ui ", 0) == 0) {
    std::string error;
    toolkit::UiObject* o = ResolveUiPath(what.substr(3), error);
    if (!o) return Json{{"ok", false}, {"error", error}};
    // The rectangle in the game's screen pixels (720 x 1280), where touches are given.
    const float scale = toolkit::UiRoot::Inst() ? toolkit::UiRoot::Inst()->contentScale() : 1.0f;
    const toolkit::Rect r = o->GlobalRect();
    return Json{{"ok", true},          {"x", r.x * scale},
                {"y", r.y * scale},    {"w", r.w * scale},
                {"h", r.h * scale},    {"visible", o->visible()},
                {"shown", o->shown()}, {"text", std::string(o->text())}};
  }
  if (what == "glyphs") {
    Json missing = Json::array();
    int texts = 0;
    if (toolkit::UiRoot* root = toolkit::UiRoot::Inst()) CountGlyphs(*root, missing, texts);
    return Json{{"ok", true}, {"language", LangMgr::CurLge()}, {"texts", texts}, {"missing", missing}};
  }
  if (what == "board") {
    // The open board: each cell's centre on the screen, its colour, and whether a lesson lets it
    // be touched; whether the level has started and is won.
    MgrRoot* mgrs = MgrRoot::Inst();
    DadadEventMgr* level = mgrs ? mgrs->Find<DadadEventMgr>() : nullptr;
    DadadCenter* board = level ? level->Board() : nullptr;
    const LvData* lv = LoadMgr::LvData_();
    if (!board || !lv || !board->On()) return Json{{"ok", false}, {"error", "no board is open"}};
    const float scale = toolkit::UiRoot::Inst() ? toolkit::UiRoot::Inst()->contentScale() : 1.0f;
    Json cells = Json::array();
    for (int i = 0; i < lv->XY_(); ++i) {
      int color = 0;
      lv->GetData(i, color);
      const toolkit::Vec2 at = board->BoxRoot_->LocalToGlobal(CellPos(i % lv->X_, i / lv->X_));
      cells.push_back(Json{
          {"x", at.x * scale}, {"y", at.y * scale}, {"color", color}, {"open", !GuideCtrl::CanNotMove(i)}});
    }
    return Json{{"ok", true},          {"columns", lv->X_}, {"rows", lv->Y_},
                {"start", lv->Start_}, {"won", lv->IsWin_}, {"cells", cells}};
  }
  if (what.rfind("int ", 0) == 0) {
    // What the store holds, the values changed in memory written first; null for a key never
    // written. (A read through the cache would keep its fallback as the key's value.)
    PlayerPrefsMgr::Flush();
    const std::optional<int> v = engine::Engine::Inst().store().GetInt(what.substr(4));
    return Json{{"ok", true}, {"value", v ? Json(*v) : Json()}};
  }
  return Json{{"ok", false}, {"error", "the probe knows windows, ui PATH, board, glyphs and int KEY"}};
}

}  // namespace

// The answer, as JSON, stays good until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* PelmoraProbe(const char* what) {
  static std::string answer;
  try {
    answer = Probe(what ? what : "").dump();
  } catch (const std::exception& e) {
    answer = Json{{"ok", false}, {"error", e.what()}}.dump();
  }
  return answer.c_str();
}

void SetProbeGlyphCounter(std::function<int(std::string_view text, std::string_view language)> counter) {
  gGlyphs = std::move(counter);
}
