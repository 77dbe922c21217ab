#pragma once

#include <memory>

#include "engine/audio.h"
#include "frame/mgr.h"
#include "frame/msg_handler.h"

// Plays sound effects, one looping sound and the background music by sound name, and keeps the
// player's two switches: effects ("_SoundValue") and music ("_BgSoundValue"), 1 on, 0 off.
class SoundMgr final : public MsgHandlerBase, public IMgr {
 public:
  void InitMgr() override;

  int soundOn() const { return SoundOn_; }
  int musicOn() const { return MusicOn_; }

 private:
  void SetSoundOn(int v);
  void SetMusicOn(int v);
  engine::AudioSource& MusicSource();
  engine::AudioSource& LoopSource();

  int SoundOn_ = 1;  // volume factor of effects and of the looping sound
  int MusicOn_ = 1;  // volume of the music
  std::unique_ptr<engine::AudioSource> MusicSource_;
  std::unique_ptr<engine::AudioSource> LoopSource_;
};

// Forwards vibration requests to the phone while the player's switch ("OpenVibrator") is on.
class VibratorMgr final : public MsgHandlerBase, public IMgr {
 public:
  void InitMgr() override;
  bool enabled() const { return Enabled_; }

 private:
  bool Enabled_ = true;
};
