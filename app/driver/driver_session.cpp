#include "app/driver/driver_session.h"

#include <cmath>
#include <stdexcept>

#include "board/dadad_base.h"
#include "board/dadad_params.h"
#include "board/lv_data.h"
#include "board/ui_box.h"
#include "engine/sqlite_store.h"
#include "frame/app_param.h"
#include "frame/mgr_root.h"
#include "frame/msg_bus.h"
#include "frame/player_prefs_mgr.h"
#include "level/dadad_event_mgr.h"
#include "platform/headless_engine.h"
#include "platform/headless_services.h"
#include "platform/offscreen.h"
#include "platform/sdl_image_decoder.h"
#include "platform/sdl_text_engine.h"
#include "toolkit/ui_button.h"
#include "toolkit/ui_list.h"
#include "toolkit/ui_root.h"
#include "ui/wnd_mgr.h"

namespace {

constexpr int64_t kMaxFrames = 10'000'000;
constexpr double kMaxFrameMs = 24.0 * 3600 * 1000;

// A number as JSON: whole values print without a fraction.
Json Number(double v) {
  if (std::floor(v) == v && std::fabs(v) < 9e15) return static_cast<int64_t>(v);
  return v;
}

std::optional<std::pair<int, int>> ParseScreen(std::string_view text, int& top) {
  std::vector<int64_t> parts;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('x', start);
    if (end == std::string_view::npos) end = text.size();
    auto v = ParseInt(text.substr(start, end - start));
    if (!v || *v < 0 || *v > 100000) return std::nullopt;
    parts.push_back(*v);
    start = end + 1;
  }
  if (parts.size() < 2 || parts.size() > 3 || parts[0] == 0 || parts[1] == 0) return std::nullopt;
  top = parts.size() == 3 ? static_cast<int>(parts[2]) : 0;
  return std::pair<int, int>(static_cast<int>(parts[0]), static_cast<int>(parts[1]));
}

}  // namespace

Json Refused(std::string_view error) {
  Json j;
  j["ok"] = false;
  j["error"] = error;
  return j;
}

std::optional<DriverOptions> ParseDriverOptions(const std::vector<std::string>& args, std::string& error) {
  DriverOptions o;
  o.assets = PELMORA_ASSETS_DIR;
  o.localNowMs = engine::MsFromCivil(*engine::ParseDateTime("2026-01-01T12:00:00"));
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    if (i + 1 >= args.size()) {
      error = "option " + name + " needs a value";
      return std::nullopt;
    }
    const std::string& value = args[++i];
    if (name == "--assets") {
      o.assets = value;
    } else if (name == "--overlay") {
      o.overlay = value;
    } else if (name == "--store") {
      o.store = value;
    } else if (name == "--pref") {
      const size_t eq = value.find('=');
      if (eq == std::string::npos || eq == 0) {
        error = "--pref wants KEY=int:N or KEY=str:TEXT";
        return std::nullopt;
      }
      DriverPref p;
      p.key = value.substr(0, eq);
      const std::string typed = value.substr(eq + 1);
      if (typed.rfind("int:", 0) == 0) {
        auto n = ParseInt(std::string_view(typed).substr(4));
        if (!n || *n < INT32_MIN || *n > INT32_MAX) {
          error = "--pref " + p.key + ": not a 32-bit integer";
          return std::nullopt;
        }
        p.intValue = static_cast<int>(*n);
      } else if (typed.rfind("str:", 0) == 0) {
        p.isInt = false;
        p.strValue = typed.substr(4);
      } else {
        error = "--pref wants KEY=int:N or KEY=str:TEXT";
        return std::nullopt;
      }
      o.prefs.push_back(std::move(p));
    } else if (name == "--seed") {
      auto n = ParseInt(value);
      if (!n || *n < 0 || *n > UINT32_MAX) {
        error = "--seed wants a whole number";
        return std::nullopt;
      }
      o.seed = static_cast<uint32_t>(*n);
    } else if (name == "--now") {
      auto t = engine::ParseDateTime(value);
      if (!t) {
        error = "--now wants YYYY-MM-DDTHH:MM:SS";
        return std::nullopt;
      }
      o.localNowMs = engine::MsFromCivil(*t);
    } else if (name == "--utc-offset") {
      auto off = engine::ParseUtcOffset(value);
      if (!off) {
        error = "--utc-offset wants +HH:MM";
        return std::nullopt;
      }
      o.utcOffsetSeconds = *off;
    } else if (name == "--lang") {
      o.language = value;
    } else if (name == "--screen") {
      auto wh = ParseScreen(value, o.screenTop);
      if (!wh) {
        error = "--screen wants WxH or WxHxTOP";
        return std::nullopt;
      }
      o.screenW = wh->first;
      o.screenH = wh->second;
    } else {
      error = "unknown option " + name;
      return std::nullopt;
    }
  }
  return o;
}

