// What the page can read of the running game, for its tests and its figures: the open windows,
// where an object of the UI stands on the game's screen, and stored values. It only reads.
#include <emscripten.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "app/driver/ui_path.h"
#include "frame/player_prefs_mgr.h"
#include "toolkit/ui_root.h"
#include "ui/wnd_mgr.h"

namespace {

using Json = nlohmann::json;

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
  if (what.rfind("int ", 0) == 0)
    return Json{{"ok", true}, {"value", PlayerPrefsMgr::GetInt(what.substr(4))}};
  return Json{{"ok", false}, {"error", "the probe knows windows, ui PATH and int KEY"}};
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
