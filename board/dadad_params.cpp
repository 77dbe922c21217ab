#include "board/dadad_params.h"

#include <algorithm>

#include "board/board_cells.h"
#include "board/board_effects.h"
#include "board/lv_data.h"
#include "board/move_state.h"
#include "engine/engine.h"
#include "engine/run_state.h"
#include "frame/json_wrappers.h"
#include "frame/msg_sender.h"
#include "frame/player_prefs_mgr.h"

struct DadadParams::RunValues {
  bool Eazy_ = false;
  bool ForceEazy_ = false;
  bool starsLoaded_ = false;
  std::map<int, int> Stars_;     // level -> stars, read from the store on first use
  std::vector<int> Candidates_;  // scratch of RandoBall, reused so that a draw allocates nothing
};

DadadParams::RunValues& DadadParams::Run() {
  return engine::PerRun<RunValues>();
}

bool DadadParams::EAZY_() {
  return Run().Eazy_;
}
bool& DadadParams::ForceEazy_() {
  return Run().ForceEazy_;
}

namespace {

constexpr const char* kStarKey = "DADAD_LEVELS_STAR";
constexpr int kDamagedCopies = 100;  // the damaged texts kept aside, at most

// Keeps a damaged stored text aside under "<key>_DAMAGED", or "<key>_DAMAGED2", 3, ... when an
// earlier damage holds that one: a copy once kept is never overwritten. Answers the key that
// holds it, or an empty text when every place is taken.
std::string KeepAside(const std::string& key, const std::string& text) {
  for (int k = 1; k <= kDamagedCopies; ++k) {
    std::string aside = key + "_DAMAGED" + (k > 1 ? std::to_string(k) : "");
    const std::string& kept = PlayerPrefsMgr::GetString(aside);
    if (kept == text) return aside;  // the same damage, met again before its repair was stored
    if (!kept.empty()) continue;
    PlayerPrefsMgr::SetString(aside, text);
    return aside;
  }
  return {};
}

}  // namespace

int DadadParams::CurLevel_() {
  // The level goes up by one at each win: read below the largest count, like the counters.
  return std::min(PlayerPrefsMgr::GetInt("_DADAD_LEVEL", 1), PlayerPrefsMgr::CountMax_);
}
void DadadParams::CurLevel_(int lv) {
  PlayerPrefsMgr::SetInt("_DADAD_LEVEL", lv);
}
int DadadParams::MaxLevel_() {
  return PlayerPrefsMgr::GetInt("_DADAD_MAX_LEVEL", 1);
}
void DadadParams::MaxLevel_(int lv) {
  PlayerPrefsMgr::SetInt("_DADAD_MAX_LEVEL", lv);
}
int DadadParams::ChuiziCount_() {
  return PlayerPrefsMgr::GetCount("_ChuiziCount", 10);
}
void DadadParams::ChuiziCount_(int n) {
  PlayerPrefsMgr::SetIntNow("_ChuiziCount", n);
}
int DadadParams::BoomCount_() {
  return PlayerPrefsMgr::GetCount("_BoomCount", 10);
}
void DadadParams::BoomCount_(int n) {
  PlayerPrefsMgr::SetIntNow("_BoomCount", n);
}
int DadadParams::LightCount_() {
  return PlayerPrefsMgr::GetCount("_LightCount", 10);
}
void DadadParams::LightCount_(int n) {
  PlayerPrefsMgr::SetIntNow("_LightCount", n);
}
int DadadParams::AddStepCount_() {
  return PlayerPrefsMgr::GetCount("_AddStepCount", 10);
}
void DadadParams::AddStepCount_(int n) {
  PlayerPrefsMgr::SetIntNow("_AddStepCount", n);
}
int DadadParams::AddTimeCount_() {
  return PlayerPrefsMgr::GetCount("_AddTimeCount", 10);
}
void DadadParams::AddTimeCount_(int n) {
  PlayerPrefsMgr::SetIntNow("_AddTimeCount", n);
}
int DadadParams::UseChuizi_() {
  return PlayerPrefsMgr::GetCount("_UseChuizi", 0);
}
void DadadParams::UseChuizi_(int n) {
  PlayerPrefsMgr::SetInt("_UseChuizi", n);
}
int DadadParams::UseLight_() {
  return PlayerPrefsMgr::GetCount("_UseLight", 0);
}
void DadadParams::UseLight_(int n) {
  PlayerPrefsMgr::SetInt("_UseLight", n);
}
int DadadParams::UseBoom_() {
  return PlayerPrefsMgr::GetCount("_UseBoom", 0);
}
void DadadParams::UseBoom_(int n) {
  PlayerPrefsMgr::SetInt("_UseBoom", n);
}

