/*
 * Answers the GetTableStatus message with a flag that InitMgr sets before it starts listening.
 */
#include "frame/table_status_mgr.h"

void TableStatusMgr::InitMgr() {
  Ready_ = true;
  Listen(MsgID::GetTableStatus, [this](IMsg*) { return MsgRstBool::Create(Ready_); });
}
