/*
 * Builds one run of the game from the parts a host supplies, and takes it down again. Construction
 * binds the run, installs the outside services, creates the engine, fills in the toolkit's hooks
 * and then adds the components of the main object, one of which receives the manager table. The
 * services are handed on as raw pointers or references while Game keeps owning them, so the order
 * of its members is what lets them outlive the engine.
 */
#include "app/game.h"

#include <string>

#include "economy/coin_mgr.h"
#include "economy/dadad_box_mgr.h"
#include "economy/heart_mgr.h"
#include "economy/menu_mgr.h"
#include "frame/app_param.h"
#include "frame/lang_mgr.h"
#include "frame/lang_text.h"
#include "frame/main_script.h"
#include "frame/msg_bus.h"
#include "frame/settings.h"
#include "frame/table_status_mgr.h"
#include "frame/user_sdk.h"
#include "frame/utils_mgr.h"
#include "level/dadad_event_mgr.h"
#include "meta/pause_mgr.h"
#include "meta/task_mgr.h"
#include "meta/theme_mgr.h"
#include "services/ads_mgr.h"
#include "services/analytics_mgr.h"
#include "services/analytics_uploader.h"
#include "services/download_json.h"
#include "services/good_mgr.h"
#include "services/log_collect.h"
#include "services/log_mgr.h"
#include "services/more_game_mgr.h"
#include "services/phb_mgr.h"
#include "services/sdk_utils.h"
#include "services/share_mgr.h"
#include "toolkit/ui_services.h"
#include "ui/auto_open_mgr.h"
#include "ui/beizer_mgr.h"
#include "ui/setting_mgr.h"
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
      // The tasks listen before cross-promotion starts: its start reports the installs it finds.
      MakeMgr<UserSdkMgr>(),  MakeMgr<TaskMgr>(),     MakeMgr<MoreGameMgr>(), MakeMgr<LogMgr>(),
      MakeMgr<UtilsMgr>(),    MakeMgr<AdsMgr>(),      MakeMgr<PauseMgr>(),    MakeMgr<GradientMgr>(),
      MakeMgr<CoinMgr>(),     MakeMgr<SoundMgr>(),    MakeMgr<VibratorMgr>(), MakeMgr<SettingMgr>(),
      MakeMgr<GoodMgr>(),     MakeMgr<ShareMgr>(),    MakeMgr<PhbMgr>(),      MakeMgr<ChengjiuTipMgr>(),
      MakeMgr<ThemeMgr>(),    MakeMgr<MainWndMgr>(),  MakeMgr<StopMgr>(),     MakeMgr<BeizerMgr>(),
      MakeMgr<TextTipMgr>(),  MakeMgr<AutoOpenMgr>(), MakeMgr<MenuMgr>(),     MakeMgr<DadadEventMgr>(),
      MakeMgr<DadadBoxMgr>(), MakeMgr<HeartMgr>(),
  };
  return table;
}

void RequireGameAssets(const engine::Assets& assets) {
  assets.Require({"settings", "cfg/dadad_levels/1", "UI/Dadad/package"});
}

Game::Game(GameSetup setup)
    : web_(std::move(setup.web)),
      analytics_(std::move(setup.analytics)),
      plugin_(std::move(setup.plugin)),
      text_(std::move(setup.text)),
      images_(std::move(setup.images)) {
  MakeCurrent();
  // Both installs take plain pointers, null when the host gave no such service; ownership stays
  // with the members.
  AnalyticsSdk::Install(analytics_.get());
  engine::WebClient::Install(web_.get());
  // The server has to be set before the first Settings::Get in this constructor, which reads the
  // privacy address further down.
  Settings::SetServer(std::move(setup.server));
  engine_ = std::make_unique<engine::Engine>(std::move(setup.engine));
  // The size is in place before any component joins the main object.
  engine_->screenWidth = setup.screenWidth;
  engine_->screenHeight = setup.screenHeight;
  toolkit::UiServices& ui = toolkit::UiServices::Get();
  ui.text = text_.get();
  ui.images = images_.get();
  // The engine is looked up at each call instead of being captured, so the line goes to the log of
  // whichever engine is current at that moment.
  ui.logError = [](std::string_view line) { engine::Engine::Inst().log().Error(line); };
  ui.localize = [](std::string_view key) { return LangText::Localize(key); };
  ui.language = LangMgr::CurLge();
  ui.rightToLeft = LangMgr::ReadsRightToLeft(ui.language);
  AppParam::PrivacyURL_() = Settings::Get().privacyUrl;
  engine::GameObject& main = engine_->mainObject();
  main.AddComponent<DownloadJson>();
  main.AddComponent<MainScript>(GameManagerTable());
  // Without a plugin the component is left out altogether, since it takes the plugin by reference.
  if (plugin_) main.AddComponent<SDKUtils>(*plugin_);
  main.AddComponent<LogCollect>();
  main.AddComponent<AnalyseUtils>();
}

Game::~Game() {
  // The engine is torn down with its own run bound, whatever run the caller had. With games A and
  // B in one process and B current, destroying A binds A, drops its engine and binds B again. If A
  // itself was current, null is bound instead, because `run_` dies right after this body and the
  // thread would keep a dangling pointer.
  engine::RunState* const before = engine::RunState::Current();
  MakeCurrent();
  engine_.reset();
  engine::RunState::MakeCurrent(before == &run_ ? nullptr : before);
}
