#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame/msg.h"
#include "frame/phb_entry.h"
#include "toolkit/ui_list.h"
#include "ui/menu_tab_bar.h"
#include "ui/wnd_base.h"

class PhbSignInWnd;

// The leaderboard page of the main menu: three tabs (today, this week, all time) of one board,
// each a list of the top players with their rank (a medal for the first three), picture, name
// and score, the player's own row first. Signed out, it says so and offers the sign-in; its
// profile button opens the sign-in and profile window. Its tab bar is the menu's.
class PhbWnd final : public WndBase {
 public:
  // One row as shown: copied from the board's entries, which the next load replaces.
  struct Row {
    std::string name, image;
    int rank = 0;
    int64_t score = 0;
    bool me = false;
  };

  PhbWnd();
  ~PhbWnd() override;
  std::string PkgName_() const override { return "Dadad"; }
  std::string WndName_() const override { return "PhbWnd"; }
  uint8_t GetAdsPos() override { return 0; }
  bool OnOpen() override;
  bool OnClose() override;
  void ChangeLge() override;
  void OnCoinBtn() override;
  void OnUpdate(int tick) override;

  // What the board's loaders call with a tab's data (time span 1 to 3): false once the window
  // has closed (the loader stops calling), true otherwise; draws the data of the tab shown.
  bool OnBoard(int timeSpan, IPhbEntry* me, const std::vector<IPhbEntry*>& entries);
  // The listener the window hands to the board with GetPhbInfo: OnBoard while the opening it was
  // made in lasts, false after it.
  PhbListener Listener();
  // The tab shown: 0 today, 1 this week, 2 all time.
  int Tab() const;
  const std::vector<Row>& Rows() const { return Rows_; }
  PhbSignInWnd& SignInWnd();

 private:
  // Asks the board for the tab shown (GetPhbInfo): its data comes at once and after every load.
  void AskBoard();
  void RenderRow(int index, toolkit::UiObject* item);
  // The note over the list (signed out, offline, no scores yet) and the profile button.
  void RefreshStatus();
  void OpenSignIn();
  // Whether the game could not reach the game services at its last sign-in.
  bool Offline() const;

  std::unique_ptr<PhbSignInWnd> SignIn_;
  toolkit::UiComponent* Rank_ = nullptr;
  toolkit::Controller* RankCtrl_ = nullptr;
  toolkit::UiList* List_ = nullptr;
  MenuTabBar Tabs_;
  std::vector<Row> Rows_;
  bool SignedIn_ = false;      // as last drawn
  bool SignInFailed_ = false;  // the last sign-in from this window found the service unreachable
  int StatusMs_ = 0;           // milliseconds towards the next look at the sign-in state
  int OpenSeq_ = 0;            // counts openings: a listener of an earlier opening stops
};
