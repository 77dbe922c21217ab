#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "engine/native_plugin.h"
#include "platform/desktop_window.h"

// The browser's native side: the page's size answers the cut-out (none); vibrations go to
// navigator.vibrate where the browser has it; addresses that engine::UrlRefusal accepts open in a
// new tab, without access back to the game's page; the clipboard is the page's; the brightness
// dims the drawing and the badge number stands in the page's title (both through `display`); the
// country comes from the browser's language ("pt-BR"); free space is what the page's storage
// estimate leaves. The page sees no installed apps; the game's own files (the cross-promotion
// icons) go to `dataFolder`, the store's folder, which the page keeps.
class WebPlugin final : public NativePlugin {
 public:
  WebPlugin(int screenWidth, int screenHeight, DesktopDisplay& display, std::string dataFolder)
      : w_(screenWidth), h_(screenHeight), display_(display), dataFolder_(std::move(dataFolder)) {}
  void MeasureCutout() override;
  void SetVibrator(int64_t milliseconds, int amplitude) override;
  void SetAdOpen(bool) override {}
  bool OpenUrl(const std::string& url) override;
  void SetClipboard(std::string_view text) override;
  void SetBrightness(float value) override { display_.brightness = value; }
  void SetBadge(int number, std::string_view, std::string_view) override;
  std::string CountryCode() override;
  void RequestOsVersion() override;
  int BadgeMinVersion() const override { return 0; }
  std::string NewDeviceId() override;
  int64_t FreeDiskMegabytes() override;
  bool NetworkReachable() override;
  bool AppInstalled(std::string_view) override { return false; }
  std::string DataFolder() override { return dataFolder_; }

 private:
  int w_, h_;
  DesktopDisplay& display_;
  std::string dataFolder_;
};

// The browser's language ("de-DE", "zh-TW") as the game's language key; "English" when unknown.
std::string WebLanguageKey();

// Copies the store's folder to the page's lasting storage (IndexedDB), in the background.
void SyncWebStorage();
