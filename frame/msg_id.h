#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The kinds of message (frame/msg.h), one bit each: an identifier sent with more than one kind
// names the set.
#define PELMORA_MSG_KINDS(K) \
  K(MsgNil)                  \
  K(MsgInt)                  \
  K(MsgInt2)                 \
  K(MsgInt2Cb)               \
  K(MsgInt3)                 \
  K(MsgInt4)                 \
  K(MsgLong)                 \
  K(MsgString)               \
  K(MsgString2)              \
  K(MsgIntVec2)              \
  K(MsgVec)                  \
  K(MsgInt2Vec2)             \
  K(MsgTaskData)             \
  K(MsgCallBackBool)         \
  K(MsgCbVec2Img)            \
  K(MsgCbVec2)               \
  K(MsgVec2B)                \
  K(MsgTaskType)             \
  K(MsgStringLong)           \
  K(MsgGuide)                \
  K(MsgCallBackBoolStr)      \
  K(MsgPhbCb)

namespace msg_kind_detail {
enum Index {
#define PELMORA_MSG_KIND_INDEX(kind) kind,
  PELMORA_MSG_KINDS(PELMORA_MSG_KIND_INDEX)
#undef PELMORA_MSG_KIND_INDEX
};
}  // namespace msg_kind_detail

enum class MsgKind : uint32_t {
  None = 0,
#define PELMORA_MSG_KIND_BIT(kind) kind = 1u << msg_kind_detail::kind,
  PELMORA_MSG_KINDS(PELMORA_MSG_KIND_BIT)
#undef PELMORA_MSG_KIND_BIT
};

constexpr MsgKind operator|(MsgKind a, MsgKind b) {
  return MsgKind{static_cast<uint32_t>(a) | static_cast<uint32_t>(b)};
}
// Whether the set `kinds` holds `kind`.
constexpr bool Holds(MsgKind kinds, MsgKind kind) {
  return (static_cast<uint32_t>(kinds) & static_cast<uint32_t>(kind)) != 0;
}

