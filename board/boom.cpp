/*
 * Clears cells of the board. TouchBoom, ToolsBoom and OnlyBoom all lead to RECYCLE_LIST, which
 * marks the cells, then takes them one by one through BoomBox (the cell's own obstacle), CrossBoom
 * (the obstacles beside it) and Remove (its dot). A callback waits in Cbv_ until the clearing is
 * done, then is moved out and run. Remove only counts and notes the time; OnUpdate publishes the
 * score later and plays the sounds that BoomBox flagged. Good picks the sound and banner for a big
 * move.
 */
#include "board/boom.h"

#include <algorithm>

#include "board/board_cells.h"
#include "board/board_hud.h"
#include "board/board_view.h"
#include "board/boom_xy.h"
#include "board/dadad_params.h"
#include "board/ice_cube_collect.h"
#include "board/lv_data.h"
#include "board/move_state.h"
#include "frame/msg_sender.h"
#include "toolkit/ui_component.h"

Boom::~Boom() {
  // TouchBoom queues its delayed callback under this object: cancelled here, it cannot run once
  // the engine is gone.
  Board_.view.Cancel(this);
}

void Boom::TouchBoom(const std::vector<int>& crr, std::function<void()> cb) {
  if (!Board_.on) return;
  Cbv_ = cb;
  // Melt points come first: BoomBox and RECYCLE compare them with Other_ when the cells are
  // cleared below.
  IceCubeCollect::REMOVE_ICE(crr, 0);
  const bool blasted = BoomXYMgr_.TouchBoom(crr);
  Around(crr, cb);
  // Moved out and emptied before it runs, so that a clear started by the callback can store its
  // own.
  auto run = std::move(Cbv_);
  Cbv_ = nullptr;
  if (run) {
    // After a blast the settling waits 0.3 s for its lines.
    if (blasted)
      Board_.view.Later(this, 0.3f, std::move(run));
    else
      run();
  }
  Board_.view.Sound("连线消除");
}

void Boom::ToolsBoom(const std::vector<int>& crr, std::function<void()> cb) {
  if (!Board_.on) return;
  TOOL_.clear();
  const BoardCells& cells = Board_.cells;
  for (int i : crr) {
    const int mark = i >= 0 && cells.HasDot(i) ? cells.Blast(i) : 0;
    // A cell listed twice still fires its blast once.
    const bool met = std::any_of(TOOL_.begin(), TOOL_.end(), [i](const auto& t) { return t.first == i; });
    if (mark && !met) TOOL_.emplace_back(i, mark);
  }
  Around(crr, std::move(cb));
  // The marks were taken before their dots went: they fire although the area cleared them.
  BoomXYMgr_.OtherBoom(TOOL_);
  TOOL_.clear();
  auto run = std::move(Cbv_);
  Cbv_ = nullptr;
  if (run) run();
}

// Stores the callback without running it: TouchBoom and ToolsBoom take it from Cbv_ after the
// clearing. FALLING_ goes up before the first dot goes, and DadadParams::CanTouch_ refuses input
// while it is set.
void Boom::Around(const std::vector<int>& crr, std::function<void()> cb) {
  Cbv_ = std::move(cb);
  Board_.move.FALLING_ = true;
  RECYCLE_LIST(crr);
}

void Boom::OnlyBoom(const std::vector<int>& crr) {
  if (!Board_.on) return;
  IceCubeCollect::REMOVE_ICE(crr, 0);
  RECYCLE_LIST(crr);
}

void Boom::RECYCLE_LIST(const std::vector<int>& crr) {
  // A copy: clearing may fire blasts that build lists of their own.
  std::vector<int> list = std::move(List_);
  // The buffer is borrowed from List_ and handed back at the end, so its capacity serves the next
  // clear.
  list.assign(crr.begin(), crr.end());
  MARK_CRR(list);
  for (int i : list) RECYCLE(i, false);
  List_ = std::move(list);
}

