/*
 * Fills and empties the pooled messages that carry a payload. Each Create gets its object from
 * Take, which has already set the identifier, and writes only the payload; the matching Reset puts
 * every field back to the value a new object starts with. A field added to a message therefore
 * needs a line in both, or a reused object could show the previous sender's value.
 */
#include "frame/msg.h"

// Create fills every payload field; Reset clears them (strings keep their buffers for the next use).

MsgInt* MsgInt::Create(MsgID id, int value) {
  MsgInt* m = Take(id);
  m->Value_ = value;
  return m;
}
void MsgInt::Reset() {
  ID_ = MsgID{0};
  Value_ = 0;
}

MsgInt2* MsgInt2::Create(MsgID id, int value1, int value2) {
  MsgInt2* m = Take(id);
  m->Value1_ = value1;
  m->Value2_ = value2;
  return m;
}
void MsgInt2::Reset() {
  ID_ = MsgID{0};
  Value1_ = Value2_ = 0;
}

MsgInt2Cb* MsgInt2Cb::Create(MsgID id, int value1, int value2, CallBack cb) {
  MsgInt2Cb* m = Take(id);
  m->Value1_ = value1;
  m->Value2_ = value2;
  // Moved, so the captured state is not copied again. A handler that wants to call it after
  // returning must take its own copy.
  m->Cb_ = std::move(cb);
  return m;
}
void MsgInt2Cb::Reset() {
  ID_ = MsgID{0};
  Value1_ = Value2_ = 0;
  // Assigning null destroys the callable with its captures; otherwise an idle message in the pool
  // would keep captured objects alive.
  Cb_ = nullptr;
}

MsgInt3* MsgInt3::Create(MsgID id, int value1, int value2, int value3) {
  MsgInt3* m = Take(id);
  m->Value1_ = value1;
  m->Value2_ = value2;
  m->Value3_ = value3;
  return m;
}
void MsgInt3::Reset() {
  ID_ = MsgID{0};
  Value1_ = Value2_ = Value3_ = 0;
}

// All four arguments are plain ints, so the compiler accepts a swapped pair: senders and handlers
// must agree on the order.
MsgInt4* MsgInt4::Create(MsgID id, int value1, int value2, int value3, int value4) {
  MsgInt4* m = Take(id);
  m->Value1_ = value1;
  m->Value2_ = value2;
  m->Value3_ = value3;
  m->Value4_ = value4;
  return m;
}
void MsgInt4::Reset() {
  ID_ = MsgID{0};
  Value1_ = Value2_ = Value3_ = Value4_ = 0;
}

// For values beyond int: 3000000000 fits here but not in a MsgInt.
MsgLong* MsgLong::Create(MsgID id, int64_t value) {
  MsgLong* m = Take(id);
  m->Value_ = value;
  return m;
}
void MsgLong::Reset() {
  ID_ = MsgID{0};
  Value_ = 0;
}

MsgString* MsgString::Create(MsgID id, std::string_view str) {
  MsgString* m = Take(id);
  // The characters are copied, so the sender's text needs to last only until Create returns, and a
  // temporary string will do.
  m->Str_.assign(str);
  return m;
}
void MsgString::Reset() {
  ID_ = MsgID{0};
  Str_.clear();
}

MsgString2* MsgString2::Create(MsgID id, std::string_view str1, std::string_view str2) {
  MsgString2* m = Take(id);
  m->Str1_.assign(str1);
  m->Str2_.assign(str2);
  return m;
}
void MsgString2::Reset() {
  ID_ = MsgID{0};
  Str1_.clear();
  Str2_.clear();
}

MsgIntVec2* MsgIntVec2::Create(MsgID id, int value, Vec2 vec) {
  MsgIntVec2* m = Take(id);
  m->Value_ = value;
  m->Vec_ = vec;
  return m;
}
void MsgIntVec2::Reset() {
  ID_ = MsgID{0};
  Value_ = 0;
  Vec_ = {};
}

MsgVec* MsgVec::Create(MsgID id, Vec2 vec) {
  MsgVec* m = Take(id);
  m->Vec_ = vec;
  return m;
}
void MsgVec::Reset() {
  ID_ = MsgID{0};
  Vec_ = {};
}

MsgInt2Vec2* MsgInt2Vec2::Create(MsgID id, int value1, int value2, Vec2 vec) {
  MsgInt2Vec2* m = Take(id);
  m->Value1_ = value1;
  m->Value2_ = value2;
  m->Vec_ = vec;
  return m;
}
void MsgInt2Vec2::Reset() {
  ID_ = MsgID{0};
  Value1_ = Value2_ = 0;
  Vec_ = {};
}

MsgTaskData* MsgTaskData::Create(MsgID id, TaskData* value) {
  MsgTaskData* m = Take(id);
  // Only the pointer is stored: the record must stay alive until the dispatch is over.
  m->Value_ = value;
  return m;
}
void MsgTaskData::Reset() {
  ID_ = MsgID{0};
  // Dropped so that a pooled message cannot lead to a record deleted in the meantime.
  Value_ = nullptr;
}

