#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "frame/config_table.h"

// A sound: code asks for it by Name; URL is the resource path of its audio clip.
struct Sound final : ConfigRecord {
  int32_t ID = 0;
  std::string Name;
  std::string URL;
  int Key() const override { return ID; }
  static const std::vector<RecordField<Sound>>& Fields();
};

// A daily task or achievement level.
struct Task final : ConfigRecord {
  int32_t ID = 0;
  std::string Name;
  std::string Desc;
  int32_t bType = 0;
  int32_t StarNum = 0;
  int32_t IsDaily = 0;
  int32_t Reward = 0;
  int32_t IntParams = 0;
  std::string StrParams;
  int32_t UICoexist = 0;
  int32_t lv = 0;
  std::string achievement;
  int Key() const override { return ID; }
  static const std::vector<RecordField<Task>>& Fields();
};

// A board theme and its price.
struct Theme final : ConfigRecord {
  int32_t ID = 0;
  int32_t Index = 0;
  int32_t Coin = 0;
  int32_t Video = 0;
  bool Free_() const { return Coin == 0 && Video == 0; }
  int Key() const override { return ID; }
  static const std::vector<RecordField<Theme>>& Fields();
};

class SoundTable final : public ConfigTable<Sound> {
 public:
  static SoundTable& Instance();
  bool IsEnabled() const override { return true; }
  std::string_view TableName() const override { return "sound"; }
  const std::vector<Sound>* GetAll() { return LoadRows(); }
  // The first row called `name`, or null.
  const Sound* FindByName(std::string_view name);
  // The audio clip of the first row called `name`; null when no row has the name or its file is
  // missing or not audio. Clips are loaded once and kept.
  engine::AudioClipPtr GetClip(std::string_view name);

 private:
  std::map<std::string, engine::AudioClipPtr, std::less<>> clips_;
};

class TaskTable final : public ConfigTable<Task> {
 public:
  static TaskTable& Instance();
  bool IsEnabled() const override { return true; }
  std::string_view TableName() const override { return "Task"; }
  const std::vector<Task>* GetAll() { return LoadRows(); }
  const Task* Get(int id) { return FindRow(id); }
};

class ThemeTable final : public ConfigTable<Theme> {
 public:
  static ThemeTable& Instance();
  bool IsEnabled() const override { return true; }
  std::string_view TableName() const override { return "theme"; }
  const Theme* Get(int id) { return FindRow(id); }
};
