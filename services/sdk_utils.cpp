#include "services/sdk_utils.h"

#include "engine/engine.h"
#include "frame/player_prefs_mgr.h"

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
