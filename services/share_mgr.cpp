/*
 * Turns three game messages into calls on the platform bridge, task progress and a question
 * window, once InitMgr has registered the listeners.
 */
#include "services/share_mgr.h"

#include "frame/isdk_utils.h"
#include "frame/lang_text.h"
#include "frame/msg_sender.h"
#include "frame/settings.h"
#include "frame/task_type.h"

ShareMgr::ShareMgr() = default;
ShareMgr::~ShareMgr() = default;

void ShareMgr::InitMgr() {
  Listen(MsgID::OnShare, [](IMsg*) {
    if (ISDKUtils* bridge = ISDKUtils::inst())
      bridge->Clipboard(LangText::Localize("分享"), LangText::Localize("据说IQ 130的才能可以达到这个水平！"));
    MsgSender::SendTaskType(MsgID::CompleteTask, TaskType::Daily_Share, 1, true);
    return MsgRstInt::One();
  });
  // The return type is spelled out because a lone nullptr would not be deduced as IMsgResult*.
  Listen(MsgID::OnYoutube, [](IMsg*) -> IMsgResult* {
    // The bridge opens the channel's page from the settings, the handle checked into its path.
    if (ISDKUtils* bridge = ISDKUtils::inst()) bridge->JumpYoutubeURL(Settings::Get().videoChannel);
    MsgSender::SendTaskType(MsgID::CompleteTask, TaskType::Youtube, 1, true);
    MsgSender::UmengLog("youtube", "任务点击跳转YOUTUBE");
    return nullptr;
  });
  Listen(MsgID::OpenShareFriend, [this](IMsg*) {
    // The window is kept, so later messages reopen the same one.
    if (!Wnd_) Wnd_ = std::make_unique<OneTapWnd>(OneTapWnd::ShareFriend);
    Wnd_->Open();
    return MsgRstInt::One();
  });
}
