// The open game board: paths drawn through its cells, and the current level record.
#include "app/driver/driver_commands.h"
#include "board/dadad_base.h"
#include "board/dadad_params.h"
#include "board/lv_data.h"
#include "board/ui_box.h"
#include "frame/mgr_root.h"
#include "level/dadad_event_mgr.h"

namespace {

// The open game board, or null.
DadadCenter* OpenBoard() {
  MgrRoot* root = MgrRoot::Inst();
  DadadEventMgr* level = root ? root->Find<DadadEventMgr>() : nullptr;
  return level ? level->Board() : nullptr;
}

// A map of cells or goal keys as a JSON object. The keys come unique and in order, so they are
// appended straight to the object's list: inserting through the object looks each key up among
// those before it, which made the answer quadratic in the board's cells.
template <class Map>
Json IntMap(const Map& m) {
  Json j = Json::object();
  auto& members = static_cast<Json::object_t::Container&>(j.get_ref<Json::object_t&>());
  for (const auto& [k, v] : m) members.emplace_back(std::to_string(k), v);
  return j;
}

// The level record as the `level` answer shows it, in the answer's field order.
void AddLevelRecord(Json& j, const LvData& lv) {
  j["lv"] = lv.Lv_;
  j["mode"] = static_cast<int>(lv.Mode_);
  j["x"] = lv.X_;
  j["y"] = lv.Y_;
  j["min"] = lv.Min_;
  j["max"] = lv.Max_;
  j["max_color"] = lv.MaxColor_;
  j["star1"] = lv.Star1_;
  j["star2"] = lv.Star2_;
  j["star3"] = lv.Star3_;
  j["other"] = lv.Other_;
  j["cur_step"] = lv.CurStep_;
  j["cur_time"] = lv.CurTime_;
  j["cur_score"] = lv.CurScore_;
  j["stars"] = lv.Stars_();
  j["start"] = lv.Start_;
  j["is_win"] = lv.IsWin_;
  j["begain_touch"] = lv.BegainTouch_;
  const DadadCenter* board = OpenBoard();
  j["falling"] = board && board->moveState().FALLING_;
  j["boom_count"] = lv.BoomCount_;
  j["eazy"] = DadadParams::EAZY_();
  Json boxs = Json::array();
  boxs.get_ref<Json::array_t&>().reserve(static_cast<size_t>(lv.XY_()));
  for (int i = 0; i < lv.XY_(); ++i) {
    int color = 0;
    boxs.push_back(static_cast<int>(lv.GetData_(i, color)));
  }
  j["boxs"] = std::move(boxs);
  j["colors"] = IntMap(lv.Colors_);
  j["items"] = IntMap(lv.Items_);
  j["connects"] = IntMap(lv.Connects_);
  j["laves"] = IntMap(lv.Laves_);
}

Json Level(DriverContext&) {
  Json j;
  j["ok"] = true;
  if (const LvData* lv = LoadMgr::LvData_())
    AddLevelRecord(j, *lv);
  else
    j["level"] = nullptr;  // no level was loaded yet
  return j;
}

Parsed<std::vector<Token>> ParseDrag(Words w) {
  if (w.empty()) return Refusal{"drag I J K ..."};
  return std::vector<Token>(w.begin(), w.end());  // the cells are checked against the open board
}

Json Drag(DriverContext& game, const std::vector<Token>& cells) {
  DadadCenter* board = OpenBoard();
  const LvData* lv = LoadMgr::LvData_();
  if (!board || !lv || !board->On()) return Refused("no board is open");
  std::vector<toolkit::Vec2> points;
  for (const Token& word : cells) {
    auto i = ParseInt(word.text);
    if (!i || *i < 0 || *i >= lv->XY_()) return Refused("drag: " + word.text + " is no cell of the board");
    const int cell = static_cast<int>(*i);
    points.push_back(board->BoxRoot_->LocalToGlobal(CellPos(cell % lv->X_, cell / lv->X_)));
  }
  game.Touch(engine::TouchPhase::Began, points[0]);
  for (size_t k = 1; k < points.size(); ++k) {
    game.Frames(1, 16);
    game.Touch(engine::TouchPhase::Moved, points[k]);
  }
  game.Touch(engine::TouchPhase::Ended, points.back());
  game.Frames(1, 16);
  return Ok();
}

// The tools the tool bar arms, by name.
constexpr std::pair<const char*, USE_> kTools[] = {
    {"none", USE_::NONE}, {"hammer", USE_::CHUIZI}, {"bomb", USE_::BOOM}, {"lightning", USE_::LIGHT}};

Parsed<USE_> ParseTool(Words w) {
  if (w.size() == 1)
    for (const auto& [name, tool] : kTools)
      if (w[0].text == name && !w[0].quoted) return tool;
  return Refusal{"tool hammer|bomb|lightning|none"};
}

// Arms a tool as the tool bar does (the next touch on the board uses it where the finger is
// lifted), or puts it down.
Json Tool(DriverContext&, USE_ tool) {
  DadadCenter* board = OpenBoard();
  if (!board || !board->On()) return Refused("no board is open");
  board->moveState().USE_STATUS_ = static_cast<int>(tool);
  Json j = Ok();
  j["armed"] = static_cast<int>(tool);
  return j;
}

}  // namespace

void AddBoardCommands(DriverCommandTable& table) {
  table.Add(Command("drag", ParseDrag, Drag));
  table.Add(PlainCommand("level", Level));
  table.Add(Command("tool", ParseTool, Tool));
}
