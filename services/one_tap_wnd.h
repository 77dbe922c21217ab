#pragma once

#include <string>

#include "frame/msg_id.h"
#include "ui/wnd_base.h"

// A question of the package "Falling" with one button: the button sends its message and closes
// the question; the close button or the back key only closes it. The rating question (the store
// page) and the share question (the share text) are two of them.
class OneTapWnd final : public WndBase {
 public:
  struct Question {
    const char* wnd;    // the window's component, and its name
    const char* title;  // localisation keys
    const char* desc;
    const char* button;  // the button's child name
    MsgID send;
  };
  static constexpr Question Good{"_GoodWnd", "点赞", "喜欢这个游戏吗？请给我们评分吧！", "_GoodBtn",
                                 MsgID::SendGood};
  static constexpr Question ShareFriend{"_ShareFriendWnd", "分享", "据说IQ 130的才能可以达到这个水平！",
                                        "_ShareBtn", MsgID::OnShare};

  explicit OneTapWnd(const Question& question) : Question_(question) {}
  std::string PkgName_() const override { return "Falling"; }
  std::string WndName_() const override { return Question_.wnd; }
  uint8_t GetAdsPos() override { return 0; }
  bool OnOpen() override;
  void ChangeLge() override;
  bool OnBackKey() override { return CloseOnBackKey(); }

 private:
  const Question& Question_;
};
