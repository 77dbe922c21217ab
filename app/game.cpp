#include "app/game.h"

#include <string>

#include "board/dadad_params.h"
#include "board/lv_data.h"
#include "frame/app_param.h"
#include "frame/config_tables.h"
#include "frame/game_core_mgr.h"
#include "frame/lang_mgr.h"
#include "frame/lang_text.h"
#include "frame/main_script.h"
#include "frame/msg_bus.h"
#include "frame/pool.h"
#include "frame/settings.h"
#include "frame/table_status_mgr.h"
#include "frame/utils_mgr.h"
#include "level/dadad_event_mgr.h"
#include "services/analytics_mgr.h"
#include "services/sdk_utils.h"
#include "toolkit/text_cache.h"
#include "toolkit/transition.h"
#include "toolkit/tween.h"
#include "toolkit/ui_package.h"
#include "toolkit/ui_services.h"
#include "ui/auto_open_mgr.h"
#include "ui/sound_mgr.h"
#include "ui/splash.h"
#include "ui/stop_wnd.h"
#include "ui/text_tip_mgr.h"
#include "ui/wnd_mgr.h"

ManagerTable GameManagerTable() {
  ManagerTable table;
  table.core = {
      MakeMgr<MsgBus>(),    MakeMgr<TableStatusMgr>(), MakeMgr<WndMgr>(),
      MakeMgr<SplashMgr>(), MakeMgr<AnalyticsMgr>(),
  };
  table.game = {
      MakeMgr<UtilsMgr>(), MakeMgr<SoundMgr>(),   MakeMgr<VibratorMgr>(), MakeMgr<MainWndMgr>(),
      MakeMgr<StopMgr>(),  MakeMgr<TextTipMgr>(), MakeMgr<AutoOpenMgr>(), MakeMgr<DadadEventMgr>(),
  };
  return table;
}

void RequireGameAssets(const engine::Assets& assets) {
  assets.Require({"settings", "cfg/dadad_levels/1", "UI/Dadad/package"});
}

void ResetGameState() {
  LoadMgr::Reset();
  DadadParams::Reset();
  PoolMgr::Shutdown();
  ResetConfigTables();
  LangMgr::Reset();
  LangText::Reset();
  Settings::Reset();
  AppParam::Reset();
  GameCoreMgr::IsPlaying = false;
  AutoOpenMgr::LaunchCount_ = 0;
  toolkit::UiPackage::RemoveAll();
  toolkit::TweenManager::Reset();
  toolkit::ResetTransitions();
  toolkit::UiServices::Reset();
  toolkit::TextCache::Clear();
}

Game::Game(GameSetup setup)
    : analytics_(std::move(setup.analytics)),
      plugin_(std::move(setup.plugin)),
      text_(std::move(setup.text)),
      images_(std::move(setup.images)) {
  ResetGameState();
  AnalyticsSdk::Install(analytics_.get());
  engine_ = std::make_unique<engine::Engine>(std::move(setup.engine));
  engine_->screenWidth = setup.screenWidth;
  engine_->screenHeight = setup.screenHeight;
  toolkit::UiServices& ui = toolkit::UiServices::Get();
  ui.text = text_.get();
  ui.images = images_.get();
  ui.logError = [](std::string_view line) { engine::Engine::Inst().log().Error(line); };
  ui.localize = [](std::string_view key) { return LangText::Localize(key); };
  ui.language = LangMgr::CurLge();
  AppParam::PrivacyURL_ = Settings::Get().privacyUrl;
  engine::GameObject& main = engine_->mainObject();
  main.AddComponent<MainScript>(GameManagerTable());
  if (plugin_) main.AddComponent<SDKUtils>(*plugin_);
}

Game::~Game() {
  engine_.reset();
  AnalyticsSdk::Install(nullptr);
  ResetGameState();
}
