/*
 * Shows the task list and the achievement list on two pages, and carries out the claim and go-to
 * buttons of the task rows. Rows are rebuilt from the task data rather than patched: changes mark
 * the list dirty, and OnUpdate rebuilds it once no claimed row is still playing its coin flight.
 * Coins are credited before any animation starts, so the flights are display only. Callbacks that
 * outlive an opening recognise this by OpenSeq_, which changes with each open and close.
 */
#include "meta/task_wnd.h"

#include <stdexcept>
#include <string>

#include "frame/app_param.h"
#include "frame/config_tables.h"
#include "frame/lang_text.h"
#include "frame/msg_result.h"
#include "frame/msg_sender.h"
#include "frame/player_prefs_mgr.h"
#include "meta/chengjiu_list.h"
#include "meta/task_data.h"
#include "toolkit/transition.h"
#include "toolkit/ui_list.h"
#include "ui/mtext.h"

using namespace toolkit;

namespace {

constexpr int kTasksPage = 0, kChengjiuPage = 1;

Vec2 Centre(UiObject* o) {
  return o->LocalToGlobal({o->width() / 2, o->height() / 2});
}

}  // namespace

TaskWnd::TaskWnd(TaskDataMgr& data) : Data_(data) {}
TaskWnd::~TaskWnd() = default;

bool TaskWnd::DownloadOpen() {
  // No answer to the message counts as closed, which keeps the download task out of the list.
  IMsgResult* r = MsgSender::SendNil(MsgID::MoreGameCanOpen);
  return r && r->ToBool();
}

bool TaskWnd::OnOpen() {
  ++OpenSeq_;
  Dirty_ = false;
  Hiding_ = 0;
  HidingMs_ = 0;
  Tabs_.BindPage(*this, MenuTabBar::Tasks);
  Task_ = View_->RequireChildAs<UiComponent>("_Task");
  TaskList_ = dynamic_cast<UiList*>(Task_->RequireChild("_Task"));
  auto* chengjiu = dynamic_cast<UiList*>(Task_->RequireChild("_Chengjiu"));
  // The cast gives null for a child of another kind, so a layout that does not fit stops the
  // opening here instead of failing at a later rebuild.
  if (!TaskList_ || !chengjiu) throw std::logic_error("the task window's lists are no lists");
  Chengjiu_ = std::make_unique<ChengjiuList>(chengjiu);
  Task_->RequireChild("_Btn1")->onClick().Add([this](EventContext&) {
    MsgSender::PlayClipSound("通用-点击（界面）");
    ShowPage(kTasksPage);
  });
  Task_->RequireChild("_Btn2")->onClick().Add([this](EventContext&) {
    MsgSender::PlayClipSound("通用-点击（界面）");
    ShowPage(kChengjiuPage);
  });
  ShowPage(kTasksPage);
  // ShowPage has built only the task page, so the achievements are filled separately.
  RebuildChengjiu();
  return WndBase::OnOpen();
}

void TaskWnd::ShowPage(int page) {
  if (Controller* c = Task_->GetController("_Page")) c->SetSelectedIndex(page);
  if (page == kTasksPage)
    RebuildTasks();
  else
    RebuildChengjiu();
}

void TaskWnd::RebuildTasks() {
  if (!TaskList_) return;
  Dirty_ = false;
  // The day change is applied before the rows are picked, otherwise yesterday's daily progress and
  // claims could still be drawn.
  Data_.Update(TaskDay::Now());
  // This is a copy, because GetShowData returns the manager's own vector and refills it on every
  // call, including the one that answers GetCurTask.
  const std::vector<TaskData*> shown = Data_.GetShowData(-1, false, DownloadOpen());
  TaskList_->RemoveChildrenToPool();
  for (TaskData* t : shown) RenderTask(TaskList_->AddItemFromPool(), *t);
  Tabs_.RefreshTabs();  // the badge of the tasks tab
}

void TaskWnd::RenderTask(UiObject* item, TaskData& task) {
  auto* view = dynamic_cast<UiComponent*>(item);
  if (!view) return;
  // Items come from a pool and can still carry the look of their last use.
  view->SetAlpha(1);
  view->SetScale(1, 1);
  MTextFormat(view->RequireChild("desc"), task.Desc_(), task.TargetText_());
  view->RequireChild("coinLab")->SetText(" +" + std::to_string(task.Reward_()));
  if (auto* bar = dynamic_cast<UiProgressBar*>(view->RequireChild("bar"))) {
    // A task without a number as target is drawn as 0 of 1, or full once it has progress.
    // Otherwise progress is capped for display: 7 with a target of 5 shows as 5/5.
    const bool noTarget = task.MaxProgress_() == 0;
    bar->SetMax(noTarget ? 1 : task.MaxProgress_());
    bar->SetValue(noTarget ? (task.Progress_ > 0 ? 1 : 0) : std::min(task.Progress_, task.MaxProgress_()));
  }
  if (UiObject* num = view->GetChild("progressLab"))
    num->SetText(task.MaxProgress_() == 0 ? ""
                                          : std::to_string(std::min(task.Progress_, task.MaxProgress_())) +
                                                "/" + std::to_string(task.MaxProgress_()));
  UiObject* claim = view->RequireChild("_ClaimBtn");
  UiObject* goTo = view->RequireChild("_GoToBtn");
  // A pooled item still has the listeners of the row it showed before. Without clearing them, one
  // tap would also act on that earlier task.
  claim->onClick().Clear();
  goTo->onClick().Clear();
  const bool can = task.CanClaim_();
  claim->SetVisible(can);
  goTo->SetVisible(!can);
  SetMText(claim, "领取");
  SetMText(goTo, "前往");
  // Points into the manager's Data_, whose elements stay in place until Load fills the list again.
  TaskData* t = &task;
  if (can)
    claim->onClick().Add([this, view, t](EventContext&) { OnClaim(view, *t); });
  else
    goTo->onClick().Add([this, t](EventContext&) { OnGoTo(*t); });
}

