#pragma once

#include <functional>
#include <string>

#include "economy/reward_wnd.h"

// The online-gift window, and the base of the two chest windows: a plain claim pays `Coins_()`,
// an advert claim `Coins_()` times `X_()`, when the reward is ready.
class GiftWnd : public RewardWnd {
 public:
  std::string PkgName_() const override { return "Dadad"; }
  std::string WndName_() const override { return "_GiftWnd"; }
  bool OnOpen() override;
  bool OnClose() override;
  void OnUpdate(int tick) override;

  virtual int X_() const { return 3; }
  virtual int Coins_() const { return 50; }
  virtual bool Can_() const;
  virtual bool Update_() const { return true; }
  virtual void InitUI();
  virtual void ClaimReward();
  // Resets the source of the reward once it is paid.
  virtual void Claim();
  virtual void RefreshButtons();

  // Called once when the window closes (from an opening with a callback).
  std::function<void()> CloseCb_;

 protected:
  void Init(std::string_view title, std::string_view desc, int page);
  // A chest not yet full says what is left to do (`leftText`, while `left` is above 0); a full one
  // offers its doubled claim.
  void InitChest(std::string_view title, int left, const std::string& leftText, int page);
  void OnLookAds();

  toolkit::UiButton* ClaimBtn_ = nullptr;
  toolkit::UiButton* LookAdsBtn_ = nullptr;
  toolkit::Controller* StatusCtrl_ = nullptr;
  toolkit::UiObject* DescLab_ = nullptr;
  toolkit::Transition* Tran_ = nullptr;
  bool Double_ = false;
  bool Paying_ = false;  // a claim is on its way: a second one waits for nothing
  Vec2 ImagePos_;
  int Tick_ = 0;
};

// The level chest: full at 100 points, five a won level.
class LvReward final : public GiftWnd {
 public:
  static constexpr int Full = 100;
  static constexpr int PointsPerWin = 5;  // what the win window adds
  int X_() const override { return 2; }
  int Coins_() const override { return 100; }
  bool Can_() const override;
  bool Update_() const override { return false; }
  void InitUI() override;
  void Claim() override;
};

// The star chest: full at 100 stars won.
class StarReward final : public GiftWnd {
 public:
  static constexpr int Full = 100;
  int X_() const override { return 2; }
  int Coins_() const override { return 100; }
  bool Can_() const override;
  bool Update_() const override { return false; }
  void InitUI() override;
  void Claim() override;
};
