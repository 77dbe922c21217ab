/*
 * Draws one board tab from Rows_, its own copy of the data: AskBoard hands a listener to the
 * board, OnBoard copies what the listener gets, and the list calls RenderRow for the items it
 * shows. OpenSeq_ goes up at opening and at closing, which cuts off listeners and sign-in answers
 * from before. RefreshStatus decides what stands in place of the rows and must follow a change to
 * Rows_ or to the sign-in state.
 */
#include "services/phb_wnd.h"

#include <stdexcept>
#include <string>

#include "frame/avatars.h"
#include "frame/msg_sender.h"
#include "frame/settings.h"
#include "frame/user_sdk.h"
#include "services/phb_loader.h"
#include "services/phb_sign_in_wnd.h"
#include "toolkit/ui_text.h"
#include "ui/mtext.h"

using namespace toolkit;

namespace {

constexpr int kStatusEveryMs = 500;

bool SignedIn() {
  UserSDK* sdk = UserSdkMgr::Sdk();
  return sdk && sdk->IsAuthenticated();
}

}  // namespace

// Constructor and destructor stand here because the header only forward-declares PhbSignInWnd, and
// unique_ptr needs the whole type to delete it.
PhbWnd::PhbWnd() = default;
PhbWnd::~PhbWnd() = default;

PhbSignInWnd& PhbWnd::SignInWnd() {
  if (!SignIn_) SignIn_ = std::make_unique<PhbSignInWnd>();
  return *SignIn_;
}

bool PhbWnd::OnOpen() {
  ++OpenSeq_;
  Rows_.clear();
  StatusMs_ = 0;
  Tabs_.BindPage(*this, MenuTabBar::Leaderboard);
  Rank_ = View_->RequireChildAs<UiComponent>("_Rank");
  RankCtrl_ = Rank_->GetController("_Status");
  List_ = dynamic_cast<UiList*>(Rank_->RequireChild("_List"));
  if (!RankCtrl_) throw MissingPiece("the leaderboard's _Rank has no controller _Status");
  if (!List_) throw MissingPiece("the leaderboard's _List is no list");
  List_->itemRenderer = [this](int index, UiObject* item) { RenderRow(index, item); };
  for (int tab = 0; tab < PhbBoard::Tabs_; ++tab)
    Rank_->RequireChild("_Btn" + std::to_string(tab + 1))->onClick().Add([this, tab](EventContext&) {
      if (!RankCtrl_ || RankCtrl_->selectedIndex() == tab) return;
      MsgSender::PlayClipSound("通用-点击（界面）");
      RankCtrl_->SetSelectedIndex(tab);
    });
  // Chosen before onChanged is attached, so that opening asks the board once, at AskBoard below.
  RankCtrl_->SetSelectedIndex(0);
  RankCtrl_->onChanged.Add([this](EventContext&) {
    // What the other tab showed goes at once; the new tab's data comes with the answer.
    Rows_.clear();
    List_->SetNumItems(0);
    AskBoard();
    RefreshStatus();
  });
  Rank_->RequireChild("_SignInBtn")->onClick().Add([this](EventContext&) { OpenSignIn(); });
  if (UiObject* profile = View_->GetChild("_ProfileBtn"))
    profile->onClick().Add([this](EventContext&) { OpenSignIn(); });
  SignedIn_ = SignedIn();
  List_->SetNumItems(0);
  AskBoard();
  RefreshStatus();
  return WndBase::OnOpen();
}

PhbListener PhbWnd::Listener() {
  // IsOpen alone could not tell this opening from a later one; the copied number can.
  const int seq = OpenSeq_;
  return [this, seq](int span, IPhbEntry* me, const std::vector<IPhbEntry*>& entries) {
    if (seq != OpenSeq_) return false;  // a listener of an earlier opening
    return OnBoard(span, me, entries);
  };
}

// The listener can be called before this returns, so the list and its controller must be set
// first.
void PhbWnd::AskBoard() {
  MsgSender::SendPhbCb(MsgID::GetPhbInfo, Settings::Get().leaderboardId, Tab(), Listener());
}

int PhbWnd::Tab() const {
  return RankCtrl_ ? RankCtrl_->selectedIndex() : 0;
}

bool PhbWnd::OnBoard(int timeSpan, IPhbEntry* me, const std::vector<IPhbEntry*>& entries) {
  if (!IsOpen() || !List_) return false;
  // Spans count from 1 and tabs from 0: tab 2 takes span 3.
  if (timeSpan != Tab() + 1) return true;  // another tab's data: kept listening, not drawn
  Rows_.clear();
  // Signed out, what the board still holds is an earlier player's: it is not shown.
  if (SignedIn())
    for (IPhbEntry* e : PhbRows(me, entries))
      Rows_.push_back({e->UserName(), e->Image(), e->Rank(), e->Score(), e == me});
  // Rows_ is filled first because RenderRow reads it for the items this count brings up.
  List_->SetNumItems(static_cast<int>(Rows_.size()));
  RefreshStatus();
  return true;
}