void TaskWnd::OnClaim(UiObject* item, TaskData& task) {
  if (!IsOpen() || Tabs_.leaving()) return;
  // The claim and its coins are stored together, at the tap, in one write: a second tap finds
  // the task claimed, and a kill while the coins fly loses nothing. The flight only shows them.
  if (!Data_.Claim(task, TaskDay::Now())) {
    Dirty_ = true;  // claimed already, or the day changed under the window
    return;
  }
  MsgSender::InCome(task.Reward_());
  PlayerPrefsMgr::Flush();
  MsgSender::PlayClipSound("通用-点击（界面）");
  UiObject* icon = dynamic_cast<UiComponent*>(item)->GetChild("icon");
  const Vec2 start = Centre(icon ? icon : item);
  item->SetTouchable(false);
  // Holds back the rebuild in OnUpdate, which would return this item to the pool while its coins
  // are still flying.
  ++Hiding_;
  const int seq = OpenSeq_;
  auto landed = [this, item, seq] {
    // After a close or a reopening the item may be gone or show another task, so it must not be
    // touched. The counters were reset by the new opening as well.
    if (seq != OpenSeq_ || !IsOpen()) return;
    Transition* hidden = dynamic_cast<UiComponent*>(item)->GetTransition("Hidden");
    auto done = [this, item, seq] {
      if (seq != OpenSeq_ || !IsOpen()) return;
      item->SetTouchable(true);
      // OnUpdate may have zeroed the count already after its time limit, so it must not drop below
      // zero here.
      if (Hiding_ > 0) --Hiding_;
      Dirty_ = true;
    };
    if (hidden)
      hidden->Play(done);
    else
      done();
  };
  MsgSender::PlayLoopBeizer(start, CoinIconPos_, landed, CoinIcon_, 1.6f, "", 8, 150);
}

void TaskWnd::OnGoTo(const TaskData& task) {
  MsgSender::PlayClipSound("通用-点击（界面）");
  switch (task.Type_()) {
    case TaskType::Daily_Ads:
    case TaskType::LJ_LookAds: {
      // The advert can outlast the window; the number tells whether the same opening is still
      // there for the coin flight.
      const int seq = OpenSeq_;
      MsgSender::ShowVideo([this, seq](bool watched) {
        if (!watched) return;
        // Stored as the advert ends, also when the window went meanwhile; the flight only shows.
        MsgSender::InCome(VideoCoins);
        PlayerPrefsMgr::Flush();
        if (seq == OpenSeq_ && IsOpen())
          MsgSender::PlayLoopBeizer(AppParam::offxy(), CoinIconPos_, nullptr, CoinIcon_, 1.6f, "", 8, 150);
      });
      break;
    }
    case TaskType::Daily_Share:
      MsgSender::SendNil(MsgID::OnShare);
      break;
    case TaskType::Youtube:
      MsgSender::SendNil(MsgID::OnYoutube);
      break;
    case TaskType::Download:
      MsgSender::SendCb(MsgID::MoreGameOpen, nullptr);
      MsgSender::UmengLog("OtherGame", "task jump");
      break;
    default:
      // Tasks done while playing lead to the level map.
      Tabs_.Select(MenuTabBar::Levels);
      break;
  }
}

void TaskWnd::RebuildChengjiu() {
  if (Chengjiu_) Chengjiu_->Rebuild();
}

void TaskWnd::ChangeLge() {
  // Outside an opening there is nothing to relabel. In an open window the rows are rebuilt too, as
  // their texts are set only when they are rendered.
  if (!Task_) return;
  SetMText(Task_->RequireChild("_Btn1"), "任务");
  SetMText(Task_->RequireChild("_Btn2"), "成就");
  RebuildTasks();
  RebuildChengjiu();
}

void TaskWnd::OnCoinBtn() {
  Tabs_.Select(MenuTabBar::Shop);
}

void TaskWnd::OnUpdate(int tick) {
  WndBase::OnUpdate(tick);
  // The time runs on while at least one row is hiding and restarts from 0 when none is. Past 3000
  // ms the hold is dropped, so a flight whose end never arrives cannot block rebuilds for good.
  // With ticks of 100 ms this happens on the 31st.
  HidingMs_ = Hiding_ > 0 ? HidingMs_ + tick : 0;
  if (HidingMs_ > 3000) Hiding_ = 0;
  if (IsOpen() && Dirty_ && Hiding_ == 0) {
    RebuildTasks();
    RebuildChengjiu();
  }
}

bool TaskWnd::OnClose() {
  if (IsOpen()) MsgSender::SendInt2(MsgID::SwitchMenu, Tabs_.page(), 3);
  // Flights and adverts still under way now hold an old number and leave the view alone when they
  // end.
  ++OpenSeq_;
  Tabs_.Unbind();
  // The null pointers make ChangeLge and the rebuild methods return early until the next opening
  // sets them again.
  Task_ = nullptr;
  TaskList_ = nullptr;
  Chengjiu_.reset();
  return WndBase::OnClose();
}
