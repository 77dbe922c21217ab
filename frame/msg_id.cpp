/*
 * Translates between message identifiers, message kinds and their spelled names by scanning two
 * tables built at compile time from the lists in msg_id.h. A row added to those lists therefore
 * reaches these lookups with no edit here.
 */
#include "frame/msg_id.h"

#include <array>
#include <utility>

namespace {

struct NamedId {
  std::string_view name;
  MsgID id;
  MsgKind kinds;
};

constexpr auto kIds = [] {
  using enum MsgKind;  // the table names kinds as the message classes are called
  return std::to_array<NamedId>({
#define PELMORA_MSG_ROW(name, number, kinds) {#name, MsgID::name, kinds},
      PELMORA_MSG_IDS(PELMORA_MSG_ROW)
#undef PELMORA_MSG_ROW
  });
}();

constexpr std::pair<MsgKind, std::string_view> kKindNames[] = {
#define PELMORA_MSG_KIND_NAME(kind) {MsgKind::kind, #kind},
    PELMORA_MSG_KINDS(PELMORA_MSG_KIND_NAME)
#undef PELMORA_MSG_KIND_NAME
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

std::string_view MsgKindName(MsgKind kind) {
  for (const auto& [k, name] : kKindNames)
    if (k == kind) return name;
  return {};
}

std::string MsgKindsText(MsgKind kinds) {
  std::string text;
  for (const auto& [k, name] : kKindNames) {
    // Tests one bit per row, so names come out in list order: TextTip's set, bits 7 and 8, gives
    // "MsgString or MsgString2", and None gives "".
    if (!Holds(kinds, k)) continue;
    if (!text.empty()) text += " or ";
    text += name;
  }
  return text;
}
