#include "services/share_mgr.h"

#include "frame/isdk_utils.h"
#include "frame/lang_text.h"
#include "frame/msg_sender.h"
#include "frame/task_type.h"

void ShareMgr::InitMgr() {
  Listen(MsgID::OnShare, [](IMsg*) {
    if (ISDKUtils* bridge = ISDKUtils::inst())
      bridge->Clipboard(LangText::Localize("分享"), LangText::Localize("据说IQ 130的才能可以达到这个水平！"));
    MsgSender::SendTaskType(MsgID::CompleteTask, TaskType::Daily_Share, 1, true);
    return MsgRstInt::One();
  });
}
