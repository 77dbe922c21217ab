/*
 * Loads leaderboard tabs on a countdown and hands the result to a listener. Ticks pass from
 * PhbBoards through each PhbBoard to its loaders; a due loader calls Load, which takes the scores,
 * then the profiles, and ends in Notify. Entries_ owns the rows and EntryViews_ points into them,
 * so pointers handed out hold only until the next TakeScores.
 */
#include "services/phb_loader.h"

#include <algorithm>
#include <utility>

PhbLoader::PhbLoader(std::string boardId, PhbRange range, PhbTimeSpan span)
    : Range_(range), TimeSpan_(span), BoardId_(std::move(boardId)) {}

PhbLoader::~PhbLoader() = default;

void PhbLoader::Tick(int ms) {
  // Signed out, a due tab stays due: it loads on the first tick after the sign-in.
  UserSDK* sdk = UserSdkMgr::Sdk();
  if (Countdown_ <= 0 && (!sdk || !sdk->IsAuthenticated())) return;
  Countdown_ -= static_cast<float>(ms);
  if (Countdown_ > 0) return;
  // Reset before Load, so that a listener set during the load can make the tab due again without
  // being overruled here.
  Countdown_ = ReloadMs_;
  Load();
}

// An empty listener, or one that answers false to this first call, is not stored and leaves the
// present one in place.
void PhbLoader::SetListener(PhbListener listener) {
  Countdown_ = 0;
  if (!listener) return;
  if (listener(static_cast<int>(TimeSpan_), Me(), EntryViews_)) {
    Listener_ = std::move(listener);
    ++ListenerSeq_;
  }
}

void PhbLoader::Notify() {
  if (!Listener_) return;
  // The listener may set another in its place while it runs; that one stays.
  const int seq = ListenerSeq_;
  // Runs a copy, because replacing Listener_ during the call would destroy the function being run.
  PhbListener listener = Listener_;
  if (!listener(static_cast<int>(TimeSpan_), Me(), EntryViews_) && seq == ListenerSeq_) Listener_ = nullptr;
}

// Names and pictures are gathered by id before the old entries are destroyed, then put on the new
// ones. A player not seen before gets empty strings until TakeProfiles runs.
void PhbLoader::TakeScores(const UserSDK::ScoresAnswer& answer) {
  std::map<std::string, std::pair<std::string, std::string>> known;  // id -> name, picture
  auto remember = [&](const PhbEntry& e) {
    if (!e.UserId().empty() && !e.UserName().empty()) known[e.UserId()] = {e.UserName(), e.Image()};
  };
  if (Me_) remember(*Me_);
  for (const auto& e : Entries_) remember(*e);
  auto reapply = [&](PhbEntry& e) {
    auto it = known.find(e.UserId());
    e.SetProfile(it == known.end() ? std::string() : it->second.first,
                 it == known.end() ? std::string() : it->second.second);
  };

  Entries_.clear();
  EntryViews_.clear();
  if (!Me_) Me_ = std::make_unique<PhbEntry>();
  MeRanked_ = answer.hasMe;
  if (answer.hasMe) {
    Me_->SetScore(answer.me.userId, answer.me.rank, answer.me.value);
    reapply(*Me_);
  }
  for (const UserSDK::Score& s : answer.scores) {
    auto e = std::make_unique<PhbEntry>();
    e->SetScore(s.userId, s.rank, s.value);
    reapply(*e);
    EntryViews_.push_back(e.get());
    Entries_.push_back(std::move(e));
  }
}

// Goes through all entries for each profile, as the player can be both Me_ and a listed row. Me_
// is skipped while unranked, since its id is then left from an older answer.
void PhbLoader::TakeProfiles(const std::vector<UserSDK::Profile>& profiles) {
  for (const UserSDK::Profile& p : profiles) {
    if (Me_ && MeRanked_ && Me_->UserId() == p.userId) Me_->SetProfile(p.name, p.imageUrl);
    for (const auto& e : Entries_)
      if (e->UserId() == p.userId) e->SetProfile(p.name, p.imageUrl);
  }
}

