/*
 * Turns sound messages into calls on the audio engine and keeps two persistent switches whose 0 or
 * 1 doubles as the playing volume. InitMgr first restores the switches, then registers the
 * listeners, and last starts the background music through its own message. Effects are one-shots,
 * while music and the looping sound each have a source created on first use and reused after that.
 * The vibration manager follows the same pattern with a single switch, checked before each request
 * goes to the phone.
 */
#include "ui/sound_mgr.h"

#include "engine/engine.h"
#include "frame/config_tables.h"
#include "frame/isdk_utils.h"
#include "frame/msg_sender.h"
#include "frame/player_prefs_mgr.h"

namespace {

// A switch is 1 (on) or 0 (off). A stored value of anything else (a damaged store) is no position
// of the switch and reads as on, its default; it would otherwise be taken as a volume.
int StoredSwitch(const char* key) {
  const int v = PlayerPrefsMgr::GetInt(key, 1);
  if (v == 0 || v == 1) return v;
  engine::Engine::Inst().log().Error(std::string("声音开关值不对：") + key + "=" + std::to_string(v));
  return 1;
}

bool IsSwitch(int v) {
  return v == 0 || v == 1;
}

}  // namespace

// Memory and store are written together, so the two agree. The value is not checked here: callers
// pass only 0 or 1.
void SoundMgr::SetSoundOn(int v) {
  SoundOn_ = v;
  PlayerPrefsMgr::SetInt("_SoundValue", v);
}

void SoundMgr::SetMusicOn(int v) {
  MusicOn_ = v;
  PlayerPrefsMgr::SetInt("_BgSoundValue", v);
}

// Built on first use, so a volume change that arrives before any music still has a source to act
// on.
engine::AudioSource& SoundMgr::MusicSource() {
  if (!MusicSource_) {
    MusicSource_ = engine::Engine::Inst().audio().CreateSource("music");
    MusicSource_->SetLoop(true);
  }
  return *MusicSource_;
}

engine::AudioSource& SoundMgr::LoopSource() {
  if (!LoopSource_) {
    LoopSource_ = engine::Engine::Inst().audio().CreateSource("loop");
    LoopSource_->SetLoop(true);
  }
  return *LoopSource_;
}

void SoundMgr::InitMgr() {
  // The setter writes the checked value back, which repairs a damaged store: a stored 7 is logged,
  // read as 1 and saved as 1, so the next start finds a valid switch.
  SetSoundOn(StoredSwitch("_SoundValue"));
  SetMusicOn(StoredSwitch("_BgSoundValue"));
  Listen(MsgID::PlayClipSound, [this](IMsg* m) {
    // With effects off the clip is still started, at volume 0.
    engine::Engine::Inst().audio().PlayOneShot(SoundTable::Instance().GetClip(MsgAs<MsgString>(m).Str_),
                                               static_cast<float>(SoundOn_));
    return MsgRstInt::One();
  });
  Listen(MsgID::StopClipSound, [](IMsg*) -> IMsgResult* {
    engine::Engine::Inst().audio().StopOneShot();
    return nullptr;
  });
  // A switch takes 0 or 1 only; any other value is refused (answered 0) and changes nothing.
  Listen(MsgID::SwitchSoundStatus, [this](IMsg* m) {
    const int v = MsgAs<MsgInt>(m).Value_;
    if (!IsSwitch(v)) return MsgRstInt::Zero();
    SetSoundOn(v);
    return MsgRstInt::One();
  });
  Listen(MsgID::SwitchBgSoundStatus, [this](IMsg* m) {
    const int v = MsgAs<MsgInt>(m).Value_;
    if (!IsSwitch(v)) return MsgRstInt::Zero();
    SetMusicOn(v);
    // Applied to the source at once, so music already playing follows the switch; the clip is
    // neither stopped nor restarted.
    MusicSource().SetVolume(static_cast<float>(MusicOn_));
    return MsgRstInt::One();
  });
  Listen(MsgID::GetSoundStatus, [this](IMsg*) { return MsgRstInt::Create(SoundOn_); });
  Listen(MsgID::GetBgSoundStatus, [this](IMsg*) { return MsgRstInt::Create(MusicOn_); });
  Listen(MsgID::PlayLoopSound, [this](IMsg* m) -> IMsgResult* {
    engine::AudioSource& loop = LoopSource();
    loop.SetClip(SoundTable::Instance().GetClip(MsgAs<MsgString>(m).Str_));
    loop.SetVolume(static_cast<float>(SoundOn_));
    loop.Play();
    return nullptr;
  });
  Listen(MsgID::StopLoopSound, [this](IMsg*) -> IMsgResult* {
    // Tests the pointer instead of calling LoopSource(), so a stop before any loop was played
    // creates no source.
    if (LoopSource_) LoopSource_->Stop();
    return nullptr;
  });
  Listen(MsgID::PlayBgSound, [this](IMsg* m) -> IMsgResult* {
    engine::AudioSource& music = MusicSource();
    music.SetClip(SoundTable::Instance().GetClip(MsgAs<MsgString>(m).Str_));
    music.SetVolume(static_cast<float>(MusicOn_));
    music.Play();
    return nullptr;
  });
  // Has to follow the registrations above, because the listener that plays it is this manager's
  // own.
  MsgSender::SendStr(MsgID::PlayBgSound, "通用-背景音乐");
}

void VibratorMgr::InitMgr() {
  // Only 1 counts as on, here and in the OpenVibrator listener, so a stored 2 reads back as off,
  // just as it was when set.
  Enabled_ = PlayerPrefsMgr::GetInt("OpenVibrator", 1) == 1;
  Listen(MsgID::SetVibrator, [this](IMsg* m) {
    auto& v = MsgAs<MsgInt2>(m);
    // A request dropped because the switch is off or there is no bridge is still answered with
    // one.
    if (Enabled_ && ISDKUtils::inst()) ISDKUtils::inst()->SetVibrator(v.Value1_, v.Value2_);
    return MsgRstInt::One();
  });
  Listen(MsgID::OpenVibrator, [this](IMsg* m) {
    const int v = MsgAs<MsgInt>(m).Value_;
    Enabled_ = v == 1;
    PlayerPrefsMgr::SetInt("OpenVibrator", v);
    return MsgRstInt::One();
  });
  Listen(MsgID::VibratorStatus, [this](IMsg*) { return MsgRstInt::Create(Enabled_ ? 1 : 0); });
}