DriverSession::DriverSession(DriverOptions options) : options_(std::move(options)) {
  RequireGameAssets(engine::Assets(options_.assets, options_.overlay));
  utcMs_ = options_.localNowMs - int64_t{options_.utcOffsetSeconds} * 1000;
  // --pref goes straight into the engine's store before the game first wakes.
  if (!options_.prefs.empty()) {
    engine::Log quiet;
    quiet.SetEcho(false);
    engine::SqliteStore store(options_.store, &quiet);
    bool written = store.BeginBatch();
    for (const DriverPref& p : options_.prefs)
      written = written && (p.isInt ? store.SetInt(p.key, p.intValue) : store.SetString(p.key, p.strValue));
    if (!store.CommitBatch() || !written)
      throw std::runtime_error("cannot write the --pref values into the store file " +
                               options_.store.string() + " (" + store.LastError() + ")");
  }
  Launch();
}

DriverSession::~DriverSession() {
  game_.reset();
}

void DriverSession::Launch() {
  auto log = std::make_unique<engine::Log>();
  log->Subscribe([this](engine::LogType type, std::string_view message, std::string_view) {
    const char* kind = type == engine::LogType::Warning ? "warning"
                       : type == engine::LogType::Log   ? "log"
                                                        : "error";
    logs_.push_back(Json::array({kind, std::string(message)}));
  });
  HeadlessOptions h;
  h.assets = options_.assets;
  h.overlay = options_.overlay;
  h.storeFile = options_.store;
  h.seed = options_.seed;
  h.utcMs = utcMs_;
  h.utcOffsetSeconds = options_.utcOffsetSeconds;
  h.language = options_.language;
  GameSetup setup;
  setup.engine = HeadlessEngineSetup(h, clock_, std::move(log));
  auto audio = std::make_unique<RecordingAudio>();
  audio_ = audio.get();
  setup.engine.audio = std::move(audio);
  auto plugin = std::make_unique<HeadlessPlugin>(options_.screenW, options_.screenH, options_.screenTop);
  plugin_ = plugin.get();
  setup.plugin = std::move(plugin);
  setup.text = std::make_unique<SdlTextEngine>(SdlTextEngine::DefaultFontFiles(), [](std::string_view line) {
    if (engine::Engine::Exists()) engine::Engine::Inst().log().Error(line);
  });
  setup.images = std::make_unique<SdlImageDecoder>();
  setup.analytics =
      std::make_unique<RecordingAnalytics>([this](std::string_view name, std::string_view label) {
        events_.push_back(Json::array({std::string(name), std::string(label)}));
      });
  setup.screenWidth = options_.screenW;
  setup.screenHeight = options_.screenH;
  game_ = std::make_unique<Game>(std::move(setup));
}

Json DriverSession::Handle(const std::string& line) {
  std::string error;
  auto tokens = Tokenize(line, error);
  if (!tokens) return Refused(error);
  if (tokens->empty()) return Refused("empty command");
  try {
    return Run(*tokens);
  } catch (const std::exception& e) {
    return Refused(e.what());
  }
}

