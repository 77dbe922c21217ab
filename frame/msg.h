/*
 * Defines what travels on the bus: a common head of identifier and kind, and one final class for
 * each payload shape. A sender calls Create, which draws an object from that class's pool through
 * MsgOf::Take and fills it. The bus compares the kind with those allowed for the identifier before
 * it calls the handlers, and these use MsgAs to get from the bare IMsg to the payload. Strings and
 * callbacks belong to the message, while object pointers are borrowed.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/vec2.h"
#include "frame/msg_id.h"
#include "frame/pool.h"
#include "toolkit/ui_component.h"
#include "toolkit/ui_object.h"

class TaskData;  // a task record (tasks and achievements)
// The fixed underlying type makes the enum complete here, so MsgTaskType can hold it by value; the
// full definition must use int as well.
enum class TaskType : int;
class IPhbEntry;  // a leaderboard entry (game services)

using engine::Vec2;
using CallBack = std::function<void()>;
using CallBackBool = std::function<void(bool)>;
using PhbListener = std::function<bool(int timeSpan, IPhbEntry* me, const std::vector<IPhbEntry*>& entries)>;

// Every message carries its identifier and a payload. Messages come from their kind's pool through
// Create and go back to it when the bus has dispatched them: a handler reads the payload during its
// call only. The identifier and the kind are plain fields, so the bus reads them on every send
// without a virtual call.
class IMsg : public IPoolable {
 public:
  MsgID GetID() const { return ID_; }
  MsgKind GetKind() const { return Kind_; }
  // Changes with each use of the pooled object: Take writes it and Reset zeroes it, whereas the
  // kind stays for the object's whole life.
  MsgID ID_ = MsgID{0};

 protected:
  explicit IMsg(MsgKind kind) : Kind_(kind) {}

 private:
  const MsgKind Kind_;  // the concrete kind, fixed by MsgOf
};

// The kind's entry in the message table, shared by every message kind.
template <class Self, MsgKind K>
class MsgOf : public IMsg {
 public:
  // The kind as a compile-time constant: MsgAs names the expected kind from it without having such
  // an object.
  static constexpr MsgKind Kind = K;
  // Takes no arguments because the pool is asked for an object by type alone.
  MsgOf() : IMsg(K) {}

 protected:
  // Self is the concrete class, so the pool is chosen at compile time and no cast is needed.
  // Setting the identifier here spares each Create from doing it.
  static Self* Take(MsgID id) {
    Self* msg = PoolMgr::Get<Self>();
    msg->ID_ = id;
    return msg;
  }
};

// A handler casts the message to the kind it expects; any other kind is a programming error.
template <class Kind>
Kind& MsgAs(IMsg* msg) {
  // The message kinds are final and unrelated to each other, so only the exact one passes: a
  // MsgInt2 is refused where a MsgInt is expected. The message must not be null, since the error
  // text reads its identifier.
  auto* kind = dynamic_cast<Kind*>(msg);
  if (!kind)
    throw std::logic_error(std::string("message ") + std::string(MsgIDName(msg->GetID())) + " is not a " +
                           std::string(MsgKindName(Kind::Kind)));
  return *kind;
}

// With no payload, the identifier is all there is to set and clear.
class MsgNil final : public MsgOf<MsgNil, MsgKind::MsgNil> {
 public:
  static MsgNil* Create(MsgID id) { return Take(id); }
  void Reset() override { ID_ = MsgID{0}; }
};

// The class passes its own name to MsgOf so that Take returns a MsgInt, and the kind beside it
// must be its own: the bus checks that value, not the C++ type.
class MsgInt final : public MsgOf<MsgInt, MsgKind::MsgInt> {
 public:
  static MsgInt* Create(MsgID id, int value);
  void Reset() override;
  int Value_ = 0;
};

class MsgInt2 final : public MsgOf<MsgInt2, MsgKind::MsgInt2> {
 public:
  static MsgInt2* Create(MsgID id, int value1, int value2);
  void Reset() override;
  int Value1_ = 0, Value2_ = 0;
};

class MsgInt2Cb final : public MsgOf<MsgInt2Cb, MsgKind::MsgInt2Cb> {
 public:
  static MsgInt2Cb* Create(MsgID id, int value1, int value2, CallBack cb);
  void Reset() override;
  int Value1_ = 0, Value2_ = 0;
  // Empty when the sender passes no callback; calling an empty std::function throws, so test it
  // first where that is possible.
  CallBack Cb_;
};

class MsgInt3 final : public MsgOf<MsgInt3, MsgKind::MsgInt3> {
 public:
  static MsgInt3* Create(MsgID id, int value1, int value2, int value3);
  void Reset() override;
  int Value1_ = 0, Value2_ = 0, Value3_ = 0;
};

class MsgInt4 final : public MsgOf<MsgInt4, MsgKind::MsgInt4> {
 public:
  static MsgInt4* Create(MsgID id, int value1, int value2, int value3, int value4);
  void Reset() override;
  int Value1_ = 0, Value2_ = 0, Value3_ = 0, Value4_ = 0;
};

class MsgLong final : public MsgOf<MsgLong, MsgKind::MsgLong> {
 public:
  static MsgLong* Create(MsgID id, int64_t value);
  void Reset() override;
  int64_t Value_ = 0;
};

class MsgString final : public MsgOf<MsgString, MsgKind::MsgString> {
 public:
  static MsgString* Create(MsgID id, std::string_view str);
  void Reset() override;
  // The message's own copy, cleared on Reset: a handler that needs the text later must copy it,
  // not keep a view.
  std::string Str_;
};

class MsgString2 final : public MsgOf<MsgString2, MsgKind::MsgString2> {
 public:
  static MsgString2* Create(MsgID id, std::string_view str1, std::string_view str2);
  void Reset() override;
  std::string Str1_, Str2_;
};

class MsgIntVec2 final : public MsgOf<MsgIntVec2, MsgKind::MsgIntVec2> {
 public:
  static MsgIntVec2* Create(MsgID id, int value, Vec2 vec);
  void Reset() override;
  int Value_ = 0;
  // Has no initialiser here, so a new message relies on Vec2's default constructor.
  Vec2 Vec_;
};

class MsgVec final : public MsgOf<MsgVec, MsgKind::MsgVec> {
 public:
  static MsgVec* Create(MsgID id, Vec2 vec);
  void Reset() override;
  Vec2 Vec_;
};

class MsgInt2Vec2 final : public MsgOf<MsgInt2Vec2, MsgKind::MsgInt2Vec2> {
 public:
  static MsgInt2Vec2* Create(MsgID id, int value1, int value2, Vec2 vec);
  void Reset() override;
  int Value1_ = 0, Value2_ = 0;
  Vec2 Vec_;
};

class MsgTaskData final : public MsgOf<MsgTaskData, MsgKind::MsgTaskData> {
 public:
  static MsgTaskData* Create(MsgID id, TaskData* value);
  void Reset() override;
  TaskData* Value_ = nullptr;  // not owned
};

class MsgCallBackBool final : public MsgOf<MsgCallBackBool, MsgKind::MsgCallBackBool> {
 public:
  static MsgCallBackBool* Create(MsgID id, CallBackBool cb);
  void Reset() override;
  // Takes one bool. To report an outcome after the handler has returned, copy the callback out
  // during the call.
  CallBackBool Cb_;
};

class MsgCbVec2Img final : public MsgOf<MsgCbVec2Img, MsgKind::MsgCbVec2Img> {
 public:
  static MsgCbVec2Img* Create(MsgID id, Vec2 start, Vec2 end, CallBack cb, toolkit::UiObject* img,
                              float scale, std::string_view url, int num, int randomDir);
  void Reset() override;
  Vec2 Vec2Start_, Vec2End_;
  CallBack Cb_;
  toolkit::UiObject* Img_ = nullptr;  // the counter icon to pulse on arrival, or null; not owned
  float Scale_ = 0;
  std::string URL_;
  int Num_ = 0;
  int RandomDir_ = 0;
};

class MsgCbVec2 final : public MsgOf<MsgCbVec2, MsgKind::MsgCbVec2> {
 public:
  static MsgCbVec2* Create(MsgID id, Vec2 start, Vec2 end, CallBack cb);
  void Reset() override;
  Vec2 Vec2Start_, Vec2End_;
  CallBack Cb_;
};

class MsgVec2B final : public MsgOf<MsgVec2B, MsgKind::MsgVec2B> {
 public:
  static MsgVec2B* Create(MsgID id, bool flag, Vec2 vec);
  void Reset() override;
  bool Flag_ = false;
  Vec2 Vec_;
};

class MsgTaskType final : public MsgOf<MsgTaskType, MsgKind::MsgTaskType> {
 public:
  static MsgTaskType* Create(MsgID id, TaskType type, int value, bool isAdd);
  void Reset() override;
  // The braces give zero; without them a new object would hold an indeterminate value.
  TaskType TaskType_{};
  int Value_ = 0;
  bool IsAdd_ = false;
};

class MsgStringLong final : public MsgOf<MsgStringLong, MsgKind::MsgStringLong> {
 public:
  static MsgStringLong* Create(MsgID id, std::string_view str, int64_t value);
  void Reset() override;
  std::string Str_;
  int64_t Value_ = 0;
};

class MsgGuide final : public MsgOf<MsgGuide, MsgKind::MsgGuide> {
 public:
  static MsgGuide* Create(MsgID id, int value1, int value2, Vec2 vec, toolkit::UiComponent* com);
  void Reset() override;
  int Value1_ = 0, Value2_ = 0;
  Vec2 Vec_;
  toolkit::UiComponent* Com_ = nullptr;  // not owned
};

class MsgCallBackBoolStr final : public MsgOf<MsgCallBackBoolStr, MsgKind::MsgCallBackBoolStr> {
 public:
  static MsgCallBackBoolStr* Create(MsgID id, CallBackBool cb, std::string_view desc);
  void Reset() override;
  CallBackBool Cb_;
  std::string Desc_;
};

class MsgPhbCb final : public MsgOf<MsgPhbCb, MsgKind::MsgPhbCb> {
 public:
  static MsgPhbCb* Create(MsgID id, std::string_view str, int value, PhbListener cb);
  void Reset() override;
  std::string Str_;
  int Value_ = 0;
  // Unlike the other callbacks, this one returns a bool to its caller.
  PhbListener Cb_;
};
