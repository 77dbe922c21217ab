#include "services/sdk_utils.h"

#include <charconv>

#include "engine/engine.h"
#include "frame/player_prefs_mgr.h"

ISDKUtils*& ISDKUtils::inst() {
  return engine::InstanceOf<ISDKUtils>();
}

ISDKUtils::~ISDKUtils() {
  if (inst() == this) inst() = nullptr;
}

void ISDKUtils::OnMessage(std::string_view method, std::string_view arg) {
  if (method == "GetFitHeight") GetFitHeight(arg);
}

void ISDKUtils::GetFitHeight(std::string_view answer) {
  int fit = 0;
  size_t bar = answer.find('|');
  if (bar != std::string_view::npos) bar = answer.find('|', bar + 1);
  if (bar != std::string_view::npos) {
    std::string_view third = answer.substr(bar + 1);
    third = third.substr(0, third.find('|'));
    auto [p, ec] = std::from_chars(third.data(), third.data() + third.size(), fit);
    if (ec != std::errc() || p != third.data() + third.size()) fit = 0;
  }
  engine::Engine::Inst().log().Info("高度适配:" + std::string(answer));
  InitScreen(fit);
}

void ISDKUtils::InitScreen(int fit) {
  if (isInitScreen) return;
  isInitScreen = true;
  engine::Engine& e = engine::Engine::Inst();
  gameObject().SendMessage("GameMain", std::to_string(e.screenWidth) + "," + std::to_string(e.screenHeight) +
                                           "," + std::to_string(fit));
}

void PluginUtils::SetAbOpen(bool opened) {
  FreeOpenNum_ = PlayerPrefsMgr::GetInt("OpenScreenNum", 0);
  if (opened) PlayerPrefsMgr::SetInt("OpenScreenNum", ++FreeOpenNum_);
  plugin_.SetAdOpen(opened && FreeOpenNum_ > FreeOpenMax_);
}

void SDKUtils::Awake() {
  ISDKUtils* bridge = gameObject().AddComponent<PluginUtils>(plugin_);
  ISDKUtils::inst() = bridge;
  bridge->Init();
  bridge->Fit();
  fallbackAt_ = engine::Engine::Inst().time() + 0.1;
}

void SDKUtils::Update() {
  ISDKUtils* bridge = ISDKUtils::inst();
  if (bridge && !bridge->isInitScreen && engine::Engine::Inst().time() >= fallbackAt_) bridge->InitScreen(0);
}
