#include "frame/msg_id.h"

#include <algorithm>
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

// The kinds by identifier number, for the check of every send.
constexpr size_t kIdCount = [] {
  size_t count = 0;
  for (const NamedId& n : kIds) count = std::max(count, static_cast<size_t>(n.id) + 1);
  return count;
}();
constexpr std::array<MsgKind, kIdCount> kKindsByNumber = [] {
  std::array<MsgKind, kIdCount> kinds{};
  for (const NamedId& n : kIds) kinds[static_cast<size_t>(n.id)] = n.kinds;
  return kinds;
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

MsgKind MsgIDKinds(MsgID id) {
  const auto number = static_cast<size_t>(id);
  return number < kKindsByNumber.size() ? kKindsByNumber[number] : MsgKind::None;
}

std::string_view MsgKindName(MsgKind kind) {
  for (const auto& [k, name] : kKindNames)
    if (k == kind) return name;
  return {};
}

std::string MsgKindsText(MsgKind kinds) {
  std::string text;
  for (const auto& [k, name] : kKindNames) {
    if (!Holds(kinds, k)) continue;
    if (!text.empty()) text += " or ";
    text += name;
  }
  return text;
}