// With the player "b" and the rows "a" and "b", the result is "b", "a"; empty ids are left out.
std::vector<std::string> PhbLoader::Ids() const {
  std::vector<std::string> ids;
  auto add = [&](const std::string& id) {
    if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  };
  if (IPhbEntry* me = Me()) add(me->UserId());
  for (const auto& e : Entries_) add(e->UserId());
  return ids;
}

TopScoresLoader::TopScoresLoader(std::string boardId, PhbTimeSpan span)
    : PhbLoader(std::move(boardId), PhbRange::TopScores, span) {}

void TopScoresLoader::Load() {
  UserSDK* sdk = UserSdkMgr::Sdk();
  if (!sdk || !sdk->IsAuthenticated()) return;
  const int seq = ++LoadSeq_;
  std::weak_ptr<bool> life = Life_;
  sdk->LoadScores(BoardId_, Range_, TimeSpan_, [this, life, seq](const UserSDK::ScoresAnswer& answer) {
    // The life check comes first, because LoadSeq_ must not be read once the loader is gone. An
    // invalid answer keeps the old rows and calls no listener.
    if (life.expired() || seq != LoadSeq_ || !answer.valid) return;
    TakeScores(answer);
    UserIds_ = Ids();
    UserSDK* users = UserSdkMgr::Sdk();
    if (!users || UserIds_.empty()) {
      Notify();
      return;
    }
    users->LoadUsers(UserIds_, [this, life, seq](const std::vector<UserSDK::Profile>& profiles) {
      // Checked again, since a newer Load may have replaced the entries while the profiles were on
      // their way.
      if (life.expired() || seq != LoadSeq_) return;
      TakeProfiles(profiles);
      Notify();
    });
  });
}

PhbBoard::PhbBoard(const std::string& boardId) : BoardId_(boardId) {
  const PhbTimeSpan spans[Tabs_] = {PhbTimeSpan::Daily, PhbTimeSpan::Weekly, PhbTimeSpan::AllTime};
  for (int i = 0; i < Tabs_; ++i) Loaders_[i] = std::make_unique<TopScoresLoader>(boardId, spans[i]);
}

PhbLoader* PhbBoard::Loader(int index) const {
  return index >= 0 && index < Tabs_ ? Loaders_[index].get() : nullptr;
}

void PhbBoard::Tick(int ms) {
  for (auto& l : Loaders_) l->Tick(ms);
}

void PhbBoard::MakeDue() {
  for (auto& l : Loaders_) l->MakeDue();
}

// Empty and repeated ids are skipped, so "a", "", "a" makes one board.
PhbBoards::PhbBoards(const std::vector<std::string>& boardIds) {
  for (const std::string& id : boardIds)
    if (!id.empty() && !Boards_.contains(id)) Boards_.emplace(id, std::make_unique<PhbBoard>(id));
}

PhbBoard* PhbBoards::Find(const std::string& boardId) {
  auto it = Boards_.find(boardId);
  return it == Boards_.end() ? nullptr : it->second.get();
}

void PhbBoards::Tick(int ms) {
  for (auto& [id, board] : Boards_) board->Tick(ms);
}

void PhbBoards::MakeDue() {
  for (auto& [id, board] : Boards_) board->MakeDue();
}

// With three entries and the player second among them, four rows result. The pointers are borrowed
// from the loader.
std::vector<IPhbEntry*> PhbRows(IPhbEntry* me, const std::vector<IPhbEntry*>& entries) {
  std::vector<IPhbEntry*> rows;
  rows.reserve(entries.size() + 1);
  if (me) rows.push_back(me);
  rows.insert(rows.end(), entries.begin(), entries.end());
  return rows;
}
