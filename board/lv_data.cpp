/*
 * Turns a parsed level text into a live board record and then tracks that play to its win or its
 * end. Set is the common path: it resets the record, copies the header and cells, builds the
 * goals, draws the missing colours and last places bombs. During play the counting methods change
 * Connects_ or the score and run Win_, while Fail_ watches the moves or seconds. Both outcomes are
 * followed up by timers, which compare a stored play number with the current one, because a pooled
 * record can be reused before a timer fires.
 */
#include "board/lv_data.h"

#include <algorithm>
#include <charconv>

#include "board/dadad_params.h"
#include "board/level_text.h"
#include "engine/engine.h"
#include "frame/data_marker.h"
#include "frame/msg_sender.h"
#include "frame/player_prefs_mgr.h"
#include "frame/settings.h"
#include "frame/task_type.h"
#include "frame/time_mgr.h"

void LvData::Reset() {
  // What the last level still had waiting (its win, its running out) does not reach the next.
  for (const auto& timer : {WinTimer_, FailTimer_})
    if (timer) timer->Stop();
  // Every value starts afresh; the cell tables keep their arrays (refilling them costs nothing)
  // and the collected counts the nodes of their pool.
  CellMap<int> boxs = std::move(Boxs_), colors = std::move(Colors_);
  // Emptied here because the assignment below replaces the whole LvState, tables included; they
  // are moved out before it and moved back after it.
  boxs.clear();
  colors.clear();
  static_cast<LvState&>(*this) = LvState{};
  Boxs_ = std::move(boxs);
  Colors_ = std::move(colors);
  // Connects_ is declared in LvData, outside LvState, so the assignment above does not touch it.
  Connects_.clear();
}

// Both tests count: the number changes when the same level is loaded again or left, and the
// pointer tells whether this record is still the current one.
bool LvData::Playing(int playId) const {
  return LoadMgr::LoadId_() == playId && LoadMgr::LvData_() == this;
}

std::optional<LevelText> LvData::ReadText(int lv, LevelError& error) {
  auto raw = engine::Engine::Inst().assets().LoadText("cfg/dadad_levels/" + std::to_string(lv));
  if (!raw) {
    error = {-1, "the level text is missing"};
    return std::nullopt;
  }
  auto text = DecodeMarkedText(*raw, Settings::Get().dataMarker);
  if (!text) {
    error = {-1, "the level text is marked but is not valid Base64"};
    return std::nullopt;
  }
  return ParseLevelText(*text, error);
}

// With a number above 5000, Lv_ holds the drawn level, so scores, wins and error logs go under
// that number and not under the one asked for.
bool LvData::SetValue(int lv, LevelError& error) {
  if (lv > 5000) lv = engine::Engine::Inst().random().Range(1000, 5000);
  Lv_ = lv;
  auto text = ReadText(lv, error);
  if (!text) {
    Reset();
    Lv_ = lv;  // the refusal names the level that was asked for
    return false;
  }
  return Set(lv, *text, error);
}

bool LvData::Read(const std::string& text, LevelError& error) {
  auto parsed = ParseLevelText(text, error);
  if (!parsed) {
    Reset();
    return false;
  }
  // Set takes the number by value, so the level number outlives the Reset that zeroes Lv_ inside
  // it.
  return Set(Lv_, *parsed, error);
}

