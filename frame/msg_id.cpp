#include "frame/msg_id.h"

#include <array>
#include <utility>

namespace {

struct NamedId {
  std::string_view name;
  MsgID id;
};

constexpr NamedId kIds[] = {
#define PELMORA_MSG_ROW(name, number) {#name, MsgID::name},
    PELMORA_MSG_IDS(PELMORA_MSG_ROW)
#undef PELMORA_MSG_ROW
};

}  // namespace

std::optional<MsgID> MsgIDFromName(std::string_view name) {
  for (const NamedId& n : kIds)
    if (n.name == name) return n.id;
  return std::nullopt;
}

std::string_view MsgIDName(MsgID id) {
  for (const NamedId& n : kIds)
    if (n.id == id) return n.name;
  return {};
}
