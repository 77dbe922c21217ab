/*
 * Starts the game when the main object wakes and turns the platform's screen numbers into the
 * layout values in AppParam. Awake has to run first, because it builds the managers and with them
 * the bus that GameMain later sends on. The text "GameMain" message passes through OnMessage,
 * GameMain and SetScreen; the upright sizes are stored on the way, and SetRotateScreen computes
 * both orientations from them afterwards.
 */
#include "frame/main_script.h"

#include <algorithm>
#include <charconv>

#include "engine/engine.h"
#include "frame/app_param.h"
#include "frame/auto_brightness.h"
#include "frame/msg_sender.h"
#include "frame/player_prefs_mgr.h"
#include "frame/time_mgr.h"
#include "toolkit/ui_root.h"

namespace {
// The orientation the screen was last set up for, in the bound run.
struct ScreenOrientation {
  engine::Orientation current = engine::Orientation::Portrait;
};
}  // namespace

MainScript* MainScript::iinst() {
  return engine::FindInstanceOf<MainScript>();
}

engine::Orientation& MainScript::CurrentOrient_() {
  return engine::PerRun<ScreenOrientation>().current;
}

void AppRoot::Init(engine::GameObject& main, ManagerTable table) {
  // Both components come before the registry, whose constructor asks TimeMgr::Inst() for the timer
  // that drives its ticks.
  main.AddComponent<TimeMgr>();  // the clock starts counting at once
  main.AddComponent<PlayerPrefsMgr>();
  MgrRoot_ = std::make_unique<MgrRoot>(std::move(table));
}

MainScript::~MainScript() {
  // The slot is cleared only while it still names this object, so a late destruction leaves a
  // newer script registered.
  if (iinst() == this) engine::InstanceOf<MainScript>() = nullptr;
}

void MainScript::Awake() {
  engine::InstanceOf<MainScript>() = this;
  engine::Engine& e = engine::Engine::Inst();
  e.multiTouchEnabled = false;
  e.neverSleep = true;
  e.orientation = engine::Orientation::Portrait;
  // Smaller side first: a device held at 1280 x 720 gives the same (720, 1280) as one held
  // upright.
  AppParam::SetContentScale(std::min(e.screenWidth, e.screenHeight), std::max(e.screenWidth, e.screenHeight));
  // The UI toolkit's stage: the root scaled from the 720 x 1280 design size to the screen.
  toolkit::Stage* stage = e.CreateObject("Stage").AddComponent<toolkit::Stage>();
  stage->root().SetContentScale(AppParam::ContentScaleFactor_(), std::min(e.screenWidth, e.screenHeight),
                                std::max(e.screenWidth, e.screenHeight));
  gameObject().AddComponent<AutoBrightness>();
  // The table is moved out, so the managers can be built from it once.
  Root_.Init(gameObject(), std::move(table_));
}

void MainScript::OnMessage(std::string_view method, std::string_view arg) {
  if (method != "GameMain") return;
  // The bridge sends the three numbers joined by commas.
  std::vector<int> values;
  size_t start = 0;
  // "720,1280,40" is cut at 0, 4 and 9; start then becomes 12, past the length of 11, and the loop
  // ends.
  while (start <= arg.size()) {
    size_t end = arg.find(',', start);
    if (end == std::string_view::npos) end = arg.size();
    int v = 0;
    auto [p, ec] = std::from_chars(arg.data() + start, arg.data() + end, v);
    // A piece must be a whole int: an empty one, "12a" or an overflow stops the parsing, and the
    // count below decides.
    if (ec != std::errc() || p != arg.data() + end) break;
    values.push_back(v);
    start = end + 1;
  }
  if (values.size() != 3) {
    engine::Engine::Inst().log().Error("GameMain needs three numbers, got: " + std::string(arg));
    return;
  }
  GameMain(values);
}

void MainScript::GameMain(const std::vector<int>& value) {
  int w = value[0], h = value[1];
  if (h < w) std::swap(w, h);  // the game is portrait
  // An inset beyond the screen (or below nothing) would leave the windows no height, or a
  // negative one: it is cut to what a screen can have.
  const int top = AppParam::ClampTopInset(h, value[2]);
  if (top != value[2])
    engine::Engine::Inst().log().Error("顶部安全区不对：" + std::to_string(value[2]) + "，按" +
                                       std::to_string(top));
  AppParam::DefultScreenWidth_() = w;
  AppParam::DefultScreenHeight_() = h;
  AppParam::DefultTopHeight_() = top;
  SetScreen({w, h, top});
  MsgSender::SendNil(MsgID::OpenSplash);
}

void MainScript::SetScreen(const std::vector<int>& value) {
  const int top = AppParam::ClampTopInset(value[1], value[2]);
  AppParam::ScreenWidth_() = value[0];
  AppParam::ScreenHeight_() = value[1] - top;
  const float scale = AppParam::ContentScaleFactor_();
  // The inset is in pixels and the base size in design units, hence the division: 60 pixels at
  // scale 1.5 move the centre down by 40.
  AppParam::offxy() = {AppParam::GUIBaseWidth() * 0.5f,
                       static_cast<float>(top) / scale + AppParam::GUIBaseHeight() * 0.5f};
  engine::Engine::Inst().log().Info(std::to_string(AppParam::ScreenWidth_()) + "," +
                                    std::to_string(AppParam::ScreenHeight_()));
}

void MainScript::SetRotateScreen() {
  engine::Engine& e = engine::Engine::Inst();
  if (e.screenHeight < e.screenWidth) {
    CurrentOrient_() = engine::Orientation::LandscapeLeft;
    // The inset now lies along the width: 1080 x 2340 with 90 on top becomes 2250 x 1080, and the
    // 0 keeps SetScreen from also cutting the height.
    SetScreen(
        {AppParam::DefultScreenHeight_() - AppParam::DefultTopHeight_(), AppParam::DefultScreenWidth_(), 0});
  } else {
    CurrentOrient_() = engine::Orientation::Portrait;
    SetScreen(
        {AppParam::DefultScreenWidth_(), AppParam::DefultScreenHeight_(), AppParam::DefultTopHeight_()});
  }
}
