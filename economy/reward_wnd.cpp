/*
 * Launches the coin and icon flights of a reward window, finds the child a flight starts from and
 * closes the window on the back key. Both flights pass their landing callback through Landed,
 * which ties it to the current opening. ChildPos walks a path with Find and falls back to the
 * view.
 */
#include "economy/reward_wnd.h"

#include <string>

#include "engine/engine.h"
#include "engine/input.h"
#include "frame/msg_sender.h"
#include "ui/wnd_mgr.h"

using namespace toolkit;

// The reward is stored before it flies, so a closed window has nothing left to show; what a flight
// calls back when it lands is for this opening only.
void RewardWnd::CoinFlight(Vec2 start, CallBack landed) {
  if (!IsOpen()) return;
  MsgSender::PlayLoopBeizer(start, CoinIconPos_, Landed(std::move(landed)), CoinIcon_, 1.6f, "", 8, 150);
}

void RewardWnd::IconFlight(Vec2 start, std::string_view item, int n, CallBack landed) {
  if (!IsOpen()) return;
  const std::string url = "ui://Dadad/" + std::string(item);
  // The count handed over is one less than what flies: n = 1 passes 0, as the 8 in CoinFlight
  // stands for nine coins.
  MsgSender::PlayLoopBeizer(start, CoinIconPos_, Landed(std::move(landed)), CoinIcon_, 1.6f, url, n - 1, 150);
}

CallBack RewardWnd::Landed(CallBack landed) const {
  if (!landed) return nullptr;
  return WhileOpen(std::move(landed));
}

UiObject* RewardWnd::Find(std::string_view path) const {
  UiObject* at = View_.get();
  // For "a/b" the first pass finds "a" and keeps "b", the second finds "b" and empties the path. A
  // missing child or a parent that is no component ends the walk with null.
  while (at && !path.empty()) {
    const size_t slash = path.find('/');
    auto* parent = dynamic_cast<UiComponent*>(at);
    at = parent ? parent->GetChild(path.substr(0, slash)) : nullptr;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return at;
}

Vec2 RewardWnd::ChildPos(std::string_view path) const {
  const UiObject* at = Find(path);
  if (!at) at = View_.get();
  if (!at) return {};
  return at->LocalToGlobal({at->width() / 2, at->height() / 2});
}

void RewardWnd::OnUpdate(int) {
  if (!IsOpen() || !engine::Engine::Inst().input().GetKeyDown(engine::Key::Back)) return;
  if (!IsInteractive() || WndMgr::Inst()->TopWnd() != this) return;
  BlockInput();
  Close();
}