// The order of the steps matters: goals need the cells, drawn colours need the goals, and bombs
// need the drawn colours.
bool LvData::Set(int lv, const LevelText& text, LevelError& error) {
  Reset();
  Lv_ = lv;
  Mode_ = static_cast<DADAD_STATUS>(text.mode);
  X_ = text.x;
  Y_ = text.y;
  Min_ = text.min;
  Max_ = text.max;
  MaxColor_ = text.maxColor;
  Star3_ = text.star3;
  // Whole-number division: a Star3_ of 1000 gives 333 and 666, so two stars may come slightly
  // below two thirds.
  Star1_ = Star3_ / 3;
  Star2_ = 2 * Star1_;
  Other_ = text.other;
  for (int i = 0; i < static_cast<int>(text.cells.size()); ++i) {
    const LevelText::Cell& cell = text.cells[static_cast<size_t>(i)];
    const int type =
        cell.type == static_cast<int>(BOX_TYPE::SUPER_BOX) ? static_cast<int>(BOX_TYPE::BOX2) : cell.type;
    Boxs_[i] = type;
    const auto t = static_cast<BOX_TYPE>(type);
    if (text.pairForm) {
      // Blocking cells other than ice get no colour entry, whatever the pair says. A stored 0 is a
      // request for the draw further down.
      if (t == BOX_TYPE::ICE || (t != BOX_TYPE::NONE && !Block(t))) Colors_[i] = cell.color;
    } else if (t == BOX_TYPE::NORMAL || t == BOX_TYPE::ICE || t == BOX_TYPE::CLOUD || t == BOX_TYPE::CLOUD2) {
      Colors_[i] = 0;
    }
  }
  // The goal table exists before colours are drawn: the easy assistance draws goal colours.
  switch (Mode_) {
    case DADAD_STATUS::FALL:
    case DADAD_STATUS::COLLECT:
      // The 5 is the 0-based line of the goal kinds, used in errors and warnings.
      if (!AddCollects(text.kinds, text.counts, text.pairForm, error, 5)) {
        Reset();
        Lv_ = lv;
        return false;
      }
      break;
    case DADAD_STATUS::COLLECT_CLOUD:
      SetCloud();
      break;
    case DADAD_STATUS::COLLECT_ICE:
      SetIce();
      break;
    default:
      break;
  }
  for (auto [i, c] : Colors_)
    if (c <= 0) c = RandomColor(true, i);
  // Must follow the draw. A bomb mark on an undrawn 0 would give 10000, which is positive and
  // would never be drawn. BoomCount_ is also still 0 during the draw, so no bombs come from
  // RandomColor then.
  if (Mode_ == DADAD_STATUS::COLLECT_BOOM) SetBoom();
  ItemKeys_.clear();
  for (const auto& [k, v] : Items_) ItemKeys_.push_back(k);
  return true;
}

// On a FALL level kinds 0 and 1 become pieces 7 and 8, so listing both 0 and 7 is refused as a
// duplicate. Elsewhere kind 0 asks for a drawn colour; its count is held back until the other
// goals are in Items_, which the draw is given.
bool LvData::AddCollects(const std::vector<int>& kinds, const std::vector<int>& counts, bool pairForm,
                         LevelError& error, int line) {
  int randomCount = 0;
  for (size_t n = 0; n < kinds.size(); ++n) {
    int key = kinds[n];
    if (Mode_ == DADAD_STATUS::FALL && key == 0)
      key = 7;
    else if (Mode_ == DADAD_STATUS::FALL && key == 1)
      key = 8;
    if (key == 0) {
      randomCount = counts[n];
      continue;
    }
    if (key < 1 || key > 8) {
      // A goal no dot or piece can meet is left out; the level is played with the others.
      engine::Engine::Inst().log().Warning("关卡数据警告：第" + std::to_string(Lv_) + "关 第" +
                                           std::to_string(line + 1) + "行：goal " + std::to_string(key) +
                                           " is no colour or piece; it is ignored");
      continue;
    }
    if (Items_.count(key)) {
      error = {line, "goal " + std::to_string(key) + " is listed twice"};
      return false;
    }
    Items_[key] = counts[n];
    Laves_[key] = counts[n];
  }
  if (randomCount > 0) {
    const int color = DadadParams::RandomColor(MaxColor_, Items_);
    if (color > 0) {
      Items_[color] = randomCount;
      Laves_[color] = randomCount;
    }
  }
  if (Items_.empty()) {
    error = {line, "the level has no goal a dot or piece can meet"};
    return false;
  }
  // Pieces the text already places need not be spawned: a goal of 5 with two such cells leaves 3
  // in Laves_, while Items_ keeps 5.
  if (pairForm)
    for (const auto& [i, type] : Boxs_) {
      auto c = Colors_.find(i);
      if (Block(static_cast<BOX_TYPE>(type)) || c == Colors_.end()) continue;
      if (auto lave = Laves_.find(c->second); lave != Laves_.end()) --lave->second;
    }
  return true;
}

// One goal under key 20 covers the whole floor: three CLOUD cells and two CLOUD2 cells ask for 3 +
// 4 = 7 layers.
void LvData::SetCloud() {
  int layers = 0;
  for (const auto& [i, type] : Boxs_) layers += FloorLayers(static_cast<BOX_TYPE>(type));
  Items_[20] = layers;
}

// Each ice cell becomes its own goal, so the level is won when all of them have reached Other_
// points, not when their sum has.
void LvData::SetIce() {
  for (const auto& [i, type] : Boxs_)
    if (static_cast<BOX_TYPE>(type) == BOX_TYPE::ICE) Items_[DadadParams::ICE_KEY(i)] = Other_;
}