Json DriverSession::Run(const std::vector<Token>& t) {
  const std::string& cmd = t[0].text;
  if (t[0].quoted) return Refused("unknown command");
  if (cmd == "frames") return CmdFrames(t);
  if (cmd == "wait") return CmdWait(t);
  if (cmd == "clock") return CmdClock(t);
  if (cmd == "lifecycle") return CmdLifecycle(t);
  if (cmd == "relaunch") return CmdRelaunch(t);
  if (cmd == "send") return CmdSend(t);
  if (cmd == "store") return CmdStore(t);
  if (cmd == "app") return CmdApp(t);
  if (cmd == "played") return CmdPlayed(t);
  if (cmd == "windows") return CmdWindows(t);
  if (cmd == "ui") return CmdUi(t);
  if (cmd == "tap") return CmdTap(t);
  if (cmd == "down" || cmd == "move" || cmd == "up") return CmdTouch(t);
  if (cmd == "key") return CmdKey(t);
  if (cmd == "screenshot") return CmdScreenshot(t);
  if (cmd == "drag") return CmdDrag(t);
  if (cmd == "level") return CmdLevel(t);
  if (cmd == "quit") {
    if (t.size() != 1) return Refused("quit takes no argument");
    quit_ = true;
    return Json{{"ok", true}};
  }
  return Refused("unknown command " + cmd);
}

void DriverSession::Frames(int64_t count, double ms) {
  for (int64_t i = 0; i < count; ++i) RunHeadlessFrame(game_->engine(), *clock_, ms);
}

Json DriverSession::TimeAnswer() {
  Json j;
  j["ok"] = true;
  j["time_ms"] = Number(game_->engine().timeMs());
  return j;
}

Json DriverSession::CmdFrames(const std::vector<Token>& t) {
  if (t.size() < 2 || t.size() > 3) return Refused("frames N [MS]");
  auto n = ParseInt(t[1].text);
  if (!n || *n < 0 || *n > kMaxFrames) return Refused("frames: N must be a whole number from 0 to 10000000");
  double ms = 16;
  if (t.size() == 3) {
    auto v = ParseNumber(t[2].text);
    if (!v || *v <= 0 || *v > kMaxFrameMs)
      return Refused("frames: MS must be a positive number of milliseconds");
    ms = *v;
  }
  Frames(*n, ms);
  return TimeAnswer();
}

Json DriverSession::CmdWait(const std::vector<Token>& t) {
  if (t.size() != 2) return Refused("wait S");
  auto s = ParseNumber(t[1].text);
  if (!s || *s < 0 || *s * 1000 / 16 > kMaxFrames) return Refused("wait: S must be a number of seconds");
  Frames(static_cast<int64_t>(std::ceil(*s * 1000.0 / 16.0 - 1e-9)), 16);
  return TimeAnswer();
}

Json DriverSession::CmdClock(const std::vector<Token>& t) {
  if (t.size() == 3 && t[1].text == "set") {
    auto when = engine::ParseDateTime(t[2].text);
    if (!when) return Refused("clock set wants YYYY-MM-DDTHH:MM:SS");
    clock_->SetUtcMs(engine::MsFromCivil(*when) - int64_t{clock_->UtcOffsetSeconds()} * 1000);
    return Json{{"ok", true}};
  }
  if (t.size() != 2 || (t[1].text[0] != '+' && t[1].text[0] != '-'))
    return Refused("clock +S, clock -S or clock set YYYY-MM-DDTHH:MM:SS");
  auto s = ParseNumber(std::string_view(t[1].text).substr(1));
  if (!s || *s > 1e11) return Refused("clock: S must be a number of seconds");
  clock_->AdvanceMs((t[1].text[0] == '-' ? -*s : *s) * 1000.0);
  return Json{{"ok", true}};
}

Json DriverSession::CmdLifecycle(const std::vector<Token>& t) {
  if (t.size() != 2) return Refused("lifecycle pause|resume|focus-lost|focus-gained");
  engine::Engine& e = game_->engine();
  const std::string& what = t[1].text;
  if (what == "pause")
    e.SetPaused(true);
  else if (what == "resume")
    e.SetPaused(false);
  else if (what == "focus-lost")
    e.SetFocus(false);
  else if (what == "focus-gained")
    e.SetFocus(true);
  else
    return Refused("lifecycle pause|resume|focus-lost|focus-gained");
  return Json{{"ok", true}};
}

Json DriverSession::CmdRelaunch(const std::vector<Token>& t) {
  if (t.size() != 1) return Refused("relaunch takes no argument");
  utcMs_ = clock_->UtcNowMs();
  game_.reset();  // killed: nothing more reaches the store
  clock_ = nullptr;
  Launch();
  return Json{{"ok", true}};
}

