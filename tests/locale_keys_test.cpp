// Every text the game shows is a key with a line in each of the thirteen locale files.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "engine/assets.h"
#include "frame/lang_mgr.h"
#include "frame/lang_text.h"
#include "platform/sdl_text_engine.h"

namespace {

namespace fs = std::filesystem;

// The keys that code passes to the lookups as literals, and the tips it sends (the tip shows
// their text in the player's language).
std::set<std::string> KeysInSource() {
  static const std::regex lookup(
      R"re((?:(?:LangText::(?:Get|Localize|Format)|SetMText|MTextFormat)\(|SendStr2?\(\s*MsgID::TextTip,)\s*"([^"]+)")re");
  std::set<std::string> keys;
  for (const char* folder : {"frame", "ui", "board", "level", "economy", "services", "meta", "app"}) {
    const fs::path root = fs::path(PELMORA_SOURCE_DIR) / folder;
    if (!fs::exists(root)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
      const std::string text = *engine::ReadFile(entry.path());
      for (std::sregex_iterator m(text.begin(), text.end(), lookup), end; m != end; ++m) keys.insert((*m)[1]);
    }
  }
  return keys;
}

// The keys the shipped data shows: task descriptions, achievement names, and the localised texts
// and titles of the UI packages.
std::set<std::string> KeysInData() {
  std::set<std::string> keys;
  static const std::regex packageKey(R"re("m(?:text|title)"\s*:\s*"([^"]+)")re");
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(PELMORA_ASSETS_DIR) / "UI")) {
    if (entry.path().extension() != ".json") continue;
    const std::string json = *engine::ReadFile(entry.path());
    for (std::sregex_iterator m(json.begin(), json.end(), packageKey), end; m != end; ++m)
      keys.insert((*m)[1]);
  }
  const std::string text = *engine::ReadFile(fs::path(PELMORA_ASSETS_DIR) / "cfg" / "Task.tsv");
  std::istringstream lines(text);
  std::string line;
  int n = 0;
  while (std::getline(lines, line)) {
    if (++n <= 2 || line.empty()) continue;
    std::vector<std::string> cells;
    std::istringstream row(line);
    for (std::string c; std::getline(row, c, '\t');) cells.push_back(c);
    if (cells.size() > 2 && !cells[2].empty()) keys.insert(cells[2]);
    if (cells.size() > 11 && !cells[11].empty()) keys.insert(cells[11]);
  }
  return keys;
}

TEST(LocaleKeysTest, EveryKeyTheGameUsesIsInEveryLocaleFile) {
  std::set<std::string> keys = KeysInSource();
  for (const std::string& k : KeysInData()) keys.insert(k);
  ASSERT_FALSE(keys.empty());
  for (const auto& lang : LangMgr::Languages()) {
    const fs::path file =
        fs::path(PELMORA_ASSETS_DIR) / "cfg" / "locales" / (std::string(lang.file) + ".txt");
    auto text = engine::ReadFile(file);
    ASSERT_TRUE(text) << file;
    const auto entries = LangText::ParseFile(*text);
    for (const std::string& key : keys) {
      auto it = entries.find(key);
      EXPECT_TRUE(it != entries.end() && !it->second.empty()) << lang.file << " lacks " << key;
    }
  }
}

// Every translation draws with the fonts of the game, without a missing-glyph box.
TEST(LocaleKeysTest, EveryTranslationHasItsGlyphs) {
  SdlTextEngine engine(SdlTextEngine::DefaultFontFiles());
  const fs::path dir = fs::path(PELMORA_ASSETS_DIR) / "cfg" / "locales";
  for (const auto& lang : LangMgr::Languages()) {
    const auto entries = LangText::ParseFile(*engine::ReadFile(dir / (std::string(lang.file) + ".txt")));
    for (const auto& [key, text] : entries)
      EXPECT_EQ(engine.CountMissingGlyphs(text, lang.key, false), 0) << lang.file << ": " << text;
  }
}

TEST(LocaleKeysTest, EveryLocaleFileHasTheSameKeysAsTheChineseOne) {
  const fs::path dir = fs::path(PELMORA_ASSETS_DIR) / "cfg" / "locales";
  const auto chinese = LangText::ParseFile(*engine::ReadFile(dir / "zh-CHS.txt"));
  for (const auto& lang : LangMgr::Languages()) {
    const auto entries = LangText::ParseFile(*engine::ReadFile(dir / (std::string(lang.file) + ".txt")));
    for (const auto& [key, text] : chinese) EXPECT_TRUE(entries.count(key)) << lang.file << " lacks " << key;
    for (const auto& [key, text] : entries)
      EXPECT_TRUE(chinese.count(key)) << lang.file << " has extra " << key;
  }
}

// A key written twice would show whichever line the reader keeps: each key has one line per file.
TEST(LocaleKeysTest, NoLocaleFileHasAKeyTwice) {
  const fs::path dir = fs::path(PELMORA_ASSETS_DIR) / "cfg" / "locales";
  for (const auto& lang : LangMgr::Languages()) {
    std::istringstream lines(*engine::ReadFile(dir / (std::string(lang.file) + ".txt")));
    std::set<std::string> seen;
    for (std::string line; std::getline(lines, line);) {
      const size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      std::string key = line.substr(0, eq);
      while (!key.empty() && std::isspace(static_cast<unsigned char>(key.back()))) key.pop_back();
      while (!key.empty() && std::isspace(static_cast<unsigned char>(key.front()))) key.erase(0, 1);
      EXPECT_TRUE(seen.insert(key).second) << lang.file << " has " << key << " twice";
    }
  }
}

}  // namespace