MsgCallBackBool* MsgCallBackBool::Create(MsgID id, CallBackBool cb) {
  MsgCallBackBool* m = Take(id);
  m->Cb_ = std::move(cb);
  return m;
}
void MsgCallBackBool::Reset() {
  ID_ = MsgID{0};
  Cb_ = nullptr;
}

// Ownership differs by argument: the callback is moved in, the address text copied, the image only
// borrowed. Start and end share a type, so their order matters.
MsgCbVec2Img* MsgCbVec2Img::Create(MsgID id, Vec2 start, Vec2 end, CallBack cb, toolkit::UiObject* img,
                                   float scale, std::string_view url, int num, int randomDir) {
  MsgCbVec2Img* m = Take(id);
  m->Vec2Start_ = start;
  m->Vec2End_ = end;
  m->Cb_ = std::move(cb);
  m->Img_ = img;
  m->Scale_ = scale;
  m->URL_.assign(url);
  m->Num_ = num;
  m->RandomDir_ = randomDir;
  return m;
}
void MsgCbVec2Img::Reset() {
  ID_ = MsgID{0};
  Vec2Start_ = Vec2End_ = {};
  Cb_ = nullptr;
  Img_ = nullptr;
  // Zero like the field's initialiser, not a neutral 1; the real scale comes from each Create.
  Scale_ = 0;
  URL_.clear();
  Num_ = RandomDir_ = 0;
}

MsgCbVec2* MsgCbVec2::Create(MsgID id, Vec2 start, Vec2 end, CallBack cb) {
  MsgCbVec2* m = Take(id);
  m->Vec2Start_ = start;
  m->Vec2End_ = end;
  m->Cb_ = std::move(cb);
  return m;
}
void MsgCbVec2::Reset() {
  ID_ = MsgID{0};
  Vec2Start_ = Vec2End_ = {};
  Cb_ = nullptr;
}

// The flag comes before the vector, the reverse of the order in the class name.
MsgVec2B* MsgVec2B::Create(MsgID id, bool flag, Vec2 vec) {
  MsgVec2B* m = Take(id);
  m->Flag_ = flag;
  m->Vec_ = vec;
  return m;
}
void MsgVec2B::Reset() {
  ID_ = MsgID{0};
  Flag_ = false;
  Vec_ = {};
}

MsgTaskType* MsgTaskType::Create(MsgID id, TaskType type, int value, bool isAdd) {
  MsgTaskType* m = Take(id);
  m->TaskType_ = type;
  m->Value_ = value;
  m->IsAdd_ = isAdd;
  return m;
}
void MsgTaskType::Reset() {
  ID_ = MsgID{0};
  // The enum's zero value, whether or not an enumerator has that number.
  TaskType_ = TaskType{};
  Value_ = 0;
  IsAdd_ = false;
}

MsgStringLong* MsgStringLong::Create(MsgID id, std::string_view str, int64_t value) {
  MsgStringLong* m = Take(id);
  m->Str_.assign(str);
  m->Value_ = value;
  return m;
}
void MsgStringLong::Reset() {
  ID_ = MsgID{0};
  Str_.clear();
  Value_ = 0;
}

MsgGuide* MsgGuide::Create(MsgID id, int value1, int value2, Vec2 vec, toolkit::UiComponent* com) {
  MsgGuide* m = Take(id);
  m->Value1_ = value1;
  m->Value2_ = value2;
  m->Vec_ = vec;
  // Stored without being read, so a null component reaches the handler as null.
  m->Com_ = com;
  return m;
}
void MsgGuide::Reset() {
  ID_ = MsgID{0};
  Value1_ = Value2_ = 0;
  Vec_ = {};
  Com_ = nullptr;
}

MsgCallBackBoolStr* MsgCallBackBoolStr::Create(MsgID id, CallBackBool cb, std::string_view desc) {
  MsgCallBackBoolStr* m = Take(id);
  m->Cb_ = std::move(cb);
  m->Desc_.assign(desc);
  return m;
}
void MsgCallBackBoolStr::Reset() {
  ID_ = MsgID{0};
  Cb_ = nullptr;
  Desc_.clear();
}

MsgPhbCb* MsgPhbCb::Create(MsgID id, std::string_view str, int value, PhbListener cb) {
  MsgPhbCb* m = Take(id);
  m->Str_.assign(str);
  m->Value_ = value;
  // The listener leaves the message at Reset; a handler that answers later has to keep a copy.
  m->Cb_ = std::move(cb);
  return m;
}
void MsgPhbCb::Reset() {
  ID_ = MsgID{0};
  Str_.clear();
  Value_ = 0;
  Cb_ = nullptr;
}
