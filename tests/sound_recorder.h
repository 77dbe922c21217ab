#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "frame/msg.h"
#include "frame/msg_handler.h"

// Records the sounds and vibrations the game asks for, in order, as the sound manager would get them.
class SoundRecorder : public MsgHandlerBase {
 public:
  SoundRecorder() {
    Listen(MsgID::PlayClipSound, [this](IMsg* m) -> IMsgResult* {
      sounds.push_back(static_cast<MsgString*>(m)->Str_);
      return nullptr;
    });
    Listen(MsgID::SetVibrator, [this](IMsg* m) -> IMsgResult* {
      auto* v = static_cast<MsgInt2*>(m);
      vibrations.emplace_back(v->Value1_, v->Value2_);
      return nullptr;
    });
  }
  int Count(const std::string& sound) const {
    return static_cast<int>(std::count(sounds.begin(), sounds.end(), sound));
  }

  std::vector<std::string> sounds;
  std::vector<std::pair<int, int>> vibrations;
};
