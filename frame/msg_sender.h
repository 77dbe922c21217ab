#pragma once

#include <string_view>

#include "frame/msg.h"
#include "frame/msg_result.h"

// The send functions every sender uses: each builds a pooled message and sends it through the bus,
// keeping the result. A returned result is valid until the start of the next manager tick.
namespace MsgSender {

IMsgResult* Send(IMsg* msg);
IMsgResult* SendNil(MsgID id);
IMsgResult* SendInt(MsgID id, int v);
IMsgResult* SendInt2(MsgID id, int a, int b);
IMsgResult* SendStr(MsgID id, std::string_view s);
IMsgResult* SendStr2(MsgID id, std::string_view a, std::string_view b);
IMsgResult* SendStrLong(MsgID id, std::string_view s, int64_t v);
IMsgResult* SendVec(MsgID id, Vec2 v);
IMsgResult* SendTaskData(MsgID id, TaskData* task);
IMsgResult* SendTaskType(MsgID id, TaskType type, int v, bool isAdd);
IMsgResult* SendCb(MsgID id, CallBackBool cb);
IMsgResult* SendCbStr(MsgID id, CallBackBool cb, std::string_view desc);
IMsgResult* SendPhbCb(MsgID id, std::string_view s, int v, PhbListener cb);
IMsgResult* SendCbVec2Img(MsgID id, Vec2 start, Vec2 end, CallBack cb, toolkit::UiObject* img, float scale,
                          std::string_view url, int num, int randomDir);

void InCome(int n);
void UseCoin(int n);
void ShowVideo(CallBackBool cb);
void ShowInterstitial(CallBackBool cb);
bool HasVideo();
int GetCoin();
void PlayClipSound(std::string_view name);
void PlayLoopBeizer(Vec2 start, Vec2 end, CallBack cb, toolkit::UiObject* img, float scale,
                    std::string_view url, int num, int randomDir);
void UmengLog(std::string_view event, std::string_view detail);

}  // namespace MsgSender