Json DriverSession::CmdSend(const std::vector<Token>& t) {
  if (t.size() < 2 || t.size() > 4) return Refused("send NAME [ARG ...]");
  auto id = MsgIDFromName(t[1].text);
  if (!id || t[1].quoted) return Refused("no message is called " + t[1].text);
  std::vector<int> ints;
  std::vector<std::string> strs;
  for (size_t i = 2; i < t.size(); ++i) {
    if (t[i].quoted) {
      strs.push_back(t[i].text);
      continue;
    }
    auto v = ParseInt(t[i].text);
    if (!v || *v < INT32_MIN || *v > INT32_MAX)
      return Refused("send: " + t[i].text + " is not an integer or a string");
    ints.push_back(static_cast<int>(*v));
  }
  if (!ints.empty() && !strs.empty()) return Refused("send: the arguments are all integers or all strings");
  IMsg* msg = nullptr;
  if (ints.empty() && strs.empty())
    msg = MsgNil::Create(*id);
  else if (ints.size() == 1)
    msg = MsgInt::Create(*id, ints[0]);
  else if (ints.size() == 2)
    msg = MsgInt2::Create(*id, ints[0], ints[1]);
  else if (strs.size() == 1)
    msg = MsgString::Create(*id, strs[0]);
  else
    msg = MsgString2::Create(*id, strs[0], strs[1]);
  IMsgResult* result = MsgBus::Send(msg, true);
  Json j;
  j["ok"] = true;
  if (!result) {
    j["result"] = nullptr;
    return j;
  }
  Json r;
  try {
    r["int"] = result->ToInt();
    r["bool"] = result->ToBool();
    r["str"] = result->ToStr();
  } catch (const std::logic_error&) {
    r = Json::object();  // a result without scalar views
  }
  j["result"] = r;
  return j;
}

Json DriverSession::CmdStore(const std::vector<Token>& t) {
  if (t.size() < 4) return Refused("store get KEY int|str [DEFAULT] or store set KEY int|str VALUE");
  const std::string& op = t[1].text;
  const std::string& key = t[2].text;
  const std::string& type = t[3].text;
  if (key.empty()) return Refused("store: the key is empty");
  Json j;
  j["ok"] = true;
  if (op == "get" && type == "int" && t.size() <= 5) {
    int fallback = 0;
    if (t.size() == 5) {
      auto v = ParseInt(t[4].text);
      if (!v || *v < INT32_MIN || *v > INT32_MAX) return Refused("store: DEFAULT must be a 32-bit integer");
      fallback = static_cast<int>(*v);
    }
    j["value"] = PlayerPrefsMgr::GetInt(key, fallback);
    return j;
  }
  if (op == "get" && type == "str" && t.size() == 4) {
    j["value"] = PlayerPrefsMgr::GetString(key);
    return j;
  }
  if (op == "set" && type == "int" && t.size() == 5 && !t[4].quoted) {
    auto v = ParseInt(t[4].text);
    if (!v || *v < INT32_MIN || *v > INT32_MAX) return Refused("store: N must be a 32-bit integer");
    PlayerPrefsMgr::SetInt(key, static_cast<int>(*v));
    j["value"] = static_cast<int>(*v);
    return j;
  }
  if (op == "set" && type == "str" && t.size() == 5 && t[4].quoted) {
    PlayerPrefsMgr::SetString(key, t[4].text);
    j["value"] = t[4].text;
    return j;
  }
  return Refused("store get KEY int|str [DEFAULT] or store set KEY int N / store set KEY str \"TEXT\"");
}

Json DriverSession::CmdApp(const std::vector<Token>& t) {
  if (t.size() != 1) return Refused("app takes no argument");
  Json j;
  j["ok"] = true;
  j["default_w"] = AppParam::DefultScreenWidth_;
  j["default_h"] = AppParam::DefultScreenHeight_;
  j["default_top"] = AppParam::DefultTopHeight_;
  j["screen_w"] = AppParam::ScreenWidth_;
  j["screen_h"] = AppParam::ScreenHeight_;
  j["offxy"] = Json::array({Number(AppParam::offxy.x), Number(AppParam::offxy.y)});
  j["gui_w"] = AppParam::GUIBaseWidth();
  j["gui_h"] = AppParam::GUIBaseHeight();
  j["scale"] = Number(AppParam::ContentScaleFactor_);
  return j;
}

