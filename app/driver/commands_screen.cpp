// Screen and touch: the open windows, the UI tree by path, touches through the UI's own hit
// testing, and what the screen shows.
#include <cmath>
#include <utility>

#include "app/driver/driver_commands.h"
#include "app/driver/ui_path.h"
#include "platform/offscreen.h"
#include "toolkit/ui_button.h"
#include "toolkit/ui_list.h"
#include "toolkit/ui_root.h"
#include "ui/wnd_mgr.h"

namespace {

// The fields of a node are appended straight to the object's list, in the answer's order: each
// key is new, and inserting through the object looks it up among those before it.
class Fields {
 public:
  // The JSON value must already be an object, or get_ref throws, and it must outlive this helper,
  // which keeps a reference into it. Nothing looks for a duplicate key, so a caller must add each
  // key once.
  explicit Fields(Json& j)
      : members_(static_cast<Json::object_t::Container&>(j.get_ref<Json::object_t&>())) {}
  template <class V>
  void Add(const char* key, V&& value) {
    members_.emplace_back(key, std::forward<V>(value));
  }

 private:
  Json::object_t::Container& members_;
};

// Describes an object and, by recursion, what lies below it. `depth` counts the levels still to
// go: 0 leaves a component's `children` an empty list, 1 lists the children with empty lists of
// their own, and -1 moves away from 0 at each level and so never stops the descent.
Json Node(toolkit::UiObject& o, int depth) {
  Json n = Json::object();
  Fields f(n);
  f.Add("name", o.name);
  f.Add("type", std::string(o.typeName()));
  f.Add("visible", o.visible());
  f.Add("shown", o.shown());
  f.Add("touchable", o.touchable());
  f.Add("grayed", o.grayed());
  const toolkit::Rect r = o.GlobalRect();
  // Rounded to hundredths to keep the answer short: 10.456 becomes 1045.6, then 1046, then 10.46.
  f.Add("x", Number(std::round(r.x * 100) / 100));
  f.Add("y", Number(std::round(r.y * 100) / 100));
  f.Add("w", Number(std::round(r.w * 100) / 100));
  f.Add("h", Number(std::round(r.h * 100) / 100));
  const std::string_view type = o.typeName();
  if (type == "text" || type == "label" || type == "button") f.Add("text", o.text());
  if (type == "loader" || type == "image" || type == "label" || type == "button") f.Add("icon", o.icon());
  if (auto* b = dynamic_cast<toolkit::UiButton*>(&o)) f.Add("selected", b->selected());
  if (auto* p = dynamic_cast<toolkit::UiProgressBar*>(&o)) {
    f.Add("value", Number(p->value()));
    f.Add("max", Number(p->max()));
  }
  // Only components carry `children`, so a missing key means the object cannot have any, while an
  // empty list means it has none or the depth ran out. `controllers` appears only when there is at
  // least one.
  if (auto* c = dynamic_cast<toolkit::UiComponent*>(&o)) {
    if (!c->controllers().empty()) {
      Json controllers = Json::object();
      for (const auto& ctl : c->controllers()) controllers[ctl->name()] = std::string(ctl->selectedPage());
      f.Add("controllers", std::move(controllers));
    }
    Json children = Json::array();
    if (depth != 0) {
      auto& list = children.get_ref<Json::array_t&>();
      list.reserve(c->children().size());
      for (const auto& child : c->children()) list.push_back(Node(*child, depth - 1));
    }
    f.Add("children", std::move(children));
  }
  return n;
}

Json Windows(DriverContext&) {
  Json list = Json::array();
  // Without a window manager the list stays empty and the command still succeeds. A window that
  // has no view is listed as not visible.
  if (WndMgr::Inst())
    for (WndBase* w : WndMgr::Inst()->Wnds())
      list.push_back(Json{{"name", w->WndName_()}, {"visible", w->GetView() && w->GetView()->visible()}});
  Json j;
  j["ok"] = true;
  j["windows"] = list;
  return j;
}

struct UiQuery {
  std::string path;
  int depth = -1;  // all levels
};

Parsed<UiQuery> ParseUi(Words w) {
  if (w.empty() || w.size() > 2) return Refusal{"ui PATH [DEPTH]"};
  UiQuery q{w[0].text, -1};
  if (w.size() == 2) {
    auto d = ParseInt(w[1].text);
    // A typed depth runs from 0 to 1000. The -1 for all levels cannot be typed; it comes from
    // leaving DEPTH out.
    if (!d || *d < 0 || *d > 1000) return Refusal{"ui: DEPTH must be a whole number"};
    q.depth = static_cast<int>(*d);
  }
  return q;
}

Json ShowUi(DriverContext&, const UiQuery& q) {
  std::string error;
  toolkit::UiObject* o = ResolveUiPath(q.path, error);
  if (!o) return Refused(error);
  Json j;
  j["ok"] = true;
  j["node"] = Node(*o, q.depth);
  return j;
}

Parsed<std::string> ParseTap(Words w) {
  if (w.size() != 1) return Refusal{"tap PATH"};
  return w[0].text;
}

// Taps the centre of an object, but only if a finger there would reach it, so a control that is
// hidden or covered by another is refused instead of being pressed anyway.
Json Tap(DriverContext& game, const std::string& path) {
  std::string error;
  toolkit::UiObject* o = ResolveUiPath(path, error);
  if (!o) return Refused(error);
  const toolkit::Rect r = o->GlobalRect();
  const toolkit::Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
  toolkit::UiObject* hit = o->shown() ? toolkit::UiRoot::Inst()->ObjectAt(centre) : nullptr;
  bool reaches = false;
  // The hit test may answer something inside the object, such as the label on a button, so the
  // climb through the parents accepts a hit on the object itself or on anything below it.
  for (toolkit::UiObject* h = hit; h; h = h->parent())
    if (h == o) reaches = true;
  if (!reaches) return Refused("not touchable");
  game.Touch(engine::TouchPhase::Began, centre);
  // The frame between press and release lets the game see the two apart. None is run after the
  // release.
  game.Frames(1, 16);
  game.Touch(engine::TouchPhase::Ended, centre);
  return Ok();
}

// `down X Y`, `move X Y`, `up X Y`: a raw touch, then one frame.
DriverCommand TouchCommand(std::string name, engine::TouchPhase phase) {
  // `name` is captured as a copy because the usage texts need it later, while the original is
  // moved into Command below.
  const auto parse = [name](Words w) -> Parsed<toolkit::Vec2> {
    if (w.size() != 2) return Refusal{name + " X Y"};
    auto x = ParseNumber(w[0].text), y = ParseNumber(w[1].text);
    // Coordinates up to a million either way are accepted, negative ones included; the bound is
    // checked before the values are narrowed to float.
    if (!x || !y || std::fabs(*x) > 1e6 || std::fabs(*y) > 1e6)
      return Refusal{name + ": X and Y must be numbers"};
    return toolkit::Vec2{static_cast<float>(*x), static_cast<float>(*y)};
  };
  return Command(std::move(name), parse, [phase](DriverContext& game, toolkit::Vec2 at) {
    game.Touch(phase, at);
    game.Frames(1, 16);
    return Ok();
  });
}

// The keys a command presses: the platform's back key, and the backspace of a keyboard.
enum class DriverKey { Back, Backspace };

// Key names are bare words: a quoted "back" is refused.
Parsed<DriverKey> ParseKey(Words w) {
  if (w.size() == 1 && !w[0].quoted && w[0].text == "back") return DriverKey::Back;
  if (w.size() == 1 && !w[0].quoted && w[0].text == "backspace") return DriverKey::Backspace;
  return Refusal{"key back|backspace"};
}

Json PressKey(DriverContext& game, const DriverKey& key) {
  if (key == DriverKey::Back)
    game.engine().input().PressKey(engine::Key::Back);
  else
    game.engine().input().Backspace();
  game.Frames(1, 16);
  return Ok();
}

// `text "..."`: the text typed on the keyboard, as the platform's text input delivers it.
Parsed<std::string> ParseText(Words w) {
  // The literal must be quoted, which keeps blanks and escapes in one word; a bare word is refused
  // even when it is a single one.
  if (w.size() != 1 || !w[0].quoted) return Refusal{"text \"TEXT\""};
  return w[0].text;
}

Json TypeText(DriverContext& game, const std::string& text) {
  game.engine().input().TypeText(text);
  game.Frames(1, 16);
  return Ok();
}

Parsed<std::string> ParseScreenshot(Words w) {
  if (w.size() != 1 || w[0].text.empty()) return Refusal{"screenshot FILE.png"};
  return w[0].text;
}

Json Screenshot(DriverContext& game, const std::string& file) {
  toolkit::UiRoot* root = toolkit::UiRoot::Inst();
  if (!root) return Refused("no UI");
  engine::Engine& e = game.engine();
  // The shorter side becomes the width, so the picture is upright whichever way the engine's
  // screen size is given: 1920 by 1080 is drawn as 1080 by 1920.
  Offscreen shot(std::min(e.screenWidth, e.screenHeight), std::max(e.screenWidth, e.screenHeight));
  shot.Render(*root, root->contentScale());
  std::string error;
  if (!shot.SavePng(file, error)) return Refused("screenshot: " + error);
  return Ok();
}

}  // namespace

void AddScreenCommands(DriverCommandTable& table) {
  table.Add(PlainCommand("windows", Windows));
  table.Add(Command("ui", ParseUi, ShowUi));
  table.Add(Command("tap", ParseTap, Tap));
  // The three raw touches share one builder and differ only in phase, so a gesture is spelled out
  // as `down`, any number of `move` lines and `up`, with a frame after each.
  table.Add(TouchCommand("down", engine::TouchPhase::Began));
  table.Add(TouchCommand("move", engine::TouchPhase::Moved));
  table.Add(TouchCommand("up", engine::TouchPhase::Ended));
  table.Add(Command("key", ParseKey, PressKey));
  table.Add(Command("text", ParseText, TypeText));
  table.Add(Command("screenshot", ParseScreenshot, Screenshot));
}
