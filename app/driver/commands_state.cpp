// Messages and state: the bus, the store and the screen parameters as game code sees them, and what
// the game did towards the outside.
#include "app/driver/driver_commands.h"
#include "frame/app_param.h"
#include "frame/msg_bus.h"
#include "frame/player_prefs_mgr.h"
#include "platform/headless_services.h"

namespace {

// The kinds `send` builds from its words, and the words each takes.
struct TextKind {
  MsgKind kind;
  size_t count;  // how many words
  bool strings;  // string literals, or integers
  const char* form;
};
constexpr TextKind kTextKinds[] = {
    {MsgKind::MsgNil, 0, false, "no argument"},    {MsgKind::MsgInt, 1, false, "one integer"},
    {MsgKind::MsgInt2, 2, false, "two integers"},  {MsgKind::MsgString, 1, true, "one string"},
    {MsgKind::MsgString2, 2, true, "two strings"},
};

struct Send {
  MsgID id{};
  MsgKind kind = MsgKind::None;
  std::vector<int> ints;
  std::vector<std::string> strs;
};

// The message is built as the kind its identifier is sent with (of several, the one whose words
// fit); words that fit none of them are refused.
Parsed<Send> ParseSend(Words w) {
  if (w.empty() || w.size() > 3) return Refusal{"send NAME [ARG ...]"};
  auto id = MsgIDFromName(w[0].text);
  if (!id || w[0].quoted) return Refusal{"no message is called " + w[0].text};
  const Words args = w.subspan(1);
  const MsgKind kinds = MsgIDKinds(*id);
  std::string forms;
  for (const TextKind& k : kTextKinds) {
    if (!Holds(kinds, k.kind)) continue;
    forms +=
        (forms.empty() ? "" : " or ") + std::string(k.form) + " (" + std::string(MsgKindName(k.kind)) + ")";
    if (args.size() != k.count) continue;
    Send send{*id, k.kind, {}, {}};
    bool fits = true;
    for (const Token& arg : args) {
      if (k.strings) {
        fits &= arg.quoted;
        send.strs.push_back(arg.text);
        continue;
      }
      auto v = arg.quoted ? std::nullopt : ParseInt(arg.text);
      fits &= v && *v >= INT32_MIN && *v <= INT32_MAX;
      send.ints.push_back(fits ? static_cast<int>(*v) : 0);
    }
    if (fits) return send;
  }
  if (forms.empty())
    return Refusal{"send: " + w[0].text + " carries " + MsgKindsText(kinds) + ", which send cannot build"};
  return Refusal{"send: " + w[0].text + " takes " + forms};
}

// The answer's view of a result: null, or its three scalar views.
Json ResultViews(IMsgResult* result) {
  if (!result) return nullptr;
  Json r;
  try {
    r["int"] = result->ToInt();
    r["bool"] = result->ToBool();
    r["str"] = result->ToStr();
  } catch (const std::logic_error&) {
    r = Json::object();  // a result without scalar views
  }
  return r;
}

Json SendMessage(DriverContext&, const Send& send) {
  IMsg* msg = nullptr;
  switch (send.kind) {
    case MsgKind::MsgInt:
      msg = MsgInt::Create(send.id, send.ints[0]);
      break;
    case MsgKind::MsgInt2:
      msg = MsgInt2::Create(send.id, send.ints[0], send.ints[1]);
      break;
    case MsgKind::MsgString:
      msg = MsgString::Create(send.id, send.strs[0]);
      break;
    case MsgKind::MsgString2:
      msg = MsgString2::Create(send.id, send.strs[0], send.strs[1]);
      break;
    default:
      msg = MsgNil::Create(send.id);
      break;
  }
  IMsgResult* result = MsgBus::Send(msg, true);
  Json j;
  j["ok"] = true;
  j["result"] = ResultViews(result);
  return j;
}

struct StoreOp {
  enum { GetInt, GetStr, SetInt, SetStr } op;
  std::string key;
  int number = 0;  // the default of GetInt, the value of SetInt
  std::string text;
};

Parsed<StoreOp> ParseStore(Words w) {
  if (w.size() < 3) return Refusal{"store get KEY int|str [DEFAULT] or store set KEY int|str VALUE"};
  const std::string& op = w[0].text;
  const std::string& key = w[1].text;
  const std::string& type = w[2].text;
  if (key.empty()) return Refusal{"store: the key is empty"};
  // A 32-bit integer word, or nullopt.
  const auto int32 = [](const Token& word) -> std::optional<int> {
    auto v = ParseInt(word.text);
    if (!v || *v < INT32_MIN || *v > INT32_MAX) return std::nullopt;
    return static_cast<int>(*v);
  };
  if (op == "get" && type == "int" && w.size() <= 4) {
    int fallback = 0;
    if (w.size() == 4) {
      auto v = int32(w[3]);
      if (!v) return Refusal{"store: DEFAULT must be a 32-bit integer"};
      fallback = *v;
    }
    return StoreOp{StoreOp::GetInt, key, fallback, {}};
  }
  if (op == "get" && type == "str" && w.size() == 3) return StoreOp{StoreOp::GetStr, key, 0, {}};
  if (op == "set" && type == "int" && w.size() == 4 && !w[3].quoted) {
    auto v = int32(w[3]);
    if (!v) return Refusal{"store: N must be a 32-bit integer"};
    return StoreOp{StoreOp::SetInt, key, *v, {}};
  }
  if (op == "set" && type == "str" && w.size() == 4 && w[3].quoted)
    return StoreOp{StoreOp::SetStr, key, 0, w[3].text};
  return Refusal{"store get KEY int|str [DEFAULT] or store set KEY int N / store set KEY str \"TEXT\""};
}

Json UseStore(DriverContext&, const StoreOp& s) {
  Json j;
  j["ok"] = true;
  switch (s.op) {
    case StoreOp::GetInt:
      j["value"] = PlayerPrefsMgr::GetInt(s.key, s.number);
      break;
    case StoreOp::GetStr:
      j["value"] = PlayerPrefsMgr::GetString(s.key);
      break;
    case StoreOp::SetInt:
      PlayerPrefsMgr::SetInt(s.key, s.number);
      j["value"] = s.number;
      break;
    case StoreOp::SetStr:
      PlayerPrefsMgr::SetString(s.key, s.text);
      j["value"] = s.text;
      break;
  }
  return j;
}

Json AppParameters(DriverContext&) {
  Json j;
  j["ok"] = true;
  j["default_w"] = AppParam::DefultScreenWidth_();
  j["default_h"] = AppParam::DefultScreenHeight_();
  j["default_top"] = AppParam::DefultTopHeight_();
  j["screen_w"] = AppParam::ScreenWidth_();
  j["screen_h"] = AppParam::ScreenHeight_();
  j["offxy"] = Json::array({Number(AppParam::offxy().x), Number(AppParam::offxy().y)});
  j["gui_w"] = AppParam::GUIBaseWidth();
  j["gui_h"] = AppParam::GUIBaseHeight();
  j["scale"] = Number(AppParam::ContentScaleFactor_());
  return j;
}

// Each recording's entries as a JSON array; how many it dropped goes under its name in `dropped`.
template <class Taken, class ToJson>
Json Entries(Taken taken, const char* name, Json& dropped, ToJson toJson) {
  Json list = Json::array();
  list.get_ref<Json::array_t&>().reserve(taken.entries.size());
  for (auto& e : taken.entries) list.push_back(toJson(std::move(e)));
  dropped[name] = taken.dropped;
  return list;
}

Json Played(DriverContext& game) {
  Json j;
  j["ok"] = true;
  Json dropped = Json::object();
  const auto same = [](auto&& e) { return Json(std::move(e)); };
  j["sounds"] = Entries(game.audio().TakeSounds(), "sounds", dropped, same);
  auto [clip, volume] = game.audio().Music();
  j["music"] = Json{{"clip", clip}, {"volume", Number(volume)}};
  j["vibrations"] = Entries(game.plugin().TakeVibrations(), "vibrations", dropped, [](auto v) {
    return Json::array({v.first, v.second});
  });
  j["events"] = Entries(game.TakeEvents(), "events", dropped, same);
  j["urls"] = Entries(game.plugin().TakeUrls(), "urls", dropped, same);
  j["requests"] = Entries(game.web().TakeRequests(), "requests", dropped, same);
  j["logs"] = Entries(game.TakeLogs(), "logs", dropped, same);
  // What each recording lost, oldest first, because more came than it keeps between two asks.
  j["dropped"] = std::move(dropped);
  return j;
}

}  // namespace

void AddStateCommands(DriverCommandTable& table) {
  table.Add(Command("send", ParseSend, SendMessage));
  table.Add(Command("store", ParseStore, UseStore));
  table.Add(PlainCommand("app", AppParameters));
  table.Add(PlainCommand("played", Played));
}
