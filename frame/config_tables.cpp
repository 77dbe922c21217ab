/*
 * Binds the columns of three tables to struct members, hands out one table object of each kind per
 * run, and turns a sound name into a loaded clip. Getting an instance parses nothing, because rows
 * load at the first lookup. A clip request goes from the cache to the row search, then to the
 * asset and audio services, and its outcome is kept under the requested name.
 */
#include "frame/config_tables.h"

#include <memory>

#include "engine/engine.h"
#include "engine/run_state.h"

const std::vector<RecordField<Sound>>& Sound::Fields() {
  static const std::vector<RecordField<Sound>> fields = {Field("ID", &Sound::ID), Field("Name", &Sound::Name),
                                                         Field("URL", &Sound::URL)};
  return fields;
}

const std::vector<RecordField<Task>>& Task::Fields() {
  static const std::vector<RecordField<Task>> fields = {Field("ID", &Task::ID),
                                                        Field("Name", &Task::Name),
                                                        Field("Desc", &Task::Desc),
                                                        Field("bType", &Task::bType),
                                                        Field("StarNum", &Task::StarNum),
                                                        Field("IsDaily", &Task::IsDaily),
                                                        Field("Reward", &Task::Reward),
                                                        Field("IntParams", &Task::IntParams),
                                                        Field("StrParams", &Task::StrParams),
                                                        Field("UICoexist", &Task::UICoexist),
                                                        Field("lv", &Task::lv),
                                                        Field("achievement", &Task::achievement)};
  return fields;
}

const std::vector<RecordField<Theme>>& Theme::Fields() {
  static const std::vector<RecordField<Theme>> fields = {
      Field("ID", &Theme::ID), Field("Index", &Theme::Index), Field("Coin", &Theme::Coin),
      Field("Video", &Theme::Video)};
  return fields;
}

namespace {

// Each table is read once per run, on its first use; the sound table keeps the run's clips.
template <class T>
struct LoadedTable {
  T table;
};

template <class T>
T& Lazy() {
  // The wrapper type differs for each T, so the tables do not share a per-run slot.
  return engine::PerRun<LoadedTable<T>>().table;
}

}  // namespace

SoundTable& SoundTable::Instance() {
  return Lazy<SoundTable>();
}
TaskTable& TaskTable::Instance() {
  return Lazy<TaskTable>();
}
ThemeTable& ThemeTable::Instance() {
  return Lazy<ThemeTable>();
}

const Sound* SoundTable::FindByName(std::string_view name) {
  const auto* rows = GetAll();
  if (!rows) return nullptr;
  // A linear scan, because the index is keyed by ID. With duplicate names the first row wins,
  // while FindRow returns the last row of a repeated key.
  for (const Sound& s : *rows)
    if (s.Name == name) return &s;
  return nullptr;
}

engine::AudioClipPtr SoundTable::GetClip(std::string_view name) {
  // A hit may hold a null clip: that is a remembered failure, returned without another search or
  // log line.
  if (auto it = clips_.find(name); it != clips_.end()) return it->second;
  const Sound* row = FindByName(name);
  engine::AudioClipPtr clip;
  if (row) {
    engine::Engine& e = engine::Engine::Inst();
    if (auto file = e.assets().Resolve(row->URL, {".wav", ".ogg"}))
      clip = e.audio().LoadClip(*file, row->Name);
    if (!clip) e.log().Error("声音文件缺失：" + row->URL);
  }
  // Failures are stored too; otherwise a missing sound would be searched for and logged again at
  // each request.
  clips_.emplace(std::string(name), clip);
  return clip;
}
