/*
 * Turns plain arguments into pooled messages and passes them through Send to the bus, which is the
 * one place here that touches it. The Send functions for single message classes return the bus's
 * result, while the named helpers fix the identifier as well and either drop the result or reduce
 * it to a plain value. The message class must be among the kinds the identifier's row in msg_id.h
 * lists.
 */
#include "frame/msg_sender.h"

#include "frame/msg_bus.h"

namespace MsgSender {

IMsgResult* Send(IMsg* msg) {
  return MsgBus::Send(msg, true);
}
IMsgResult* SendNil(MsgID id) {
  return Send(MsgNil::Create(id));
}
IMsgResult* SendInt(MsgID id, int v) {
  return Send(MsgInt::Create(id, v));
}
IMsgResult* SendInt2(MsgID id, int a, int b) {
  return Send(MsgInt2::Create(id, a, b));
}
IMsgResult* SendStr(MsgID id, std::string_view s) {
  return Send(MsgString::Create(id, s));
}
// TextTip accepts this form as well as SendStr's; most other identifiers list a single kind, so
// the two are not interchangeable.
IMsgResult* SendStr2(MsgID id, std::string_view a, std::string_view b) {
  return Send(MsgString2::Create(id, a, b));
}
IMsgResult* SendStrLong(MsgID id, std::string_view s, int64_t v) {
  return Send(MsgStringLong::Create(id, s, v));
}
IMsgResult* SendVec(MsgID id, Vec2 v) {
  return Send(MsgVec::Create(id, v));
}
IMsgResult* SendTaskData(MsgID id, TaskData* task) {
  return Send(MsgTaskData::Create(id, task));
}
IMsgResult* SendTaskType(MsgID id, TaskType type, int v, bool isAdd) {
  return Send(MsgTaskType::Create(id, type, v, isAdd));
}
IMsgResult* SendCb(MsgID id, CallBackBool cb) {
  // The callback is moved on into the message, so cb must not be used after this.
  return Send(MsgCallBackBool::Create(id, std::move(cb)));
}
IMsgResult* SendCbStr(MsgID id, CallBackBool cb, std::string_view desc) {
  return Send(MsgCallBackBoolStr::Create(id, std::move(cb), desc));
}
IMsgResult* SendPhbCb(MsgID id, std::string_view s, int v, PhbListener cb) {
  return Send(MsgPhbCb::Create(id, s, v, std::move(cb)));
}
IMsgResult* SendCbVec2Img(MsgID id, Vec2 start, Vec2 end, CallBack cb, toolkit::UiObject* img, float scale,
                          std::string_view url, int num, int randomDir) {
  return Send(MsgCbVec2Img::Create(id, start, end, std::move(cb), img, scale, url, num, randomDir));
}

void InCome(int n) {
  SendInt(MsgID::InCome, n);
}
void UseCoin(int n) {
  SendInt(MsgID::UseCoin, n);
}
void ShowVideo(CallBackBool cb) {
  SendCb(MsgID::ShowVideo, std::move(cb));
}
void ShowInterstitial(CallBackBool cb) {
  SendCb(MsgID::ShowInterstitial, std::move(cb));
}

bool HasVideo() {
  IMsgResult* r = SendNil(MsgID::HasVideo);
  // No result counts as false. An integer answer is true only at 1, so 2 would read as false here.
  return r && r->ToBool();
}

int GetCoin() {
  IMsgResult* r = SendNil(MsgID::GetCoin);
  // No result reads as 0, so a caller cannot tell it from an empty purse. A 64-bit answer would
  // keep only its low 32 bits.
  return r ? r->ToInt() : 0;
}

void PlayClipSound(std::string_view name) {
  SendStr(MsgID::PlayClipSound, name);
}

void PlayLoopBeizer(Vec2 start, Vec2 end, CallBack cb, toolkit::UiObject* img, float scale,
                    std::string_view url, int num, int randomDir) {
  SendCbVec2Img(MsgID::PlayLoopBeizer, start, end, std::move(cb), img, scale, url, num, randomDir);
}

void UmengLog(std::string_view event, std::string_view detail) {
  SendStr2(MsgID::UmengLog, event, detail);
}

}  // namespace MsgSender