void Boom::MARK_CRR(std::vector<int>& crr) {
  MARKS.clear();
  const LvData* lv = LoadMgr::LvData_();
  // A cell off the board (the bomb's square at an edge) clears nothing and hits nothing.
  std::erase_if(crr, [lv](int i) { return i < 0 || i >= lv->XY_(); });
  for (int i : crr) MARKS[i] = i;
  std::erase_if(crr, [lv](int i) {
    int color = 0;
    lv->GetData_(i, color);
    return color == 7 || color == 8;  // falling pieces stay marked but are not cleared here
  });
}

void Boom::RECYCLE(int i, bool) {
  if (!Board_.on) return;
  LvData* lv = LoadMgr::LvData_();
  // Obstacles are hit before the dot test, so a box without a dot still breaks. The type read
  // further down is the one left by this hit.
  BoomBox(i);
  CrossBoom(i);
  if (!Board_.cells.HasDot(i)) return;
  int color = 0;
  const BOX_TYPE type = lv->GetData_(i, color);
  switch (lv->Mode_) {
    case DADAD_STATUS::SCORE:
    case DADAD_STATUS::FALL:
    case DADAD_STATUS::COLLECT:
    case DADAD_STATUS::COLLECT_CLOUD:
      break;
    case DADAD_STATUS::COLLECT_BOOM:
      if (color > 10000) lv->CollectItem(DadadParams::BOOM_KEY_, 1);
      break;
    case DADAD_STATUS::COLLECT_ICE:
      // BoomBox has already turned fully melted ice to NORMAL, so ice met here is short of points:
      // with Other_ 3 and 1 point, HitIce gets 2 and the dot stays.
      if (type == BOX_TYPE::ICE) {
        auto melt = lv->Connects_.find(DadadParams::ICE_KEY(i));
        const int points = melt == lv->Connects_.end() ? 0 : melt->second;
        Board_.cells.HitIce(i, lv->Other_ - points);
        if (points < lv->Other_) return;  // the ice holds its dot
      }
      break;
  }
  Remove(i);
}

void Boom::Remove(int i) {
  LvData* lv = LoadMgr::LvData_();
  int stored = 0, plain = 0;
  lv->GetData_(i, stored);
  lv->GetData(i, plain);
  // Collecting goes by the stored value, the burst by the plain one; both are read while the dot
  // is still there.
  lv->CollectItem(stored, 1);
  Board_.view.BurstShown(i, plain);
  Board_.cells.RemoveDot(i);
  ++Score_;
  Update_ = true;
  // Each removal restarts the 0.2 s wait of OnUpdate, so removals in quick succession are
  // published together.
  UpdateTime_ = Board_.view.Now();
  ++Board_.move.NUMBER_;
}

// Takes at most one layer off per call: CLOUD2_BOX2 becomes CLOUD2_BOX, CLOUD2, CLOUD and NORMAL
// in four hits. Item 20 is collected only when a cloud layer itself goes, so that cell yields two.
void Boom::BoomBox(int i) {
  LvData* lv = LoadMgr::LvData_();
  int color = 0;
  const BOX_TYPE before = lv->GetData_(i, color);
  BOX_TYPE after = before;
  switch (before) {
    case BOX_TYPE::ICE: {
      auto melt = lv->Connects_.find(DadadParams::ICE_KEY(i));
      // Ice does not wear down by hits: without enough points the type stays and the call ends
      // with no debris.
      if (melt != lv->Connects_.end() && melt->second >= lv->Other_) after = BOX_TYPE::NORMAL;
      break;
    }
    case BOX_TYPE::BOX:
      after = BOX_TYPE::NORMAL, SOUND_BOX_ = true;
      break;
    case BOX_TYPE::BOX2:
      after = BOX_TYPE::BOX, SOUND_BOX_ = true;
      break;
    case BOX_TYPE::SUPER_BOX:
      after = BOX_TYPE::BOX;
      break;
    case BOX_TYPE::POISON:
      after = BOX_TYPE::NORMAL, SOUND_POISON_ = true;
      break;
    case BOX_TYPE::CLOUD:
      after = BOX_TYPE::NORMAL;
      lv->CollectItem(20, 1);
      SOUND_CLOUD_ = true;
      break;
    case BOX_TYPE::CLOUD_BOX:
      after = BOX_TYPE::CLOUD, SOUND_BOX_ = true;
      break;
    case BOX_TYPE::CLOUD_POISON:
      after = BOX_TYPE::CLOUD, SOUND_POISON_ = true;
      break;
    case BOX_TYPE::CLOUD2:
      after = BOX_TYPE::CLOUD;
      lv->CollectItem(20, 1);
      SOUND_CLOUD_ = true;
      break;
    case BOX_TYPE::CLOUD2_BOX:
      after = BOX_TYPE::CLOUD2, SOUND_BOX_ = true;
      break;
    case BOX_TYPE::CLOUD2_BOX2:
      after = BOX_TYPE::CLOUD2_BOX, SOUND_BOX_ = true;
      break;
    case BOX_TYPE::CLOUD2_POISON:
      after = BOX_TYPE::CLOUD2, SOUND_POISON_ = true;
      break;
    case BOX_TYPE::NONE:
    case BOX_TYPE::NORMAL:
      break;
  }
  if (after == before) return;
  Board_.view.DebrisShown(i, before);
  Board_.cells.SetType(i, after);
}

