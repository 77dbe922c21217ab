#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Every message identifier of the game, with its number. The number is the whole contract between
// sender and receiver; names are spelled as the game has always spelled them.
#define PELMORA_MSG_IDS(X)     \
  X(CompleteTask, 1)           \
  X(OpenTaskWnd, 2)            \
  X(TaskRed, 3)                \
  X(GetTaskRed, 4)             \
  X(GetCurTask, 5)             \
  X(TaskList, 6)               \
  X(ChengjiuTip, 8)            \
  X(ShowScoreTip, 9)           \
  X(OpenTheme, 10)             \
  X(ChangeTheme, 11)           \
  X(ThemeBuy, 12)              \
  X(OpenSettingWnd, 13)        \
  X(OpenLanguageWnd, 14)       \
  X(OpenHelpWnd, 15)           \
  X(SendEmail, 16)             \
  X(OpenPrivacyURL, 17)        \
  X(ChangeLge, 18)             \
  X(OpenGoodWnd, 19)           \
  X(SendGood, 20)              \
  X(CanReview, 21)             \
  X(OpenPauseWnd, 22)          \
  X(PlayBeizer, 23)            \
  X(PlayLoopBeizer, 24)        \
  X(AdsPos, 25)                \
  X(ShowVideo, 26)             \
  X(HasVideo, 27)              \
  X(HasInterstitialVideo, 28)  \
  X(ShowIntersVideo, 29)       \
  X(ShowInterstitial, 30)      \
  X(OpenExitWnd, 32)           \
  X(OpenSplash, 33)            \
  X(OpenShop, 34)              \
  X(OpendShop, 35)             \
  X(GetCoin, 36)               \
  X(UseCoin, 37)               \
  X(InCome, 38)                \
  X(RefashCoin, 39)            \
  X(OpenFreeCoins, 41)         \
  X(OpenFreeGift, 42)          \
  X(OpenOnlineGift, 43)        \
  X(PlayClipSound, 44)         \
  X(StopClipSound, 45)         \
  X(SwitchSoundStatus, 46)     \
  X(SwitchBgSoundStatus, 47)   \
  X(GetSoundStatus, 48)        \
  X(GetBgSoundStatus, 49)      \
  X(PlayLoopSound, 50)         \
  X(StopLoopSound, 51)         \
  X(PlayBgSound, 52)           \
  X(SetVibrator, 53)           \
  X(OpenVibrator, 54)          \
  X(VibratorStatus, 55)        \
  X(OnShare, 56)               \
  X(OpenShareFriend, 57)       \
  X(AutoOpenWnd, 58)           \
  X(Pause, 59)                 \
  X(Play, 60)                  \
  X(OpenPhb, 64)               \
  X(GetPhbInfo, 66)            \
  X(ReportScore, 68)           \
  X(NoClicksForLongTime, 72)   \
  X(InitMgrCtrl, 75)           \
  X(QlLogLogin, 76)            \
  X(UmengLog, 77)              \
  X(UmengLvEnter, 78)          \
  X(UmengLvSuccess, 79)        \
  X(UmengLvFail, 80)           \
  X(OpenStopWnd, 81)           \
  X(OpenLoading, 84)           \
  X(TextTip, 85)               \
  X(GetTableStatus, 87)        \
  X(OpenGuide, 89)             \
  X(OpenMenuWnd, 118)          \
  X(SwitchMenu, 119)           \
  X(OpenSignWnd, 199)          \
  X(IsSignDay, 200)            \
  X(OpenPigWnd, 201)           \
  X(OpenDadadWnd, 307)         \
  X(DadadRestart, 308)         \
  X(DadadExit, 309)            \
  X(DadadClose, 310)           \
  X(DadadPOI, 312)             \
  X(DadadSix, 315)             \
  X(DadadRefreshProps, 316)    \
  X(OpenDadadPropsWnd, 317)    \
  X(OpenDadadHeart, 318)       \
  X(DadadUseHeart, 319)        \
  X(DadadAddHeart, 320)        \
  X(DadadUnlimit, 321)         \
  X(GetHeart, 322)             \
  X(GetHeartTime, 323)         \
  X(OpenLvReward, 324)         \
  X(OpenStarReward, 325)       \
  X(RefashHeart, 326)          \
  X(OpenDadadOverWnd, 327)     \
  X(OpenDadadFailWnd, 328)     \
  X(OpenDadadContinueWnd, 330) \
  X(DadadWin, 331)             \
  X(DadadGood, 332)            \
  X(DadadAddStar, 333)         \
  X(DadadAddLv, 334)           \
  X(DadadAddPig, 335)          \
  X(DadadGetStar, 336)         \
  X(DadadGetLv, 337)           \
  X(DadadGetPig, 338)          \
  X(DadadHowtoplay, 339)       \
  X(DadadGuideRefresh, 340)    \
  X(DadadTouch, 341)           \
  X(OpenDadadQuit, 342)        \
  X(DadadAdd, 343)             \
  X(DadadOpend, 344)           \
  X(MoreGameOpen, 345)         \
  X(MoreGameCanOpen, 346)      \
  X(RefashMoreGame, 347)       \
  X(SaveMoreGame, 348)         \
  X(UpdateMatrixGame, 349)     \
  X(OnYoutube, 350)            \
  X(RefashMainMoreGame, 351)

enum class MsgID : uint16_t {
#define PELMORA_MSG_ENUM(name, number) name = number,
  PELMORA_MSG_IDS(PELMORA_MSG_ENUM)
#undef PELMORA_MSG_ENUM
};

// The identifier called `name`, or nullopt when there is none.
std::optional<MsgID> MsgIDFromName(std::string_view name);
// The name of an identifier, or "" for a number without a name.
std::string_view MsgIDName(MsgID id);
