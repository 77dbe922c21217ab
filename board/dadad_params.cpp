#include "board/dadad_params.h"

#include <algorithm>

#include "board/board_cells.h"
#include "board/board_effects.h"
#include "board/lv_data.h"
#include "engine/engine.h"
#include "engine/run_state.h"
#include "frame/json_wrappers.h"
#include "frame/msg_sender.h"
#include "frame/player_prefs_mgr.h"

struct DadadParams::RunValues {
  bool FALLING_ = false;
  int NUMBER_ = 0;
  int USE_STATUS_ = 0;
  bool Eazy_ = false;
  bool ForceEazy_ = false;
  bool starsLoaded_ = false;
  std::map<int, int> Stars_;     // level -> stars, read from the store on first use
  std::vector<int> Candidates_;  // scratch of RandoBall, reused so that a draw allocates nothing
};

DadadParams::RunValues& DadadParams::Run() {
  return engine::PerRun<RunValues>();
}

bool& DadadParams::FALLING_() {
  return Run().FALLING_;
}
int& DadadParams::NUMBER_() {
  return Run().NUMBER_;
}
int& DadadParams::USE_STATUS_() {
  return Run().USE_STATUS_;
}
bool DadadParams::EAZY_() {
  return Run().Eazy_;
}
bool& DadadParams::ForceEazy_() {
  return Run().ForceEazy_;
}

namespace {

constexpr const char* kStarKey = "DADAD_LEVELS_STAR";

}  // namespace

int DadadParams::CurLevel_() {
  return PlayerPrefsMgr::GetInt("_DADAD_LEVEL", 1);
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
  return PlayerPrefsMgr::GetInt("_ChuiziCount", 10);
}
void DadadParams::ChuiziCount_(int n) {
  PlayerPrefsMgr::SetInt("_ChuiziCount", n);
}
int DadadParams::BoomCount_() {
  return PlayerPrefsMgr::GetInt("_BoomCount", 10);
}
void DadadParams::BoomCount_(int n) {
  PlayerPrefsMgr::SetInt("_BoomCount", n);
}
int DadadParams::LightCount_() {
  return PlayerPrefsMgr::GetInt("_LightCount", 10);
}
void DadadParams::LightCount_(int n) {
  PlayerPrefsMgr::SetInt("_LightCount", n);
}
int DadadParams::AddStepCount_() {
  return PlayerPrefsMgr::GetInt("_AddStepCount", 10);
}
void DadadParams::AddStepCount_(int n) {
  PlayerPrefsMgr::SetInt("_AddStepCount", n);
}
int DadadParams::AddTimeCount_() {
  return PlayerPrefsMgr::GetInt("_AddTimeCount", 10);
}
void DadadParams::AddTimeCount_(int n) {
  PlayerPrefsMgr::SetInt("_AddTimeCount", n);
}
int DadadParams::UseChuizi_() {
  return PlayerPrefsMgr::GetInt("_UseChuizi", 0);
}
void DadadParams::UseChuizi_(int n) {
  PlayerPrefsMgr::SetInt("_UseChuizi", n);
}
int DadadParams::UseLight_() {
  return PlayerPrefsMgr::GetInt("_UseLight", 0);
}
void DadadParams::UseLight_(int n) {
  PlayerPrefsMgr::SetInt("_UseLight", n);
}
int DadadParams::UseBoom_() {
  return PlayerPrefsMgr::GetInt("_UseBoom", 0);
}
void DadadParams::UseBoom_(int n) {
  PlayerPrefsMgr::SetInt("_UseBoom", n);
}

int DadadParams::MaxScore_(int lv, int score) {
  const std::string key = "_MAX_SCORE" + std::to_string(lv);
  const int best = PlayerPrefsMgr::GetInt(key, 0);
  if (best >= score) return best;
  PlayerPrefsMgr::SetInt(key, score);
  return score;
}

void DadadParams::LoadStars() {
  if (Run().starsLoaded_) return;
  Run().starsLoaded_ = true;
  Run().Stars_.clear();
  const std::string text = PlayerPrefsMgr::GetString(kStarKey);
  if (text.empty()) return;
  try {
    if (auto table = JsonUtil::fromJson<Serialization<int, int>>(text)) Run().Stars_ = table->ToDictionary();
  } catch (const std::exception& e) {
    // A damaged table is kept aside in the store, not thrown away; the stars start afresh.
    const std::string aside = std::string(kStarKey) + "_DAMAGED";
    PlayerPrefsMgr::SetString(aside, text);
    PlayerPrefsMgr::SetString(kStarKey, "");
    engine::Engine::Inst().log().Error("星级记录无法读取，已另存为 " + aside + "：" + e.what());
    Run().Stars_.clear();
  }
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
}

int DadadParams::FailCount(int lv) {
  return PlayerPrefsMgr::GetInt("DADAD_FAIL" + std::to_string(lv), 0);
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

bool DadadParams::CanTouch_() {
  const LvData* lv = LoadMgr::LvData_();
  return !FALLING_() && lv && lv->Start_ && !lv->IsWin_ && !lv->UsedUp_();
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
