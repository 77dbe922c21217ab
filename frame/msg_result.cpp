/*
 * Makes the pooled answers that handlers hand back: a factory takes an object from its kind's
 * pool, overwrites its value and returns it still owned by the pool. The task list result alone
 * refuses the scalar views, by throwing.
 */
#include "frame/msg_result.h"

#include <cstdio>
#include <stdexcept>

MsgRstInt* MsgRstInt::Create(int value) {
  auto* r = PoolMgr::Get<MsgRstInt>();
  r->Result_ = value;
  return r;
}

MsgRstLong* MsgRstLong::Create(int64_t value) {
  auto* r = PoolMgr::Get<MsgRstLong>();
  r->Result_ = value;
  return r;
}

MsgRstFloat* MsgRstFloat::Create(float value) {
  auto* r = PoolMgr::Get<MsgRstFloat>();
  r->Result_ = value;
  return r;
}

std::string MsgRstFloat::ToStr() const {
  char buf[32];
  // "%g" keeps six significant digits and drops trailing zeros: 0.5 reads "0.5", 1234567 reads
  // "1.23457e+06".
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(Result_));
  return buf;
}

MsgRstBool* MsgRstBool::Create(bool value) {
  auto* r = PoolMgr::Get<MsgRstBool>();
  r->Result_ = value;
  return r;
}

MsgRstStr* MsgRstStr::Create(std::string value) {
  auto* r = PoolMgr::Get<MsgRstStr>();
  r->Result_ = std::move(value);
  return r;
}

MsgRstListTaskData* MsgRstListTaskData::Create(std::vector<TaskData*> list) {
  auto* r = PoolMgr::Get<MsgRstListTaskData>();
  r->Result_ = std::move(list);
  return r;
}

namespace {
// Being noreturn, it lets the four views below end without a return value.
[[noreturn]] void NoScalarView() {
  throw std::logic_error("the task list result has no scalar view");
}
}  // namespace

int MsgRstListTaskData::ToInt() const {
  NoScalarView();
}
bool MsgRstListTaskData::ToBool() const {
  NoScalarView();
}
std::string MsgRstListTaskData::ToStr() const {
  NoScalarView();
}
int64_t MsgRstListTaskData::ToLong() const {
  NoScalarView();
}