int DadadParams::BestScore(int lv) {
  return PlayerPrefsMgr::GetInt("_MAX_SCORE" + std::to_string(lv), 0);
}

int DadadParams::MaxScore_(int lv, int score) {
  const int best = BestScore(lv);
  if (best >= score) return best;
  PlayerPrefsMgr::SetInt("_MAX_SCORE" + std::to_string(lv), score);
  return score;
}

void DadadParams::RecordScore(int lv, int score, int stars) {
  MaxScore_(lv, score);
  SetStar(lv, stars);
}

void DadadParams::RecordWin(int lv, int score, int stars) {
  RecordScore(lv, score, stars);
  // The map's current level, which may differ from `lv`: above 5000 a drawn level stands in.
  const int next = CurLevel_() + 1;
  CurLevel_(next);
  if (MaxLevel_() < next) MaxLevel_(next);
  PlayerPrefsMgr::Flush();
}

void DadadParams::LoadStars() {
  if (Run().starsLoaded_) return;
  Run().starsLoaded_ = true;
  Run().Stars_.clear();
  const std::string text = PlayerPrefsMgr::GetString(kStarKey);
  if (text.empty()) return;
  try {
    if (auto table = JsonUtil::fromJson<Serialization<int, int>>(text)) Run().Stars_ = table->ToDictionary();
    return;
  } catch (const std::exception&) {
  }
  // A damaged table keeps every entry that still reads (a level given twice keeps its best), is
  // stored again whole, and the damaged text is kept aside in the store, never thrown away.
  const JsonUtil::SalvagedMap<int, int> salvaged = JsonUtil::SalvageMap<int, int>(text);
  std::map<int, int>& stars = Run().Stars_;
  for (const auto& [level, star] : salvaged.pairs)
    if (auto [it, added] = stars.try_emplace(level, star); !added) it->second = std::max(it->second, star);
  const std::string aside = KeepAside(kStarKey, text);
  PlayerPrefsMgr::SetString(kStarKey, stars.empty() ? "" : JsonUtil::toJson(Serialization<int, int>(stars)));
  PlayerPrefsMgr::Flush();
  engine::Engine::Inst().log().Error("星级记录有损坏（" + salvaged.damage + "），保留" +
                                     std::to_string(stars.size()) + "条，原文" +
                                     (aside.empty() ? "因备份已满未能另存" : "已另存为 " + aside));
}

int DadadParams::GetStar(int level) {
  LoadStars();
  auto it = Run().Stars_.find(level);
  return it == Run().Stars_.end() ? 0 : it->second;
}

void DadadParams::SetStar(int level, int star) {
  LoadStars();
  auto it = Run().Stars_.find(level);
  if (it != Run().Stars_.end() && it->second >= star) return;
  Run().Stars_[level] = star;
  PlayerPrefsMgr::SetString(kStarKey, JsonUtil::toJson(Serialization<int, int>(Run().Stars_)));
  // A star won is progress a kill must not take back (the level-end bonus may raise the stars after
  // the win was recorded): it is written at once, with the best score beside it.
  PlayerPrefsMgr::Flush();
}

int DadadParams::FailCount(int lv) {
  return PlayerPrefsMgr::GetCount("DADAD_FAIL" + std::to_string(lv), 0);
}

