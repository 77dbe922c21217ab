#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "toolkit/ui_component.h"

// What the simulated advertising networks show, on a layer above every window (the adverts of a
// phone's SDKs cover the game the same way): banners, full-screen adverts and the consent
// question. Their look and texts live in the package "Ads"; they advertise the maker's other
// apps. A view's callbacks only report a tap: the owner acts on it in its own update, never
// while the UI dispatches the tap.

// One of the maker's other apps: its component in the package "Ads" (children "icon", "hero",
// "name", "tagline" and the colour "bg") and its package name, whose store page a tap opens.
struct MakerApp {
  std::string_view component;
  std::string_view package;
};
std::span<const MakerApp> MakerApps();

// The layer of the adverts under the UI root, made on first use; null without a UI.
toolkit::UiComponent* AdsLayer();

// Shrinks the font of every fixed-size text below `root` until its text fits its box (to 40 % of
// its size at most, never below 7), then cuts a line still too long with an ellipsis: a long
// translation stays inside.
void FitTexts(toolkit::UiObject& root);

// A banner of `width` x `height` design units: a strip (up to 100 high) or a rectangle.
class AdBannerView {
 public:
  AdBannerView(float width, float height, const MakerApp& app, std::function<void()> onTap);
  ~AdBannerView();
  AdBannerView(const AdBannerView&) = delete;
  AdBannerView& operator=(const AdBannerView&) = delete;

  void SetShown(bool shown);
  // At the top of the screen below its inset, or at the bottom; centred.
  void SetTop(bool top);
  toolkit::UiComponent* view() const { return View_.get(); }

 private:
  void Place();
  std::shared_ptr<toolkit::UiComponent> View_;
  bool top_ = false;
};

enum class AdScreenKind { Interstitial, Rewarded, AppOpen };

// A full-screen advert. The interstitial and the app-open advert show their close button once
// they can be closed; the rewarded one counts down to its reward and can be closed early.
class AdScreenView {
 public:
  struct Taps {
    std::function<void()> close, install;
  };
  AdScreenView(AdScreenKind kind, const MakerApp& app, Taps taps);
  ~AdScreenView();
  AdScreenView(const AdScreenView&) = delete;
  AdScreenView& operator=(const AdScreenView&) = delete;

  // Seconds until it can be closed, or until the reward (shown while above 0).
  void SetSecondsLeft(int seconds);
  void SetClosable(bool closable);
  void SetRewarded();
  toolkit::UiComponent* view() const { return View_.get(); }

 private:
  std::shared_ptr<toolkit::UiComponent> View_;
  AdScreenKind kind_;
  int secondsLeft_ = -1;
};

// The consent question: personalised or non-personalised adverts, with a link to the privacy page.
class ConsentDialog {
 public:
  struct Taps {
    std::function<void()> personalized, nonPersonalized, privacy;
  };
  explicit ConsentDialog(Taps taps);
  ~ConsentDialog();
  ConsentDialog(const ConsentDialog&) = delete;
  ConsentDialog& operator=(const ConsentDialog&) = delete;
  bool shown() const { return View_ != nullptr; }

 private:
  std::shared_ptr<toolkit::UiComponent> View_;
};
