#include <string>

#include "board/dadad_params.h"
#include "board/lv_data.h"
#include "engine/engine.h"
#include "engine/run_state.h"
#include "frame/msg_sender.h"
#include "frame/settings.h"

namespace {
struct CurrentLevel {
  LvData* level = nullptr;
  int loads = 0;
};
}  // namespace

LvData*& LoadMgr::LvData_() {
  return engine::PerRun<CurrentLevel>().level;
}

int& LoadMgr::LoadId_() {
  return engine::PerRun<CurrentLevel>().loads;
}

namespace {

// Makes the record that `set` fills the current level, or logs why it could not be filled.
template <class Fill>
bool LoadWith(int lv, Fill set) {
  DadadParams::RestEezy(lv);
  LvData* fresh = PoolMgr::Get<LvData>();
  LevelError error;
  if (!set(*fresh, error)) {
    // Nothing is counted for a level that cannot be read: the player stays where they were.
    std::string where = "关卡数据错误：第" + std::to_string(fresh->Lv_) + "关";
    if (error.line >= 0) where += " 第" + std::to_string(error.line + 1) + "行";
    engine::Engine::Inst().log().Error(where + "：" + error.what);
    PoolMgr::Return(fresh);
    MsgSender::SendStr(MsgID::TextTip, "关卡加载失败");
    return false;
  }
  LvData*& current = LoadMgr::LvData_();
  if (current) PoolMgr::Return(current);
  current = fresh;
  ++LoadMgr::LoadId_();
  MsgSender::SendStrLong(MsgID::ReportScore, Settings::Get().leaderboardId, lv);
  if (DadadParams::MaxLevel_() < lv) DadadParams::MaxLevel_(lv);
  return true;
}

}  // namespace

bool LoadMgr::Load(int lv) {
  return LoadWith(lv, [lv](LvData& fresh, LevelError& error) { return fresh.SetValue(lv, error); });
}

bool LoadMgr::Load(int lv, const LevelText& text) {
  return LoadWith(lv, [lv, &text](LvData& fresh, LevelError& error) { return fresh.Set(lv, text, error); });
}