Json DriverSession::CmdPlayed(const std::vector<Token>& t) {
  if (t.size() != 1) return Refused("played takes no argument");
  Json j;
  j["ok"] = true;
  Json sounds = Json::array();
  for (std::string& name : audio_->TakeSounds()) sounds.push_back(std::move(name));
  j["sounds"] = std::move(sounds);
  auto [clip, volume] = audio_->Music();
  j["music"] = Json{{"clip", clip}, {"volume", Number(volume)}};
  Json vibrations = Json::array();
  for (auto [ms, amplitude] : plugin_->TakeVibrations()) vibrations.push_back(Json::array({ms, amplitude}));
  j["vibrations"] = std::move(vibrations);
  j["events"] = std::move(events_);
  j["logs"] = std::move(logs_);
  events_ = Json::array();
  logs_ = Json::array();
  return j;
}

namespace {

Json Node(toolkit::UiObject& o, int depth) {
  Json n;
  n["name"] = o.name;
  n["type"] = std::string(o.typeName());
  n["visible"] = o.visible();
  n["shown"] = o.shown();
  n["touchable"] = o.touchable();
  n["grayed"] = o.grayed();
  const toolkit::Rect r = o.GlobalRect();
  n["x"] = Number(std::round(r.x * 100) / 100);
  n["y"] = Number(std::round(r.y * 100) / 100);
  n["w"] = Number(std::round(r.w * 100) / 100);
  n["h"] = Number(std::round(r.h * 100) / 100);
  const std::string_view type = o.typeName();
  if (type == "text" || type == "label" || type == "button") n["text"] = o.text();
  if (type == "loader" || type == "image" || type == "label" || type == "button") n["icon"] = o.icon();
  if (auto* b = dynamic_cast<toolkit::UiButton*>(&o)) n["selected"] = b->selected();
  if (auto* p = dynamic_cast<toolkit::UiProgressBar*>(&o)) {
    n["value"] = Number(p->value());
    n["max"] = Number(p->max());
  }
  if (auto* c = dynamic_cast<toolkit::UiComponent*>(&o)) {
    if (!c->controllers().empty()) {
      Json controllers = Json::object();
      for (const auto& ctl : c->controllers()) controllers[ctl->name()] = std::string(ctl->selectedPage());
      n["controllers"] = controllers;
    }
    Json children = Json::array();
    if (depth != 0)
      for (const auto& child : c->children()) children.push_back(Node(*child, depth - 1));
    n["children"] = children;
  }
  return n;
}

}  // namespace

toolkit::UiObject* DriverSession::Resolve(const std::string& path, std::string& error) {
  toolkit::UiRoot* root = toolkit::UiRoot::Inst();
  if (!root) {
    error = "no UI";
    return nullptr;
  }
  if (path.empty() || path[0] != '/') {
    error = "a path starts with /";
    return nullptr;
  }
  toolkit::UiObject* current = root;
  size_t i = 1;
  bool first = true;
  while (i < path.size()) {
    bool anyDepth = false;
    if (path[i] == '/') {
      anyDepth = true;
      ++i;
    }
    size_t end = path.find('/', i);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(i, end - i);
    i = end + 1;
    if (part.empty()) {
      if (i >= path.size() && !anyDepth) break;
      error = "empty name in the path";
      return nullptr;
    }
    if (first && !anyDepth) {
      // The first name is a window of the window manager's open list, by its window name.
      first = false;
      toolkit::UiObject* found = nullptr;
      if (WndMgr::Inst)
        for (WndBase* w : WndMgr::Inst->Wnds())
          if (w->WndName_() == part && w->GetView()) found = w->GetView();
      if (!found) found = root->GetChild(part);  // objects under the root outside every window
      if (!found) {
        error = "no window " + part;
        return nullptr;
      }
      current = found;
      continue;
    }
    first = false;
    auto* com = dynamic_cast<toolkit::UiComponent*>(current);
    if (!com) {
      error = part + ": " + current->name + " has no children";
      return nullptr;
    }
    if (part.size() > 2 && part.front() == '[' && part.back() == ']') {
      auto k = ParseInt(std::string_view(part).substr(1, part.size() - 2));
      auto* list = dynamic_cast<toolkit::UiList*>(com);
      toolkit::UiObject* item = nullptr;
      if (k && *k >= 0 && *k <= INT32_MAX)
        item = list ? list->GetItem(static_cast<int>(*k)) : com->GetChildAt(static_cast<int>(*k));
      if (!item) {
        error = "no item " + part + " in " + current->name;
        return nullptr;
      }
      current = item;
      continue;
    }
    toolkit::UiObject* next = anyDepth ? com->FindDescendant(part) : com->GetChild(part);
    if (!next) {
      error = "no " + part + " in " + current->name;
      return nullptr;
    }
    current = next;
  }
  return current;
}

