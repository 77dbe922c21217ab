/*
 * Passes the game's platform requests on to a native plugin and adds what comes from the settings,
 * the saved preferences and the advertising SDKs. SDKUtils sets this up: its Awake adds the
 * PluginUtils bridge and publishes it, and its Update finishes the start. Whatever leaves the game
 * as an address goes through PluginUtils::Open, which turns away addresses the URL policy refuses
 * before the plugin sees them.
 */
#include "services/sdk_utils.h"

#include "engine/engine.h"
#include "engine/url_policy.h"
#include "frame/ads_flags.h"
#include "frame/lang_text.h"
#include "frame/msg_bus.h"
#include "frame/msg_sender.h"
#include "frame/player_prefs_mgr.h"
#include "frame/settings.h"
#include "services/ad_sdk.h"

std::string WithPlaceholder(std::string pattern, std::string_view value) {
  // A pattern without the placeholder comes back unchanged, so a setting may also be a fixed
  // address.
  const size_t at = pattern.find("{0}");
  if (at != std::string::npos) pattern.replace(at, 3, value);
  return pattern;
}

void PluginUtils::GetPackageName() {
  PackageName_.clear();
  // The plugin's answer: the package name of the build's settings, as a message like any other.
  engine::Engine::Inst().PostMessage("main", "LoadPkgName", Settings::Get().packageName);
}

std::string PluginUtils::GetPkgName() {
  return Settings::Get().packageName;
}

std::string PluginUtils::GetDeviceID() {
  std::string id = PlayerPrefsMgr::GetString(DeviceIdKey_);
  // An empty stored value counts as no id yet. The new id is saved bare and the suffix is added
  // only on return, so a stored "abc" is given out as "abc||" each time.
  if (id.empty()) {
    id = plugin_.NewDeviceId();
    PlayerPrefsMgr::SetString(DeviceIdKey_, id, true);
  }
  return id + "||";
}

std::string PluginUtils::RequestSign() {
  const Settings& s = Settings::Get();
  return "pelmora|" + s.analyticsAppKey + "|" + s.analyticsChannel;
}

bool PluginUtils::Open(std::string_view url) {
  if (auto refusal = engine::UrlRefusal(url)) {
    engine::Engine::Inst().log().Warning("拒绝打开网址（" + *refusal + "）：" + std::string(url));
    return false;
  }
  if (plugin_.OpenUrl(std::string(url))) return true;
  engine::Engine::Inst().log().Warning("无法打开网址：" + std::string(url));
  return false;
}

void PluginUtils::OpenURL(std::string_view url) {
  Open(url);
}

void PluginUtils::JumpAppStore() {
  const Settings& s = Settings::Get();
  if (!s.appStoreUrl.empty() && !s.packageName.empty())
    Open(WithPlaceholder(s.appStoreUrl, PercentEncode(s.packageName)));
}

void PluginUtils::JumpYoutubeURL(std::string_view id) {
  const std::string& page = Settings::Get().videoChannelUrl;
  if (!page.empty() && !id.empty()) Open(WithPlaceholder(page, PercentEncode(id)));
}

void PluginUtils::SendEmail(std::string_view address, std::string_view title, std::string_view content,
                            std::string_view error) {
  // The address goes in as one checked mailto address: whatever the texts hold, they stay inside
  // its query.
  const std::string url = "mailto:" + PercentEncode(address, "@+") + "?subject=" + PercentEncode(title) +
                          "&body=" + PercentEncode(content);
  // An empty address counts as a failed opening without being tried.
  if (address.empty() || !Open(url)) {
    if (!error.empty() && MsgBus::Inst()) MsgSender::SendStr(MsgID::TextTip, error);
  }
}

void PluginUtils::Clipboard(std::string_view, std::string_view text) {
  plugin_.SetClipboard(text);
}

void PluginUtils::SetBadger(int num) {
  if (num == RedNum_) return;
  RedNum_ = num;
  const std::string title = LangText::Format("{0}惊喜{1}", "👉👉", "💡💡");
  const std::string text = LangText::Format("{0}你可以领取{1}个奖励{2}", "👉👉", num, "🎁🎁🎁🎁🎁🎁");
  if (VersionNum_ >= 0 && VersionNum_ >= plugin_.BadgeMinVersion()) plugin_.SetBadge(num, title, text);
}

void PluginUtils::SetAbOpen(bool opened) {
  FreeOpenNum_ = PlayerPrefsMgr::GetCount("OpenScreenNum", 0);
  if (opened) PlayerPrefsMgr::SetInt("OpenScreenNum", ++FreeOpenNum_);
  // The count is raised before this test: a stored 2 becomes 3, and 3 > 3 leaves the adverts off,
  // while the next call with `opened` gets 4 and turns them on.
  const bool enabled = opened && FreeOpenNum_ > FreeOpenMax_;
  plugin_.SetAdOpen(enabled);
  AdSdks::Ensure().appOpen().SetEnabled(enabled);
}

void PluginUtils::ShowOpenAd() {
  if (FreeOpenNum_ > FreeOpenMax_) AdSdks::Ensure().appOpen().Show();
}

void PluginUtils::ReLoadOpenAds() {
  AdSdks::Ensure().appOpen().Reload();
}

bool PluginUtils::IsOpenAdAvailable() {
  if (AdsFlags::Get().RemoveAds) return false;
  return AdSdks::Ensure().appOpen().IsAvailable();
}

void SDKUtils::Awake() {
  AdSdks::Ensure();
  ISDKUtils* bridge = gameObject().AddComponent<PluginUtils>(plugin_);
  // Published before the calls below, so that code they lead to can already reach the bridge
  // through ISDKUtils::inst().
  ISDKUtils::inst() = bridge;
  bridge->Init();
  bridge->Fit();
  bridge->GetPackageName();
  fallbackAt_ = engine::Engine::Inst().time() + 0.1;
}

void SDKUtils::Update() {
  ISDKUtils* bridge = ISDKUtils::inst();
  if (!bridge) return;
  if (!started_) {
    started_ = true;
    bridge->GetOSVersion();
  }
  // Past the deadline this is tried in each update until isInitScreen is set.
  if (!bridge->isInitScreen && engine::Engine::Inst().time() >= fallbackAt_) bridge->InitScreen(0);
}
