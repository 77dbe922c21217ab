#pragma once

#include <string>

#include "engine/native_plugin.h"
#include "platform/desktop_window.h"

// The browser's native side: the page's size answers the cut-out (none); vibrations go to
// navigator.vibrate where the browser has it; addresses that engine::UrlRefusal accepts open in a
// new tab, without access back to the game's page; the clipboard is the page's; the brightness
// dims the drawing and the badge number stands in the page's title (both through `display`); the
// country comes from the browser's language ("pt-BR"); free space is what the page's storage
// estimate leaves.
class WebPlugin final : public NativePlugin {
 public:
  WebPlugin(int screenWidth, int screenHeight, DesktopDisplay& display)
      : w_(screenWidth), h_(screenHeight), display_(display) {}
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

 private:
  int w_, h_;
  DesktopDisplay& display_;
};

// The browser's language ("de-DE", "zh-TW") as the game's language key; "English" when unknown.
std::string WebLanguageKey();

// Copies the store's folder to the page's lasting storage (IndexedDB), in the background.
void SyncWebStorage();