// Every message identifier of the game, with its number and the kind of message it is sent with.
// The number and the kind are the whole contract between sender and receiver; names are spelled as
// the game has always spelled them. A few identifiers are sent with either of two kinds: their
// receivers tell the kinds apart (a setting window closed by an integer, a tip with a parameter,
// a window opened with or without a callback).
#define PELMORA_MSG_IDS(X)                         \
  X(CompleteTask, 1, MsgTaskType)                  \
  X(OpenTaskWnd, 2, MsgNil)                        \
  X(TaskRed, 3, MsgInt)                            \
  X(GetTaskRed, 4, MsgNil)                         \
  X(GetCurTask, 5, MsgInt)                         \
  X(TaskList, 6, MsgNil)                           \
  X(ChengjiuTip, 8, MsgTaskData)                   \
  X(ShowScoreTip, 9, MsgInt)                       \
  X(OpenTheme, 10, MsgNil)                         \
  X(ChangeTheme, 11, MsgNil)                       \
  X(ThemeBuy, 12, MsgInt2Cb)                       \
  X(OpenSettingWnd, 13, MsgNil | MsgInt)           \
  X(OpenLanguageWnd, 14, MsgNil)                   \
  X(OpenHelpWnd, 15, MsgNil)                       \
  X(SendEmail, 16, MsgNil)                         \
  X(OpenPrivacyURL, 17, MsgNil)                    \
  X(ChangeLge, 18, MsgNil)                         \
  X(OpenGoodWnd, 19, MsgInt)                       \
  X(SendGood, 20, MsgNil)                          \
  X(CanReview, 21, MsgNil)                         \
  X(OpenPauseWnd, 22, MsgInt)                      \
  X(PlayBeizer, 23, MsgCbVec2Img)                  \
  X(PlayLoopBeizer, 24, MsgCbVec2Img)              \
  X(AdsPos, 25, MsgInt)                            \
  X(ShowVideo, 26, MsgCallBackBool)                \
  X(HasVideo, 27, MsgNil)                          \
  X(HasInterstitialVideo, 28, MsgNil)              \
  X(ShowIntersVideo, 29, MsgCallBackBool)          \
  X(ShowInterstitial, 30, MsgCallBackBool)         \
  X(OpenExitWnd, 32, MsgNil)                       \
  X(OpenSplash, 33, MsgNil)                        \
  X(OpenShop, 34, MsgNil)                          \
  X(OpendShop, 35, MsgNil)                         \
  X(GetCoin, 36, MsgNil)                           \
  X(UseCoin, 37, MsgInt)                           \
  X(InCome, 38, MsgInt)                            \
  X(RefashCoin, 39, MsgInt)                        \
  X(OpenFreeCoins, 41, MsgNil)                     \
  X(OpenFreeGift, 42, MsgNil | MsgInt2Cb)          \
  X(OpenOnlineGift, 43, MsgNil | MsgInt2Cb)        \
  X(PlayClipSound, 44, MsgString)                  \
  X(StopClipSound, 45, MsgNil)                     \
  X(SwitchSoundStatus, 46, MsgInt)                 \
  X(SwitchBgSoundStatus, 47, MsgInt)               \
  X(GetSoundStatus, 48, MsgNil)                    \
  X(GetBgSoundStatus, 49, MsgNil)                  \
  X(PlayLoopSound, 50, MsgString)                  \
  X(StopLoopSound, 51, MsgNil)                     \
  X(PlayBgSound, 52, MsgString)                    \
  X(SetVibrator, 53, MsgInt2)                      \
  X(OpenVibrator, 54, MsgInt)                      \
  X(VibratorStatus, 55, MsgNil)                    \
  X(OnShare, 56, MsgNil)                           \
  X(OpenShareFriend, 57, MsgNil)                   \
  X(AutoOpenWnd, 58, MsgNil)                       \
  X(Pause, 59, MsgNil)                             \
  X(Play, 60, MsgNil)                              \
  X(OpenPhb, 64, MsgNil)                           \
  X(GetPhbInfo, 66, MsgPhbCb)                      \
  X(ReportScore, 68, MsgStringLong)                \
  X(NoClicksForLongTime, 72, MsgNil)               \
  X(InitMgrCtrl, 75, MsgNil)                       \
  X(QlLogLogin, 76, MsgNil)                        \
  X(UmengLog, 77, MsgString2)                      \
  X(UmengLvEnter, 78, MsgInt)                      \
  X(UmengLvSuccess, 79, MsgInt)                    \
  X(UmengLvFail, 80, MsgInt)                       \
  X(OpenStopWnd, 81, MsgNil)                       \
  X(OpenLoading, 84, MsgNil)                       \
  X(TextTip, 85, MsgString | MsgString2)           \
  X(GetTableStatus, 87, MsgNil)                    \
  X(OpenGuide, 89, MsgInt2)                        \
  X(OpenMenuWnd, 118, MsgNil)                      \
  X(SwitchMenu, 119, MsgInt2)                      \
  X(OpenSignWnd, 199, MsgNil)                      \
  X(IsSignDay, 200, MsgNil)                        \
  X(OpenPigWnd, 201, MsgNil)                       \
  X(OpenDadadWnd, 307, MsgNil)                     \
  X(DadadRestart, 308, MsgNil)                     \
  X(DadadExit, 309, MsgNil)                        \
  X(DadadClose, 310, MsgNil)                       \
  X(DadadPOI, 312, MsgInt)                         \
  X(DadadSix, 315, MsgVec)                         \
  X(DadadRefreshProps, 316, MsgNil)                \
  X(OpenDadadPropsWnd, 317, MsgInt)                \
  X(OpenDadadHeart, 318, MsgNil | MsgCallBackBool) \
  X(DadadUseHeart, 319, MsgInt)                    \
  X(DadadAddHeart, 320, MsgInt)                    \
  X(DadadUnlimit, 321, MsgNil)                     \
  X(GetHeart, 322, MsgNil)                         \
  X(GetHeartTime, 323, MsgNil)                     \
  X(OpenLvReward, 324, MsgNil)                     \
  X(OpenStarReward, 325, MsgNil)                   \
  X(RefashHeart, 326, MsgInt)                      \
  X(OpenDadadOverWnd, 327, MsgNil)                 \
  X(OpenDadadFailWnd, 328, MsgNil)                 \
  X(OpenDadadContinueWnd, 330, MsgCallBackBool)    \
  X(DadadWin, 331, MsgNil)                         \
  X(DadadGood, 332, MsgInt)                        \
  X(DadadAddStar, 333, MsgInt)                     \
  X(DadadAddLv, 334, MsgInt)                       \
  X(DadadAddPig, 335, MsgInt)                      \
  X(DadadGetStar, 336, MsgNil)                     \
  X(DadadGetLv, 337, MsgNil)                       \
  X(DadadGetPig, 338, MsgNil)                      \
  X(DadadHowtoplay, 339, MsgCallBackBool)          \
  X(DadadGuideRefresh, 340, MsgNil)                \
  X(DadadTouch, 341, MsgNil)                       \
  X(OpenDadadQuit, 342, MsgCallBackBoolStr)        \
  X(DadadAdd, 343, MsgInt)                         \
  X(DadadOpend, 344, MsgNil)                       \
  X(MoreGameOpen, 345, MsgCallBackBool)            \
  X(MoreGameCanOpen, 346, MsgNil)                  \
  X(RefashMoreGame, 347, MsgNil)                   \
  X(SaveMoreGame, 348, MsgNil)                     \
  X(UpdateMatrixGame, 349, MsgInt)                 \
  X(OnYoutube, 350, MsgNil)                        \
  X(RefashMainMoreGame, 351, MsgNil)               \
  X(GetUnlimitTime, 352, MsgNil)