void LvData::SetBoom() {
  Booms_.clear();
  std::vector<int> candidates;
  for (const auto& [i, type] : Boxs_) {
    const auto t = static_cast<BOX_TYPE>(type);
    if (t != BOX_TYPE::NONE && !Block(t)) candidates.push_back(i);
  }
  const int n = std::min(Other_, static_cast<int>(candidates.size()));
  // Bombs that find no cell are left to refills: with Other_ 12 and 9 candidates, 9 are placed now
  // and 3 stay in BoomCount_.
  BoomCount_ = Other_ - std::max(0, n);
  engine::Random& random = engine::Engine::Inst().random();
  for (int placed = 0; placed < n;) {
    const int i = random.Range(0, XY_());
    const bool candidate = std::find(candidates.begin(), candidates.end(), i) != candidates.end();
    // Draws that miss a candidate or hit a used cell are repeated. The loop can end because n
    // never exceeds the number of candidates.
    if (!candidate || Booms_.count(i)) continue;
    Booms_[i] = 1;
    // A mark already there is taken off first, so 10003 stays 10003 instead of becoming 20003.
    if (auto c = Colors_.find(i); c != Colors_.end())
      c->second = (c->second > 10000 ? c->second - 10000 : c->second) + 10000;
    ++placed;
  }
}

BOX_TYPE LvData::GetData_(int i, int& color) const {
  auto c = Colors_.find(i);
  color = c == Colors_.end() ? 0 : c->second;
  auto b = Boxs_.find(i);
  return b == Boxs_.end() ? BOX_TYPE::NONE : static_cast<BOX_TYPE>(b->second);
}

BOX_TYPE LvData::GetData(int i, int& color) const {
  const BOX_TYPE type = GetData_(i, color);
  // A bomb is stored as its colour plus 10000, so 10004 is reported as colour 4.
  if (color > 10000) color -= 10000;
  return type;
}

bool LvData::ContainKeyColor(int i) const {
  auto c = Colors_.find(i);
  return c != Colors_.end() && c->second > 0;
}

void LvData::RemoveColor(int i) {
  Colors_.erase(i);
}

void LvData::AddColor(int i, int color) {
  Colors_.try_emplace(i, color);
}

// Only cells already in the table change; an index off the board is ignored and adds no entry.
void LvData::Box(int i, BOX_TYPE type) {
  if (auto b = Boxs_.find(i); b != Boxs_.end()) b->second = static_cast<int>(type);
}

bool LvData::Block(BOX_TYPE t) {
  switch (t) {
    case BOX_TYPE::ICE:
    case BOX_TYPE::BOX:
    case BOX_TYPE::BOX2:
    case BOX_TYPE::SUPER_BOX:
    case BOX_TYPE::POISON:
    case BOX_TYPE::CLOUD_BOX:
    case BOX_TYPE::CLOUD_POISON:
    case BOX_TYPE::CLOUD2_BOX:
    case BOX_TYPE::CLOUD2_BOX2:
    case BOX_TYPE::CLOUD2_POISON:
      return true;
    default:
      return false;
  }
}

int LvData::FloorLayers(BOX_TYPE t) {
  switch (t) {
    case BOX_TYPE::CLOUD:
    case BOX_TYPE::CLOUD_BOX:
    case BOX_TYPE::CLOUD_POISON:
      return 1;
    case BOX_TYPE::CLOUD2:
    case BOX_TYPE::CLOUD2_BOX:
    case BOX_TYPE::CLOUD2_BOX2:
    case BOX_TYPE::CLOUD2_POISON:
      return 2;
    default:
      return 0;
  }
}

// ICE is in this set and in Block as well, so the two are not opposites.
bool LvData::Cross(BOX_TYPE t) {
  return t == BOX_TYPE::NORMAL || t == BOX_TYPE::ICE || t == BOX_TYPE::CLOUD || t == BOX_TYPE::CLOUD2;
}

bool LvData::IsLow(int i) {
  const LvData* lv = LoadMgr::LvData_();
  return !lv || lv->LowCell(i);
}

bool LvData::LowCell(int i) const {
  if (X_ <= 0) return true;
  int color = 0;
  // Adding X_ goes down one row. On a board 6 wide and 4 high, cell 8 looks at 14 and 20 and stops
  // at 26.
  for (int k = i + X_; k < XY_(); k += X_)
    if (GetData_(k, color) != BOX_TYPE::NONE) return false;
  return true;
}

