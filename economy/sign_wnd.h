#pragma once

#include <array>
#include <memory>
#include <string>

#include "economy/reward_wnd.h"
#include "economy/sign_calendar.h"

class SignWnd;

// The monthly bar of the sign-in window: up to 30 sign-ins and four milestones (8, 15, 22, 30)
// with their coins and tools. Built anew at each opening of the window.
class SignMonthCtrl {
 public:
  static constexpr int Max = 30;
  static constexpr std::array<int, 4> Marks_{8, 15, 22, 30};
  static constexpr std::array<int, 4> Coins_{500, 0, 500, 500};
  static constexpr std::array<int, 4> Tools_{0, 1, 1, 2};

  SignMonthCtrl(SignWnd& wnd, toolkit::UiComponent* root);
  ~SignMonthCtrl();
  void Refresh();
  // A daily claim counts one more sign-in on the bar (at most 30).
  void AddDay();
  void ClaimMilestone(int i);

  static int SignMonth_();
  static bool Claimed(int i);

 private:
  void TweenTo(int value, bool sparkle);
  // When all four milestones are paid, the bar and the milestones start again from 0.
  static void MonthCheck();
  // n more of each of the five tools.
  static void AddTools(int n);
  // Five flights of n icons of the five tools, one after the other; they only show.
  static void ToolFlights(SignWnd& wnd, toolkit::Vec2 start, int n);

  SignWnd& Wnd_;
  toolkit::UiComponent* Root_;
  toolkit::UiProgressBar* Bar_ = nullptr;
  std::array<toolkit::UiComponent*, 4> Btns_{};
};

// The daily sign-in window: a ladder of seven days and the monthly bar.
class SignWnd final : public RewardWnd {
 public:
  struct Reward {
    int coins;
    const char* icon;  // the flight's item for a reward that is no coins, or ""
    int count;         // labels: "x" count (and "x" count2 on the last slot)
    int count2;
  };
  static constexpr std::array<Reward, 7> Ladder_{{{100, "", 100, 0},
                                                  {150, "", 150, 0},
                                                  {0, "ks_icon_tili", 1, 0},
                                                  {250, "", 250, 0},
                                                  {0, "_Zhadan1", 2, 0},
                                                  {300, "", 300, 0},
                                                  {500, "_Light1", 500, 2}}};
  // The day of thirty minutes of unlimited lives: its item shows the unlimited heart and the
  // minutes it gives, and it has no advert claim (an unlimited period cannot be doubled).
  static constexpr int UnlimitDay_ = 2;

  SignWnd();
  ~SignWnd() override;
  std::string PkgName_() const override { return "Dadad"; }
  std::string WndName_() const override { return "SignWnd"; }
  bool OnOpen() override;
  bool OnClose() override;
  // Redraws the calendar every second while the window stands open: the local date may change.
  void OnUpdate(int tick) override;

  // Whether today may still be claimed (the coin manager's IsSignDay).
  static bool IsSignDay();

  int DayIndex_ = 0;  // the slot shown as today's
  static int SignDay_();

 private:
  void DrawItems(bool canClaim);
  // Draws today's slot and the two claim buttons from the calendar as it stands now.
  void DrawToday();
  // Pays today's slot, `times` over (2 after a rewarded advert).
  void OnClaim(int times);
  void OnLookAds();

  std::array<toolkit::UiComponent*, 7> Items_{};
  toolkit::UiButton* ClaimBtn_ = nullptr;
  toolkit::UiButton* LookAdsBtn_ = nullptr;  // the claim doubled by a rewarded advert
  toolkit::UiComponent* CurItem_ = nullptr;
  int Tick_ = 0;
  bool Claiming_ = false;
  std::unique_ptr<SignMonthCtrl> Month_;
};