enum class MsgID : uint16_t {
#define PELMORA_MSG_ENUM(name, number, kinds) name = number,
  PELMORA_MSG_IDS(PELMORA_MSG_ENUM)
#undef PELMORA_MSG_ENUM
};

// The identifier called `name`, or nullopt when there is none.
std::optional<MsgID> MsgIDFromName(std::string_view name);
// The name of an identifier, or "" for a number without a name.
std::string_view MsgIDName(MsgID id);

namespace msg_id_detail {
// The kinds by identifier number, read by the bus on every send.
inline constexpr size_t kIdCount = [] {
  size_t count = 0;
#define PELMORA_MSG_COUNT(name, number, kinds) count = count > (number) ? count : (number) + 1;
  PELMORA_MSG_IDS(PELMORA_MSG_COUNT)
#undef PELMORA_MSG_COUNT
  return count;
}();
inline constexpr std::array<MsgKind, kIdCount> kKindsByNumber = [] {
  using enum MsgKind;  // the table names kinds as the message classes are called
  std::array<MsgKind, kIdCount> table{};
#define PELMORA_MSG_KINDS_ROW(name, number, kinds) table[number] = kinds;
  PELMORA_MSG_IDS(PELMORA_MSG_KINDS_ROW)
#undef PELMORA_MSG_KINDS_ROW
  return table;
}();
}  // namespace msg_id_detail

// The kinds `id` may be sent with; MsgKind::None for a number without a name.
inline MsgKind MsgIDKinds(MsgID id) {
  const auto number = static_cast<size_t>(id);
  return number < msg_id_detail::kIdCount ? msg_id_detail::kKindsByNumber[number] : MsgKind::None;
}
// The name of one kind ("MsgInt"), or "" for a set or none.
std::string_view MsgKindName(MsgKind kind);
// A set of kinds as text: "MsgNil or MsgInt".
std::string MsgKindsText(MsgKind kinds);