void Boom::CrossBoom(int i) {
  const LvData* lv = LoadMgr::LvData_();
  // Above, below, left, right.
  static constexpr int kSides[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
  for (const auto& side : kSides) {
    const int n = lv->Neighbour(i, side[0], side[1]);
    // Cells being cleared get their direct hit from RECYCLE; a side hit on top would strip a
    // second layer. An unmarked obstacle is hit once for each cleared cell beside it.
    if (n < 0 || MARKS.count(n)) continue;
    int color = 0;
    // Obstacles take side hits; ice and bare floor layers never do.
    const BOX_TYPE t = lv->GetData_(n, color);
    if (LvData::Block(t) && t != BOX_TYPE::ICE) BoomBox(n);
  }
}

void Boom::Clear() {
  Update_ = false;
  Score_ = 0;
  Board_.view.Cancel(this);
}

void Boom::OnUpdate(int) {
  // On the guide board nothing is published, so Update_ stays set there until Clear.
  if (Update_ && Board_.view.Now() - UpdateTime_ >= 0.2 && !Board_.guide) {
    Update_ = false;
    LvData* lv = LoadMgr::LvData_();
    // Rewritten from the whole count, not added to: 12 dots give 1200, however many publications
    // came before.
    lv->CurScore_ = Score_ * 100;
    lv->Win_();
    if (ModeMgr_) ModeMgr_->UpdateScore();
  }
  // Flags instead of direct calls: several boxes broken before one tick make a single sound.
  if (SOUND_POISON_) Board_.view.Sound("dots_骷髅消除");
  if (SOUND_CLOUD_) Board_.view.Sound("dots_地板消除");
  if (SOUND_BOX_) Board_.view.Sound("dots_木块消除");
  SOUND_POISON_ = SOUND_CLOUD_ = SOUND_BOX_ = false;
}

Good::Good(toolkit::UiComponent* wnd) {
  Good_ = wnd->GetChild("_Good");
}

void Good::Show(int n) {
  if (n < 7) return;
  static const char* kSounds[] = {"通用-nice", "通用-great", "通用-excellent", "通用-amazing"};
  // 7, 8 and 9 give pages 0, 1 and 2, and 10 or more stays at 3. The same page picks the sound and
  // the banner.
  const int page = n >= 10 ? 3 : n - 7;
  MsgSender::PlayClipSound(kSounds[page]);
  ShowGood(page);
}

void Good::ShowGood(int page) {
  auto* good = dynamic_cast<toolkit::UiComponent*>(Good_);
  if (!good) return;
  good->SetVisible(true);
  if (toolkit::Controller* c = good->GetController("_Status")) c->SetSelectedIndex(page);
  if (toolkit::Transition* t = good->GetTransition("t0")) t->Play([good] { good->SetVisible(false); });
}
