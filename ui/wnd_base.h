#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "frame/mgr.h"
#include "toolkit/ui_button.h"
#include "toolkit/ui_component.h"
#include "toolkit/ui_text.h"

// What the window manager sees of a window.
class IWnd {
 public:
  virtual ~IWnd() = default;
  virtual std::string WndName_() const = 0;
  virtual toolkit::UiComponent* GetView() = 0;
  virtual void RefreshCoin(int coins) = 0;
  virtual void ChangeLge() = 0;
  virtual void RefreshHeart(int mode) = 0;
};

// The banner placement a window wants while it is on top: 1 top banner, 2 large top banner,
// 4 bottom banner, 8 large bottom banner.
class IAdsPos {
 public:
  virtual ~IAdsPos() = default;
  virtual uint8_t GetAdsPos() = 0;
};

// A window's entry and exit animations: the exit that matches the entry drawn at random.
class WndTransitions {
 public:
  std::array<toolkit::Transition*, 2> InTrans_{};  // entries may be null
  std::array<toolkit::Transition*, 2> OutTrans_{};
  int TransIndex_ = 0;
  bool hasIn = false, hasOut = false;

  void PlayIn();
  void PlayOut(std::function<void()> done);
};

// The base of every window: builds its view from a package component, keeps the shared top bar and
// bottom panel working, animates in and out. A window object lives for the run and builds a new
// view at each opening from the closed state.
class WndBase : public IWnd, public IAdsPos, public IUpdatable {
 public:
  ~WndBase() override;

  virtual bool UseBatching() { return false; }
  toolkit::UiComponent* GetView() override { return View_.get(); }
  virtual std::string PkgName_() const = 0;
  uint8_t GetAdsPos() override { return 4; }
  virtual void Close();
  virtual bool OnClose();
  virtual bool OnHide();
  void OnUpdate(int) override {}
  void RefreshCoin(int coins) override;
  void RefreshHeart(int mode) override;
  virtual void InitInTrans();
  virtual void InitOutTrans();
  virtual void InitCloseBtn();
  virtual void OnCloseBtn(toolkit::EventContext& e);
  virtual void InitCoinBtn();
  virtual void SetHeart();
  virtual void BindCoinBtn();
  virtual void OnCoinBtn();
  virtual bool OnShow() { return true; }
  virtual bool OnOpen();
  void ChangeLge() override {}
  virtual void RefreshTheme(bool) {}
  // The platform's back key went down while this window is in front. Answers whether the window
  // took the key; one that does not leaves it to the exit window. A window with a close button in
  // its bottom panel closes on it.
  virtual bool OnBackKey();

  void SetView(std::shared_ptr<toolkit::UiComponent> view) { View_ = std::move(view); }
  bool IsOpen() const { return View_ && !View_->isDisposed(); }
  void Open();
  void Hide();
  void Show();
  void EnsureOccluder();
  void InitBtmPanel();
  void SetTitle(std::string_view key, bool flag = false);
  void BlockInput();
  void UnblockInput();
  bool IsInteractive();
  // What a window that closes on the back key does: it closes when it takes input and ignores the
  // key while busy (closing, or a delayed close pending). Either way the key is taken.
  bool CloseOnBackKey();
  // Whether nothing blocks the window's input. Unlike IsInteractive it puts no occluder on a
  // window that has none: asking must not freeze a window that never needed one.
  bool AcceptsInput() const;

  // `f`, made to run only while the opening in which it was made lasts: what a window hands to a
  // flight, a tween, a timer or an advert does nothing once the window has closed, also when it
  // has opened again meanwhile (the callback of the earlier opening must not close the new one).
  template <class F>
  auto WhileOpen(F f) const {
    return [opening = std::weak_ptr<const Opening>(Opening_), f = std::move(f)](auto&&... args) {
      if (!opening.expired()) f(std::forward<decltype(args)>(args)...);
    };
  }

  toolkit::Vec2 CoinIconPos() const { return CoinIconPos_; }
  // Where the coin icon stands now: the target of coin flights (again after the layout turned).
  void FindCoinIcon();

 protected:
  // One opening of the window, from the building of its view to its close: callbacks hold it
  // weakly (WhileOpen).
  struct Opening {};

  WndTransitions Trans_;
  std::shared_ptr<toolkit::UiComponent> View_;
  toolkit::UiButton* CoinBtn_ = nullptr;
  toolkit::UiObject* CoinIcon_ = nullptr;
  toolkit::Vec2 CoinIconPos_;
  toolkit::UiButton* HeartBtn_ = nullptr;
  toolkit::UiObject* HeartCountText_ = nullptr;
  toolkit::Transition* HeartTrans_ = nullptr;
  toolkit::UiObject* UnlimitImg_ = nullptr;
  toolkit::UiObject* HeartIcon_ = nullptr;
  toolkit::UiComponent* BottomPanel_ = nullptr;
  toolkit::UiObject* TitleText_ = nullptr;
  toolkit::UiButton* CloseBtn_ = nullptr;
  bool CloseDelay_ = false;  // a delayed close is pending
  // Counts the closes started and finished: a close's exit animation whose number is no longer
  // current was overtaken by an opening and does nothing when it ends.
  int OutSeq_ = 0;
  bool Closing_ = false;  // a close's exit animation is running
  std::weak_ptr<toolkit::UiObject> Occluder_;

 private:
  // Builds the view and binds it; false when the package has no such component.
  bool Build();
  // Ends an opening whose view lacks a piece the window needs: logged once, the window closed.
  void Abandon(const std::string& why);
  // The opening's callbacks and the delays set on the window end.
  void EndOpening();

  std::shared_ptr<const Opening> Opening_;  // null while closed
  void ClearBindings();
};