Json DriverSession::CmdWindows(const std::vector<Token>& t) {
  if (t.size() != 1) return Refused("windows takes no argument");
  Json list = Json::array();
  if (WndMgr::Inst)
    for (WndBase* w : WndMgr::Inst->Wnds())
      list.push_back(Json{{"name", w->WndName_()}, {"visible", w->GetView() && w->GetView()->visible()}});
  Json j;
  j["ok"] = true;
  j["windows"] = list;
  return j;
}

Json DriverSession::CmdUi(const std::vector<Token>& t) {
  if (t.size() < 2 || t.size() > 3) return Refused("ui PATH [DEPTH]");
  int depth = -1;
  if (t.size() == 3) {
    auto d = ParseInt(t[2].text);
    if (!d || *d < 0 || *d > 1000) return Refused("ui: DEPTH must be a whole number");
    depth = static_cast<int>(*d);
  }
  std::string error;
  toolkit::UiObject* o = Resolve(t[1].text, error);
  if (!o) return Refused(error);
  Json j;
  j["ok"] = true;
  j["node"] = Node(*o, depth);
  return j;
}

void DriverSession::Touch(int phase, float x, float y) {
  const float scale = toolkit::UiRoot::Inst() ? toolkit::UiRoot::Inst()->contentScale() : 1.0f;
  game_->engine().input().Touch(static_cast<engine::TouchPhase>(phase), 0, x * scale, y * scale);
}

Json DriverSession::CmdTap(const std::vector<Token>& t) {
  if (t.size() != 2) return Refused("tap PATH");
  std::string error;
  toolkit::UiObject* o = Resolve(t[1].text, error);
  if (!o) return Refused(error);
  const toolkit::Rect r = o->GlobalRect();
  const toolkit::Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
  toolkit::UiObject* hit = o->shown() ? toolkit::UiRoot::Inst()->ObjectAt(centre) : nullptr;
  bool reaches = false;
  for (toolkit::UiObject* h = hit; h; h = h->parent())
    if (h == o) reaches = true;
  if (!reaches) return Refused("not touchable");
  Touch(static_cast<int>(engine::TouchPhase::Began), centre.x, centre.y);
  Frames(1, 16);
  Touch(static_cast<int>(engine::TouchPhase::Ended), centre.x, centre.y);
  return Json{{"ok", true}};
}

Json DriverSession::CmdTouch(const std::vector<Token>& t) {
  if (t.size() != 3) return Refused(t[0].text + " X Y");
  auto x = ParseNumber(t[1].text), y = ParseNumber(t[2].text);
  if (!x || !y || std::fabs(*x) > 1e6 || std::fabs(*y) > 1e6)
    return Refused(t[0].text + ": X and Y must be numbers");
  const engine::TouchPhase phase = t[0].text == "down"   ? engine::TouchPhase::Began
                                   : t[0].text == "move" ? engine::TouchPhase::Moved
                                                         : engine::TouchPhase::Ended;
  Touch(static_cast<int>(phase), static_cast<float>(*x), static_cast<float>(*y));
  Frames(1, 16);
  return Json{{"ok", true}};
}

Json DriverSession::CmdKey(const std::vector<Token>& t) {
  if (t.size() != 2 || t[1].text != "back") return Refused("key back");
  game_->engine().input().PressKey(engine::Key::Back);
  Frames(1, 16);
  return Json{{"ok", true}};
}

