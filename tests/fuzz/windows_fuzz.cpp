// Fuzz target of the windows against their packages: the whole game runs once (past its splash,
// on the menu), and each input replaces the component of one window with a definition of its own,
// opens the window (over the menu, or over a level for the level's windows: a level is started
// when none is on screen), taps its buttons at random, leaves it (often while what it started
// still flies) and puts the shipped component back.
//
// The input is one text: its first line names the window (a name of the table below; another line
// picks one by its length), the taps are drawn from the bytes of that line, and the rest is the
// window's component file.
//
// What must hold: nothing crashes or trips a sanitizer; a window whose component lacks a piece is
// not opened, and the others open as before; a window left is closed, whatever it started; and
// every 64 inputs, once everything has landed, the window builds again from its shipped component.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/driver/driver_session.h"
#include "frame/msg_sender.h"
#include "tests/fuzz/fuzz_run.h"
#include "toolkit/ui_button.h"
#include "toolkit/ui_component.h"
#include "toolkit/ui_package.h"
#include "ui/wnd_base.h"
#include "ui/wnd_mgr.h"

namespace {

using nlohmann::json;
using namespace toolkit;

struct Window {
  const char* name;  // the window's name, which is its component's
  const char* package;
  const char* open;  // the driver's command that opens it; empty: Open opens it
  bool onLevel;      // a window of the level: opened over a level on screen
};

const Window kWindows[] = {
    {"SignWnd", "Dadad", "send OpenSignWnd", false},
    {"_GiftWnd", "Dadad", "send OpenLvReward", false},
    {"_PigWnd", "Dadad", "send OpenPigWnd", false},
    {"FreeCoinsWnd", "Dadad", "send OpenFreeCoins", false},
    {"ShopWnd", "Dadad", "send OpenShop", false},
    {"_HeartWnd", "Dadad", "send OpenDadadHeart", false},
    {"FreeGiftWnd", "Falling", "send OpenFreeGift", false},
    {"Settings", "Dadad", "send OpenSettingWnd", false},
    {"PhbWnd", "Dadad", "send OpenPhb", false},
    {"_PauseWnd", "Dadad", "send OpenPauseWnd 1", true},
    {"_ContinueWnd", "Dadad", "", true},
    {"PropsWnd", "Dadad", "send OpenDadadPropsWnd 5", true},
    {"_DadadFailWnd", "Dadad", "send OpenDadadFailWnd", true},
    {"_DadadOverWnd", "Dadad", "send OpenDadadOverWnd", true},
};

// The game, booted once for the process, with what the inputs put back.
struct Fixture {
  std::unique_ptr<DriverSession> session;
  std::map<std::string, json> shipped;  // each window's component as shipped
  int inputs = 0;
};

Json Do(Fixture& g, const std::string& line) {
  return g.session->Handle(line);
}

Fixture& TheGame() {
  static Fixture* game = [] {
    auto* g = new Fixture;
    std::string error;
    // A later start, so that the splash opens the menu; today's sign-in already taken.
    auto options = ParseDriverOptions(
        {"--pref", "_ONCE_LOAD=int:1", "--pref", "_SignDay=int:1", "--pref", "_SignDate=int:20260101",
         "--pref", "_Lv=int:100", "--pref", "_Pig=int:700", "--pref", "_HeartCount=int:2"},
        error);
    FuzzCheck(options.has_value(), "the driver's options are read");
    g->session = std::make_unique<DriverSession>(std::move(*options));
    Do(*g, "frames 1");
    Do(*g, "wait 3");
    for (const Window& w : kWindows) {
      UiPackage* pkg = UiPackage::AddPackage(std::string("UI/") + w.package);
      FuzzCheck(pkg != nullptr, "the shipped packages are read");
      const json* def = pkg->ComponentDefinition(w.name);
      FuzzCheck(def != nullptr, "every window of the table has its component");
      g->shipped[w.name] = *def;
    }
    return g;
  }();
  return *game;
}

bool IsOpen(std::string_view name) {
  for (WndBase* w : WndMgr::Inst()->Wnds())
    if (w->WndName_() == name) return true;
  return false;
}

// The buttons of `object`'s tree that a finger could press.
void Buttons(UiObject& object, std::vector<UiObject*>& out) {
  if (!object.visible() || !object.touchable()) return;
  if (dynamic_cast<UiButton*>(&object)) out.push_back(&object);
  if (auto* com = dynamic_cast<UiComponent*>(&object))
    for (const auto& child : com->children()) Buttons(*child, out);
}

// Every window but the menu (and the level's game window, for a window of the level) ends at once
// (as a manager ends one), without waiting for what flies.
void LeaveAll(bool keepLevel) {
  for (int round = 0; round < 8; ++round) {
    WndBase* other = nullptr;
    for (WndBase* w : WndMgr::Inst()->Wnds())
      if (w->WndName_() != "_MenuWnd" && !(keepLevel && w->WndName_() == "DadadWnd")) other = w;
    if (!other) return;
    other->OnClose();
  }
}

// Brings a level on screen when none is (a tap on the level window's way home ends it), and opens
// the window.
void Open(Fixture& g, const Window& window) {
  if (window.onLevel && !IsOpen("DadadWnd")) {
    Do(g, "send OpenDadadWnd");
    Do(g, "wait 4");  // the level's intro flies its goals in
  }
  if (*window.open)
    Do(g, window.open);
  else
    MsgSender::SendCb(MsgID::OpenDadadContinueWnd, [](bool) {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fixture& g = TheGame();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const size_t eol = text.find('\n');
  const std::string_view first = text.substr(0, eol);
  const std::string_view body = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
  const Window* window = &kWindows[first.size() % std::size(kWindows)];
  for (const Window& w : kWindows)
    if (first.substr(0, first.find(' ')) == w.name) window = &w;

  UiPackage* pkg = UiPackage::GetByName(window->package);
  FuzzCheck(pkg != nullptr, "the window's package stays added");
  json def = json::parse(body, nullptr, false);
  if (def.is_discarded()) def = json();  // a file that is not JSON: no component to build
  pkg->SetComponent(window->name, std::move(def));

  Open(g, *window);
  Do(g, "frames 1");
  // Taps on the window's buttons, drawn from the first line's bytes.
  if (WndBase* top = WndMgr::Inst()->TopWnd(); top && top->GetView()) {
    for (size_t k = 0; k < first.size() && k < 3; ++k) {
      std::vector<UiObject*> buttons;
      if (WndBase* now = WndMgr::Inst()->TopWnd(); now && now->GetView()) Buttons(*now->GetView(), buttons);
      if (buttons.empty()) break;
      UiObject* b = buttons[static_cast<unsigned char>(first[k]) % buttons.size()];
      const Vec2 at = b->LocalToGlobal({b->width() / 2, b->height() / 2});
      Do(g, "down " + std::to_string(at.x) + " " + std::to_string(at.y));
      Do(g, "up " + std::to_string(at.x) + " " + std::to_string(at.y));
    }
  }
  LeaveAll(window->onLevel);
  pkg->SetComponent(window->name, g.shipped[window->name]);
  Do(g, "frames 2");  // what the window started goes on without it
  FuzzCheck(!IsOpen(window->name), "a window left is closed");
  if (++g.inputs % 64 == 0) {
    Do(g, "frames 300");  // every flight lands
    Do(g, "played");
    Open(g, *window);
    Do(g, "frames 1");
    FuzzCheck(IsOpen(window->name), "the shipped window opens");
    const Json played = Do(g, "played");
    for (const Json& line : played["logs"])
      FuzzCheck(line[1].get<std::string>().find("窗口无法打开") == std::string::npos,
                "the shipped window builds again");
    LeaveAll(window->onLevel);
  }
  return 0;
}
