#include "app/game.h"

#include <algorithm>
#include <string>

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
#include "services/analytics_mgr.h"

ManagerTable GameManagerTable() {
  ManagerTable table;
  table.core = {
      MakeMgr<MsgBus>(),
      MakeMgr<TableStatusMgr>(),
      MakeMgr<AnalyticsMgr>(),
  };
  table.game = {
      MakeMgr<UtilsMgr>(),
  };
  return table;
}

void ResetGameState() {
  PoolMgr::Shutdown();
  ResetConfigTables();
  LangMgr::Reset();
  LangText::Reset();
  Settings::Reset();
  AppParam::Reset();
  GameCoreMgr::IsPlaying = false;
}

Game::Game(GameSetup setup) : analytics_(std::move(setup.analytics)) {
  ResetGameState();
  AnalyticsSdk::Install(analytics_.get());
  engine_ = std::make_unique<engine::Engine>(std::move(setup.engine));
  // The orientation is locked to portrait, so the engine's screen is the portrait one.
  engine_->screenWidth = std::min(setup.screenWidth, setup.screenHeight);
  engine_->screenHeight = std::max(setup.screenWidth, setup.screenHeight);
  AppParam::PrivacyURL_ = Settings::Get().privacyUrl;
  engine_->mainObject().AddComponent<MainScript>(GameManagerTable());
  // The platform measures the screen and answers with a named message to the main object,
  // delivered in the first frame.
  engine_->PostMessage("main", "GameMain",
                       std::to_string(setup.screenWidth) + "," + std::to_string(setup.screenHeight) + "," +
                           std::to_string(setup.screenTop));
}

Game::~Game() {
  engine_.reset();
  AnalyticsSdk::Install(nullptr);
  ResetGameState();
}