Json DriverSession::CmdScreenshot(const std::vector<Token>& t) {
  if (t.size() != 2 || t[1].text.empty()) return Refused("screenshot FILE.png");
  toolkit::UiRoot* root = toolkit::UiRoot::Inst();
  if (!root) return Refused("no UI");
  engine::Engine& e = game_->engine();
  Offscreen shot(std::min(e.screenWidth, e.screenHeight), std::max(e.screenWidth, e.screenHeight));
  shot.Render(*root, root->contentScale());
  std::string error;
  if (!shot.SavePng(t[1].text, error)) return Refused("screenshot: " + error);
  return Json{{"ok", true}};
}

namespace {

// The open game board, or null.
DadadCenter* OpenBoard() {
  MgrRoot* root = MgrRoot::Inst();
  if (!root) return nullptr;
  for (const auto& m : root->GameMgrs())
    if (auto* level = dynamic_cast<DadadEventMgr*>(m.get()))
      if (DadadMainWnd* wnd = level->SpotWnd(); wnd && wnd->IsOpen()) return wnd->board();
  return nullptr;
}

template <class Map>
Json IntMap(const Map& m) {
  Json j = Json::object();
  for (const auto& [k, v] : m) j[std::to_string(k)] = v;
  return j;
}

}  // namespace

Json DriverSession::CmdDrag(const std::vector<Token>& t) {
  if (t.size() < 2) return Refused("drag I J K ...");
  DadadCenter* board = OpenBoard();
  const LvData* lv = LoadMgr::LvData_;
  if (!board || !lv || !board->On_) return Refused("no board is open");
  std::vector<toolkit::Vec2> points;
  for (size_t k = 1; k < t.size(); ++k) {
    auto i = ParseInt(t[k].text);
    if (!i || *i < 0 || *i >= lv->XY_()) return Refused("drag: " + t[k].text + " is no cell of the board");
    const int cell = static_cast<int>(*i);
    points.push_back(board->BoxRoot_->LocalToGlobal(CellPos(cell % lv->X_, cell / lv->X_)));
  }
  Touch(static_cast<int>(engine::TouchPhase::Began), points[0].x, points[0].y);
  for (size_t k = 1; k < points.size(); ++k) {
    Frames(1, 16);
    Touch(static_cast<int>(engine::TouchPhase::Moved), points[k].x, points[k].y);
  }
  Touch(static_cast<int>(engine::TouchPhase::Ended), points.back().x, points.back().y);
  Frames(1, 16);
  return Json{{"ok", true}};
}

Json DriverSession::CmdLevel(const std::vector<Token>& t) {
  if (t.size() != 1) return Refused("level takes no argument");
  const LvData* lv = LoadMgr::LvData_;
  Json j;
  j["ok"] = true;
  if (!lv) {
    j["level"] = nullptr;
    return j;
  }
  j["lv"] = lv->Lv_;
  j["mode"] = static_cast<int>(lv->Mode_);
  j["x"] = lv->X_;
  j["y"] = lv->Y_;
  j["min"] = lv->Min_;
  j["max"] = lv->Max_;
  j["max_color"] = lv->MaxColor_;
  j["star1"] = lv->Star1_;
  j["star2"] = lv->Star2_;
  j["star3"] = lv->Star3_;
  j["other"] = lv->Other_;
  j["cur_step"] = lv->CurStep_;
  j["cur_time"] = lv->CurTime_;
  j["cur_score"] = lv->CurScore_;
  j["stars"] = lv->Stars_();
  j["start"] = lv->Start_;
  j["is_win"] = lv->IsWin_;
  j["begain_touch"] = lv->BegainTouch_;
  j["falling"] = DadadParams::FALLING_;
  j["boom_count"] = lv->BoomCount_;
  j["eazy"] = DadadParams::EAZY_();
  Json boxs = Json::array();
  for (int i = 0; i < lv->XY_(); ++i) {
    int color = 0;
    boxs.push_back(static_cast<int>(lv->GetData_(i, color)));
  }
  j["boxs"] = boxs;
  j["colors"] = IntMap(lv->Colors_);
  j["items"] = IntMap(lv->Items_);
  j["connects"] = IntMap(lv->Connects_);
  j["laves"] = IntMap(lv->Laves_);
  return j;
}