void PhbWnd::RenderRow(int index, UiObject* item) {
  auto* view = dynamic_cast<UiComponent*>(item);
  if (!view || index < 0 || index >= static_cast<int>(Rows_.size())) return;
  const Row& row = Rows_[index];
  if (Controller* c = view->GetController("_Me")) c->SetSelectedIndex(row.me ? 1 : 0);
  // Rank 2 gives page 2 and an empty label, rank 7 gives page 0 and "7", and rank 0 or less gives
  // page 0 and "-".
  const bool medal = row.rank >= 1 && row.rank <= 3;
  if (Controller* c = view->GetController("_No")) c->SetSelectedIndex(medal ? row.rank : 0);
  view->RequireChild("_NoLabel")->SetText(medal ? "" : row.rank > 0 ? std::to_string(row.rank) : "-");
  // An item is reused for another row as the list scrolls: a row without a picture shows none.
  view->RequireChild("icon")->SetIcon(row.image);
  view->RequireChild("_ScoreLabel")->SetText(std::to_string(row.score));
  UiObject* name = view->RequireChild("_Name");
  // Names are the players' own: shown as written, never read as markup.
  if (auto* text = dynamic_cast<UiText*>(name)) text->SetMarkup(false);
  name->SetText(row.name);
  if (UiObject* tag = view->GetChild("_MeTag")) SetMText(tag, "我");
}

void PhbWnd::RefreshStatus() {
  if (!IsOpen() || !Rank_) return;
  SignedIn_ = SignedIn();
  // A sign-out noticed here empties the list before the note is chosen, so no row of the former
  // player stays under it.
  if (!SignedIn_ && !Rows_.empty()) {
    Rows_.clear();
    List_->SetNumItems(0);
  }
  UiObject* note = Rank_->RequireChild("_NoteLab");
  UiObject* noteBg = Rank_->GetChild("_NoteBg");
  UiObject* signIn = Rank_->RequireChild("_SignInBtn");
  const bool empty = Rows_.empty();
  note->SetVisible(!SignedIn_ || empty);
  if (noteBg) noteBg->SetVisible(!SignedIn_ || empty);
  signIn->SetVisible(!SignedIn_);
  if (!SignedIn_)
    SetMText(note, Offline() ? "无法连接排行榜，请检查网络后再试" : "登录后即可查看排行榜，和其他玩家比一比");
  else if (empty)
    SetMText(note, "还没有成绩，快去闯关上榜吧");
  SetMText(signIn, "登录");
  if (UiObject* profile = View_->GetChild("_ProfileBtn"))
    profile->SetIcon(AvatarIcon(PhbSignInWnd::Avatar()));
}

// Either source is enough: the failure this page noted at its own last sign-in, or the last
// problem the SDK reports.
bool PhbWnd::Offline() const {
  UserSDK* sdk = UserSdkMgr::Sdk();
  return SignInFailed_ || (sdk && sdk->LastSignInProblem() == UserSDK::SignInProblem::Offline);
}

void PhbWnd::OpenSignIn() {
  if (!IsOpen() || Tabs_.leaving()) return;
  MsgSender::PlayClipSound("通用-点击（界面）");
  const int seq = OpenSeq_;
  SignInWnd().Open([this, seq](bool ok) {
    // A page closed or reopened in the meantime must not be redrawn by this answer.
    if (seq != OpenSeq_ || !IsOpen()) return;
    UserSDK* sdk = UserSdkMgr::Sdk();
    SignInFailed_ = !ok && sdk && sdk->LastSignInProblem() == UserSDK::SignInProblem::Offline;
    // Signed in (or out): the board loads for the new player on the next tick.
    AskBoard();
    RefreshStatus();
  });
}

void PhbWnd::ChangeLge() {
  if (!IsOpen() || !Rank_) return;
  if (UiObject* title = View_->GetChild("title")) SetMText(title, "排行榜");
  SetMText(Rank_->RequireChild("_Btn1"), "今日");
  SetMText(Rank_->RequireChild("_Btn2"), "本周");
  SetMText(Rank_->RequireChild("_Btn3"), "本月");  // the all-time tab: its key keeps the old name
  RefreshStatus();
  // The count is unchanged, but setting it draws the rows again, whose _MeTag text depends on the
  // language.
  if (List_) List_->SetNumItems(static_cast<int>(Rows_.size()));
}

void PhbWnd::OnCoinBtn() {
  Tabs_.Select(MenuTabBar::Shop);
}

void PhbWnd::OnUpdate(int tick) {
  WndBase::OnUpdate(tick);
  if (!IsOpen()) return;
  StatusMs_ += tick;
  if (StatusMs_ < kStatusEveryMs) return;
  StatusMs_ = 0;
  // SignedIn_ holds the state last drawn, and RefreshStatus updates it, so one change leads to one
  // request. With 16 ms ticks the look comes on the 32nd tick, at 512 ms.
  if (SignedIn() != SignedIn_) {
    AskBoard();
    RefreshStatus();
  }
}

bool PhbWnd::OnClose() {
  // Sent before Unbind, while Tabs_ still knows the page chosen; a window that is not open sends
  // nothing.
  if (IsOpen()) MsgSender::SendInt2(MsgID::SwitchMenu, Tabs_.page(), MenuTabBar::Leaderboard);
  ++OpenSeq_;
  Tabs_.Unbind();
  if (SignIn_ && SignIn_->IsOpen()) SignIn_->Close();
  Rank_ = nullptr;
  RankCtrl_ = nullptr;
  List_ = nullptr;
  Rows_.clear();
  return WndBase::OnClose();
}
