/*
 * Shows the display list of MoreGameMgr in random order and turns taps into store visits. OnOpen
 * sets the item renderer and the handlers, then calls Init, which has the manager recompute its
 * lists, refreshes the texts and shuffles order_. Renderer and tap handler both go from list
 * position through order_ and DisplayList to the entry in Known, so order_ has to be rebuilt
 * whenever the display list is.
 */
#include "services/more_game_wnd.h"

#include <utility>

#include "engine/engine.h"
#include "frame/isdk_utils.h"
#include "frame/lang_text.h"
#include "frame/msg_sender.h"
#include "frame/settings.h"
#include "services/more_game_mgr.h"
#include "services/sdk_utils.h"
#include "toolkit/ui_list.h"
#include "toolkit/ui_loader.h"
#include "toolkit/ui_root.h"
#include "toolkit/ui_services.h"
#include "ui/wnd_mgr.h"

using namespace toolkit;

// Dots become underscores, so "com.demo.game" fills all five fields as "com_demo_game". The result
// starts with "&" and therefore has to follow an existing query value.
std::string MoreGameWnd2::ReferrerSuffix(std::string_view packageName) {
  std::string source(packageName);
  for (char& c : source)
    if (c == '.') c = '_';
  source = PercentEncode(source);
  return "&referrer=utm_source=" + source + "&utm_medium=" + source + "&utm_term=" + source +
         "&utm_content=" + source + "&utm_campaign=" + source;
}

bool MoreGameWnd2::OnOpen() {
  toTasks_ = false;
  ISDKUtils* sdk = ISDKUtils::inst();
  const std::string referrer = ReferrerSuffix(sdk ? sdk->GetPkgName() : std::string());
  auto* list = View_->RequireChildAs<UiList>("_List2");
  // With order_ {2, 0, 1} and display {4, 7, 9}, position 0 leads to display[2], which is 9, and
  // so to Known()[9].
  list->itemRenderer = [this](int k, UiObject* item) {
    const std::vector<size_t>& display = MoreGameMgr::DisplayList();
    if (k < 0 || static_cast<size_t>(k) >= order_.size()) return;
    const MoreGame& app = MoreGameMgr::Known()[display[static_cast<size_t>(order_[static_cast<size_t>(k)])]];
    auto* button = dynamic_cast<UiComponent*>(item);
    auto* icon = button ? dynamic_cast<UiLoader*>(button->GetChild("icon")) : nullptr;
    if (!icon) return;
    // Cleared first, so that an item drawn before does not keep another app's icon when decoding
    // fails.
    icon->SetIcon("");
    icon->SetBitmap(nullptr);
    ISDKUtils* utils = ISDKUtils::inst();
    ImageDecoder* images = UiServices::Get().images;
    if (!utils || !images) return;
    const std::string file = utils->PersistentDataPath() + "/" + app.IconFile();
    std::string error;
    // Decodes at screen resolution: an icon 100 units wide at scale 1.5 is decoded 150 pixels
    // wide.
    const float scale = UiRoot::Inst() ? UiRoot::Inst()->contentScale() : 1.0f;
    if (BitmapPtr b = images->Decode(file.c_str(), static_cast<int>(icon->width() * scale),
                                     static_cast<int>(icon->height() * scale), &error))
      icon->SetBitmap(std::move(b));
    else
      engine::Engine::Inst().log().Warning("推广图标读不出：" + file + " " + error);
  };
  list->onClickItem.Add([this, list, referrer](EventContext& e) {
    const int k = list->IndexOf(e.initiator);
    if (k < 0 || static_cast<size_t>(k) >= order_.size()) return;
    MoreGame& app =
        MoreGameMgr::Known()[MoreGameMgr::DisplayList()[static_cast<size_t>(order_[static_cast<size_t>(k)])]];
    // Marks the app as tapped: the manager credits an install only when this is above 0.
    // SaveMoreGame below stores it, so the install can still be credited in a later run.
    app.ClickNum_ += 1;
    const std::string& store = Settings::Get().appStoreUrl;
    if (ISDKUtils* utils = ISDKUtils::inst(); utils && !store.empty())
      utils->JumpAppStoreUrl(WithPlaceholder(store, PercentEncode(app.pkg_name) + referrer));
    MsgSender::UmengLog("JumMoreGame", app.pkg_name);
    MsgSender::SendNil(MsgID::SaveMoreGame);
  });
  if (UiObject* start = View_->GetChild("_StartBtn")) {
    start->SetText(LangText::Localize("关注我们[大]"));
    start->onClick().Add([](EventContext&) { MsgSender::SendNil(MsgID::OnYoutube); });
  }
  if (UiObject* more = View_->GetChild("_MoreBtn"))
    more->onClick().Add([](EventContext&) {
      if (ISDKUtils* utils = ISDKUtils::inst()) utils->JumpAppStore();
    });
  if (auto* panel = View_->GetChildAs<UiComponent>("_BtmPanel"))
    if (UiObject* desc = panel->GetChild("_DescLab"))
      desc->onClick().Add([this](EventContext&) {
        // Set before Close, because OnClose reads it to decide whether to open the tasks.
        toTasks_ = true;
        Close();
        MsgSender::UmengLog("JumpTask", "MoreGameToTaskWnd");
      });
  Init();
  UnblockInput();
  return WndBase::OnOpen();
}

// The lists are recomputed first, since the texts and order_ both depend on them.
void MoreGameWnd2::Init() {
  if (!View_) return;
  MoreGameMgr::RecomputeLists();
  ChangeLge();
  const size_t n = MoreGameMgr::DisplayList().size();
  order_.resize(n);
  for (size_t i = 0; i < n; ++i) order_[i] = static_cast<int>(i);
  // A Fisher-Yates shuffle from the end. Range excludes its upper bound, so with three apps
  // position 2 swaps with one of 0 to 2, then position 1 with 0 or 1.
  engine::Random& random = engine::Engine::Inst().random();
  for (size_t i = n; i > 1; --i)
    std::swap(order_[i - 1], order_[static_cast<size_t>(random.Range(0, static_cast<int>(i)))]);
  if (auto* list = View_->GetChildAs<UiList>("_List2")) list->SetNumItems(static_cast<int>(n));
}

// Both numbers cover all eligible apps, not just the displayed ones: two apps of one group share a
// place in the list but count as two here.
void MoreGameWnd2::ChangeLge() {
  SetTitle("下载所有游戏,可去除广告");
  if (auto* panel = View_ ? View_->GetChildAs<UiComponent>("_BtmPanel") : nullptr)
    if (UiObject* desc = panel->GetChild("_DescLab"))
      desc->SetText(LangText::Format("已经下载了{0}个App,领取奖励",
                                     "[color=#ff0000]" + std::to_string(MoreGameMgr::InstalledCount()) + "/" +
                                         std::to_string(MoreGameMgr::EligibleList().size()) + "[/color]"));
  if (UiObject* start = View_ ? View_->GetChild("_StartBtn") : nullptr)
    start->SetText(LangText::Localize("关注我们[大]"));
}

void MoreGameWnd2::OnUpdate(int) {
  if (!IsOpen()) return;
  if (engine::Engine::Inst().input().GetKeyDown(engine::Key::Back) && IsInteractive() &&
      WndMgr::Inst()->TopWnd() == this)
    Close();
}

bool MoreGameWnd2::OnClose() {
  // The exchange empties Callback_ before the call, so it runs once and a new callback set during
  // the call is kept.
  if (Callback_) std::exchange(Callback_, nullptr)(true);
  if (toTasks_) MsgSender::SendNil(MsgID::OpenTaskWnd);
  return WndBase::OnClose();
}