// Tried in order: a bomb still owed, a falling piece, an assisted colour, then any colour from 1
// to MaxColor_. Bombs and pieces use up BoomCount_ and Laves_, so a call changes the record even
// if its result is dropped.
int LvData::RandomColor(bool initial, int i) {
  engine::Random& random = engine::Engine::Inst().random();
  if (Mode_ == DADAD_STATUS::COLLECT_BOOM && BoomCount_ > 0) {
    --BoomCount_;
    return random.Range(1, MaxColor_ + 1) + 10000;
  }
  if (Mode_ == DADAD_STATUS::FALL) {
    auto lave7 = Laves_.find(7), lave8 = Laves_.find(8);
    const int left7 = lave7 == Laves_.end() ? 0 : lave7->second;
    const int left8 = lave8 == Laves_.end() ? 0 : lave8->second;
    // While loading, the chance is one in Y_, about one try per column; for refills it is one in
    // three. The max avoids a division by zero.
    if (random.Range(0, initial ? (X_ * Y_) / std::max(1, X_) : 3) == 0) {
      int piece = 0;
      if (left7 > 0 && left8 > 0)
        piece = random.Range(0, 2) == 0 ? 7 : 8;
      else if (left7 > 0)
        piece = 7;
      else if (left8 > 0)
        piece = 8;
      // The level decides on its own cells: while it is read, the current level is still the last.
      if (piece && !LowCell(i)) {
        // The iterator is valid here, since a piece is chosen only when its remaining count was
        // found above 0.
        --(piece == 7 ? lave7 : lave8)->second;
        return piece;
      }
    }
  }
  // Assistance applies to 80 draws in 100, if EAZY_ allows it. COLLECT then picks evenly among its
  // goal keys, whatever their amounts.
  if (random.Range(0, 100) < 80 && DadadParams::EAZY_()) {
    if (Mode_ == DADAD_STATUS::COLLECT && !Items_.empty()) {
      auto it = Items_.begin();
      std::advance(it, random.Range(0, static_cast<int>(Items_.size())));
      return it->first;
    }
    if (Mode_ != DADAD_STATUS::COLLECT) return EasyColor();
  }
  return random.Range(1, MaxColor_ + 1);
}

int LvData::EasyColor() const {
  // Two colours are thinned out: the highest two that no goal asks for, so that a level that
  // collects colours besides its pieces never loses them. At least one colour always stays.
  int kept[6], n = 0, thinned = 0;
  // With 6 colours and 5 as a goal, 6 and 4 are dropped and 1, 2, 3, 5 remain. The cap of 6
  // matches the size of kept.
  for (int c = std::min(MaxColor_, 6); c >= 1; --c) {
    const int left = std::min(MaxColor_, 6) - thinned;
    if (thinned < 2 && left > 1 && !Items_.count(c))
      ++thinned;
    else
      kept[n++] = c;
  }
  engine::Random& random = engine::Engine::Inst().random();
  if (n == 0) return random.Range(1, MaxColor_ + 1);  // a level without colours
  // In rising order: with the two highest colours thinned, the draw is the same as 1..n's.
  std::reverse(kept, kept + n);
  return kept[random.Range(0, n)];
}

// Moves and seconds both get Max_, and IsStep_ decides which one counts. Connects_ is not cleared
// here; Reset does that.
void LvData::Start() {
  Start_ = true;
  IsWin_ = false;
  BegainTouch_ = false;
  NoMoveCount_ = 0;
  CurScore_ = 0;
  CurStep_ = Max_;
  CurTime_ = Max_;
}

void LvData::StartTouch() {
  // Without this test every touch would fill the clock again.
  if (BegainTouch_) return;
  BegainTouch_ = true;
  CurTime_ = Max_;
}

void LvData::AddTime(int t) {
  // Until the first touch time cannot run down, but added seconds count.
  if (t > 0 || BegainTouch_) CurTime_ += t;
  CurTime_ = std::max(0, CurTime_);
}

void LvData::CollectItem(int key, int count) {
  Connects_[key] += count;
  Win_();
}

// Takes the running total, not an increment: 12 sets the score to 1200.
void LvData::SetScore(int s) {
  CurScore_ = s * 100;
  Win_();
}

int LvData::Stars_() const {
  if (CurScore_ >= Star3_) return 3;
  if (CurScore_ >= Star2_) return 2;
  if (CurScore_ >= Star1_) return 1;
  return 0;
}

