#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frame/msg.h"
#include "frame/phb_entry.h"
#include "frame/user_sdk.h"

// One tab of a leaderboard: the player's own entry and the listed entries of one board over one
// period, loaded through the game-services component and handed to a listener (the leaderboard
// window) after every load. Ticked by PhbMgr: due at once, then once a minute.
class PhbLoader {
 public:
  static constexpr int ReloadMs_ = 60000;

  PhbLoader(std::string boardId, PhbRange range, PhbTimeSpan span);
  virtual ~PhbLoader();
  PhbLoader(const PhbLoader&) = delete;
  PhbLoader& operator=(const PhbLoader&) = delete;

  virtual void Load() = 0;

  // Counts `ms` off the countdown; a loader whose countdown has run out loads and waits a minute.
  // While nobody is signed in a due loader waits, due, for the sign-in.
  void Tick(int ms);
  // Loads on the next tick, however short.
  void MakeDue() { Countdown_ = 0; }
  // Calls `listener` at once with what is loaded, keeps it while it answers true (it is called
  // after every later load until it answers false) and reloads on the next tick.
  void SetListener(PhbListener listener);

  // The player's own entry: null before a load found the player on this board (an answer
  // without the player's score clears it, so that yesterday's rank never stands on today's tab).
  IPhbEntry* Me() const { return MeRanked_ ? Me_.get() : nullptr; }
  // The listed entries in rank order.
  const std::vector<IPhbEntry*>& Entries() const { return EntryViews_; }
  const std::string& BoardId() const { return BoardId_; }
  PhbTimeSpan TimeSpan() const { return TimeSpan_; }
  PhbRange Range() const { return Range_; }
  float Countdown() const { return Countdown_; }

 protected:
  // Replaces what is shown with a valid answer: the player's entry and the listed ones, keeping
  // the names and pictures of players seen before until their profiles load again.
  void TakeScores(const UserSDK::ScoresAnswer& answer);
  // Puts each profile on the entries of its player.
  void TakeProfiles(const std::vector<UserSDK::Profile>& profiles);
  // The ids of the player and of the listed entries, each once, the player first.
  std::vector<std::string> Ids() const;
  // Calls the listener with what is loaded; a listener that answers false is dropped.
  void Notify();

  std::unique_ptr<PhbEntry> Me_;
  bool MeRanked_ = false;
  std::vector<std::unique_ptr<PhbEntry>> Entries_;
  std::vector<IPhbEntry*> EntryViews_;
  PhbRange Range_;
  PhbTimeSpan TimeSpan_;
  PhbListener Listener_;
  int ListenerSeq_ = 0;  // counts the listeners stored
  std::string BoardId_;
  float Countdown_ = 0;
  // Answers that arrive after the loader is gone do nothing.
  std::shared_ptr<bool> Life_ = std::make_shared<bool>(true);
};

// A loader of the top scores: each load asks for the top rows, then for the profiles of the
// players in them. A load started while another is on its way supersedes it: the older answers
// are dropped when they come.
class TopScoresLoader final : public PhbLoader {
 public:
  TopScoresLoader(std::string boardId, PhbTimeSpan span);
  void Load() override;
  // The ids of the last load's players (the player first), whose profiles were asked for.
  const std::vector<std::string>& UserIds() const { return UserIds_; }

 private:
  std::vector<std::string> UserIds_;
  int LoadSeq_ = 0;
};

// One leaderboard: its three tabs, the day (index 0), the week (1) and all time (2).
class PhbBoard {
 public:
  static constexpr int Tabs_ = 3;
  explicit PhbBoard(const std::string& boardId);
  const std::string& BoardId() const { return BoardId_; }
  // The loader of tab `index`, or null for an index outside 0 to 2.
  PhbLoader* Loader(int index) const;
  void Tick(int ms);
  void MakeDue();

 private:
  std::string BoardId_;
  std::array<std::unique_ptr<PhbLoader>, Tabs_> Loaders_;
};

// The game's leaderboards by board id.
class PhbBoards {
 public:
  explicit PhbBoards(const std::vector<std::string>& boardIds);
  // The board `boardId`, or null.
  PhbBoard* Find(const std::string& boardId);
  void Tick(int ms);
  void MakeDue();
  size_t size() const { return Boards_.size(); }

 private:
  std::map<std::string, std::unique_ptr<PhbBoard>> Boards_;
};

// The rows a leaderboard shows for a load: the player's own entry first (when the player is on
// the board), then every listed entry in rank order, the player's included at their place. Every
// entry has its row, so a player among the top entries leaves none of them out.
std::vector<IPhbEntry*> PhbRows(IPhbEntry* me, const std::vector<IPhbEntry*>& entries);
