#pragma once

// The advert flags that features below the advert layer set: the window manager marks every UI
// click (the advert component's isTouch), the menu's cross-promotion rule sets the remove-ads flag
// (_RemoveAds). They belong to the bound run.
struct AdsFlags {
  bool isTouch = false;    // a UI click since the app last lost focus
  bool RemoveAds = false;  // no banners, interstitials or app-open adverts; rewarded adverts play

  static AdsFlags& Get();
};
