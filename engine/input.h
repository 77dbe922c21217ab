#pragma once

#include <functional>
#include <set>
#include <string>

namespace engine {

enum class TouchPhase { Began, Moved, Ended };
enum class Key { Back };

// A touch in screen pixels.
struct TouchEvent {
  TouchPhase phase = TouchPhase::Began;
  int id = 0;
  float x = 0, y = 0;
};

// What the player typed on the keyboard: a piece of text (UTF-8, as the platform's text input
// composed it), or one backspace.
struct TextEvent {
  std::string text;
  bool backspace = false;
};

// Touches and keys from the platform. Touches reach the listener as the host delivers them (at the
// start of a frame); a key pressed now is down during the next frame.
class Input {
 public:
  using TouchListener = std::function<void(const TouchEvent&)>;
  void SetTouchListener(TouchListener listener) { listener_ = std::move(listener); }

  void Touch(TouchPhase phase, int id, float x, float y);
  int touchCount() const { return static_cast<int>(down_.size()); }
  // A touch began since the previous frame (it may have ended already: a quick tap).
  bool touchBeganThisFrame() const { return beganThisFrame_; }

  using TextListener = std::function<void(const TextEvent&)>;
  void SetTextListener(TextListener listener) { textListener_ = std::move(listener); }
  // Typed text and the backspace reach the text listener as the host delivers them.
  void TypeText(std::string text) {
    if (textListener_) textListener_({std::move(text), false});
  }
  void Backspace() {
    if (textListener_) textListener_({{}, true});
  }
  // Whether something on screen takes typed text now (a text field has the focus): the host shows
  // its keyboard or turns its text input on while this holds.
  bool wantsText = false;

  void PressKey(Key key) { pending_.insert(key); }
  bool GetKeyDown(Key key) const { return downThisFrame_.count(key) > 0; }

  // The engine calls these around each frame.
  void BeginFrame() {
    downThisFrame_.swap(pending_);
    pending_.clear();
    beganThisFrame_ = beganPending_;
    beganPending_ = false;
  }
  void EndFrame() { downThisFrame_.clear(); }

 private:
  TouchListener listener_;
  TextListener textListener_;
  std::set<int> down_;
  std::set<Key> pending_, downThisFrame_;
  bool beganPending_ = false, beganThisFrame_ = false;
};

}  // namespace engine