void DadadParams::SetFail(int lv, bool failed) {
  PlayerPrefsMgr::SetInt("DADAD_FAIL" + std::to_string(lv), failed ? FailCount(lv) + 1 : 0);
}

void DadadParams::RestEezy(int lv) {
  if (Run().ForceEazy_) {
    Run().Eazy_ = true;
    return;
  }
  const bool struggling = FailCount(lv) >= 3;
  // The draw is made only for a struggling player, so other loads leave the random sequence alone.
  Run().Eazy_ = struggling && engine::Engine::Inst().random().Range(0, 100) < 20;
}

bool DadadParams::CanTouch_(const MoveState& move) {
  const LvData* lv = LoadMgr::LvData_();
  return !move.FALLING_ && lv && lv->Start_ && !lv->IsWin_ && !lv->UsedUp_();
}

int DadadParams::RandomColor(int maxColor, const std::map<int, int>& items) {
  std::vector<int> free;
  for (int c = 1; c <= std::min(maxColor, 6); ++c)
    if (!items.count(c)) free.push_back(c);
  if (free.empty()) return -1;
  return free[static_cast<size_t>(engine::Engine::Inst().random().Range(0, static_cast<int>(free.size())))];
}

void DadadParams::BallSys(int color, engine::Vec2 pos) {
  ::BallSys::Play(color, pos);
}

int DadadParams::RandoBall(const BoardCells& marks, int) {
  const LvData* lv = LoadMgr::LvData_();
  if (!lv) return -1;
  std::vector<int>& cells = Run().Candidates_;
  cells.clear();
  for (auto [i, stored] : lv->Colors_) {
    int plain = 0;
    const BOX_TYPE t = lv->GetData(i, plain);
    if (plain > 6 || (t != BOX_TYPE::NORMAL && t != BOX_TYPE::CLOUD && t != BOX_TYPE::CLOUD2)) continue;
    if (marks.Blast(i) != 0 || marks.Aimed(i)) continue;
    cells.push_back(i);
  }
  if (cells.empty()) return -1;
  return cells[static_cast<size_t>(engine::Engine::Inst().random().Range(0, static_cast<int>(cells.size())))];
}

void DadadParams::Poison() {
  BoardCells cells;
  Poison(cells);
}

void DadadParams::Poison(BoardCells& cells) {
  LvData* lv = LoadMgr::LvData_();
  if (!lv) return;
  std::vector<int> candidates;
  for (const auto& [i, type] : lv->Boxs_) {
    const auto t = static_cast<BOX_TYPE>(type);
    if (t != BOX_TYPE::POISON && t != BOX_TYPE::CLOUD_POISON && t != BOX_TYPE::CLOUD2_POISON) continue;
    // Left column first, then above and below, then the right column.
    static constexpr int kAround[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1},
                                          {0, 1},   {1, -1}, {1, 0},  {1, 1}};
    for (const auto& step : kAround) {
      const int n = lv->Neighbour(i, step[0], step[1]);
      if (n < 0) continue;
      int color = 0;
      const BOX_TYPE nt = lv->GetData_(n, color);
      if (LvData::Block(nt) || color < 1 || color > 6) continue;
      if (std::find(candidates.begin(), candidates.end(), n) == candidates.end()) candidates.push_back(n);
    }
  }
  if (candidates.empty()) return;
  const int chosen = candidates[static_cast<size_t>(
      engine::Engine::Inst().random().Range(0, static_cast<int>(candidates.size())))];
  cells.RemoveDot(chosen);
  int color = 0;
  switch (lv->GetData_(chosen, color)) {
    case BOX_TYPE::NORMAL:
      cells.SetType(chosen, BOX_TYPE::POISON);
      break;
    case BOX_TYPE::CLOUD:
      cells.SetType(chosen, BOX_TYPE::CLOUD_POISON);
      break;
    case BOX_TYPE::CLOUD2:
      cells.SetType(chosen, BOX_TYPE::CLOUD2_POISON);
      break;
    default:
      break;
  }
  MsgSender::SendInt(MsgID::DadadPOI, chosen);
}
