#include "economy/reward_wnd.h"

#include <string>

#include "engine/engine.h"
#include "engine/input.h"
#include "frame/msg_sender.h"
#include "ui/wnd_mgr.h"

using namespace toolkit;

void RewardWnd::CoinFlight(Vec2 start, CallBack landed) {
  MsgSender::PlayLoopBeizer(start, CoinIconPos_, std::move(landed), CoinIcon_, 1.6f, "", 8, 150);
}

void RewardWnd::IconFlight(Vec2 start, std::string_view item, int n, CallBack landed) {
  const std::string url = "ui://Dadad/" + std::string(item);
  MsgSender::PlayLoopBeizer(start, CoinIconPos_, std::move(landed), CoinIcon_, 1.6f, url, n - 1, 150);
}

UiObject* RewardWnd::Find(std::string_view path) const {
  UiObject* at = View_.get();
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