// True only for the call that turns the level into a win. Later calls record the improved score
// and answer false, and nothing can be won while Start_ is false.
bool LvData::Win_() {
  if (IsWin_) {
    DadadParams::RecordScore(Lv_, CurScore_, Stars_());
    return false;
  }
  if (!Start_) return false;
  bool won = false;
  switch (Mode_) {
    case DADAD_STATUS::FALL:
    case DADAD_STATUS::COLLECT:
    case DADAD_STATUS::COLLECT_CLOUD:
    case DADAD_STATUS::COLLECT_ICE:
      won = std::all_of(Items_.begin(), Items_.end(), [this](const auto& item) {
        auto c = Connects_.find(item.first);
        // A goal with nothing collected has no entry in Connects_ and counts as unmet.
        return c != Connects_.end() && c->second >= item.second;
      });
      break;
    case DADAD_STATUS::COLLECT_BOOM: {
      auto c = Connects_.find(DadadParams::BOOM_KEY_);
      won = c != Connects_.end() && c->second >= Other_;
      break;
    }
    case DADAD_STATUS::SCORE:
      won = CurScore_ >= Star3_;
      break;
  }
  if (!won) return false;
  // Set before the messages go out, so a call of Win_ from one of their handlers cannot pay the
  // win twice.
  IsWin_ = true;
  DadadParams::SetFail(Lv_, false);
  // What a win fills (the piggy bank, both chests, the completed-level task) is filled at the win
  // and stored with it in one write, so a kill during the level-end bonus loses none of it. Stars
  // the bonus adds later reach the star chest when the win window opens.
  PlayerPrefsMgr::Payment storedTogether;
  StarsCredited_ = Stars_();
  MsgSender::SendInt(MsgID::DadadAddPig, 10);
  MsgSender::SendInt(MsgID::DadadAddLv, 5);
  MsgSender::SendInt(MsgID::DadadAddStar, StarsCredited_);
  MsgSender::SendTaskType(MsgID::CompleteTask, TaskType::DADAD_COMPLETE_LV, 1, true);
  DadadParams::RecordWin(Lv_, CurScore_, Stars_());
  // DadadWin follows 1.5 s later, for this play only: a restart, the next level or the way home
  // meanwhile leave nothing to announce.
  WinPlayId_ = LoadMgr::LoadId_();
  // The callback reads WinPlayId_ when it fires, so a relinked timer serves the new play without a
  // new callback.
  if (WinTimer_)
    TimeMgr::Relink(WinTimer_, 1500, 1);
  else
    WinTimer_ = TimeMgr::AddInterTimer(
        [this](int, float) {
          if (Playing(WinPlayId_)) MsgSender::SendNil(MsgID::DadadWin);
        },
        1500, 1);
  return true;
}

void LvData::FailCheck() {
  // Copied because the window's answer arrives later, when FailPlayId_ may already name another
  // play.
  const int loadId = FailPlayId_;
  if (!Playing(loadId)) return;  // another level or another play by now
  if (IsWin_) return;
  if (IsStep_() ? CurStep_ > 0 : CurTime_ > 0) {
    Start_ = true;  // moves or seconds were bought meanwhile
    return;
  }
  DadadParams::SetFail(Lv_, true);
  MsgSender::PlayClipSound("通用-失败");
  MsgSender::SendCb(MsgID::OpenDadadContinueWnd, [this, loadId](bool yes) {
    if (!Playing(loadId)) return;
    if (!yes) {
      MsgSender::SendNil(MsgID::OpenDadadFailWnd);
      return;
    }
    // Fail_ cleared this flag; without setting it again neither Win_ nor Fail_ would act on the
    // continued play.
    Start_ = true;
    if (IsStep_()) {
      CurStep_ += 5;
      MsgSender::SendInt(MsgID::DadadAdd, 5);
    } else {
      CurTime_ = std::max(0, CurTime_ + 31);
      MsgSender::SendInt(MsgID::DadadAdd, 30);
    }
  });
}

bool LvData::Fail_(bool settling) {
  const bool usedUp = UsedUp_();
  if (!IsWin_ && usedUp && !settling && Start_) {
    // Also keeps repeated calls from restarting the two seconds. A call while the board settles
    // leaves the flag alone, so the last falling dots can still win.
    Start_ = false;
    FailPlayId_ = LoadMgr::LoadId_();
    // The record keeps its timer for the next time the level runs out.
    if (FailTimer_)
      TimeMgr::Relink(FailTimer_, 2000, 1);
    else
      FailTimer_ = TimeMgr::AddInterTimer([this](int, float) { FailCheck(); }, 2000, 1);
  }
  return usedUp;
}
