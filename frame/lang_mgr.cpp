/*
 * Holds the language table and settles the current language on first demand. CurLge fills a
 * per-run text from the store, the device or English, and the name and index lookups go through
 * it. SetLanguage replaces both the text and the stored choice, while Reset empties only the text,
 * which makes the next CurLge decide again.
 */
#include "frame/lang_mgr.h"

#include "engine/engine.h"
#include "engine/run_state.h"
#include "frame/msg_sender.h"
#include "frame/player_prefs_mgr.h"

namespace {
struct CurrentLanguage {
  std::string key;
};
}  // namespace

std::string& LangMgr::Lge_() {
  return engine::PerRun<CurrentLanguage>().key;
}

const std::vector<LangMgr::Language>& LangMgr::Languages() {
  // Each language is listed under its own name, as its speakers write it.
  static const std::vector<Language> languages = {
      {"English", "English", "en"},
      {"ChineseSimplified", "简体中文", "zh-CHS"},
      {"ChineseTraditional", "繁體中文", "zh-TW"},
      {"Russian", "Русский", "ru"},
      {"French", "Français", "fr"},
      {"Spanish", "Español", "es"},
      {"Japanese", "日本語", "ja"},
      {"Arabic", "العربية", "ar"},
      {"Korean", "한국어", "ko"},
      {"Portuguese", "Português", "pt"},
      {"German", "Deutsch", "de"},
      {"Indonesian", "Bahasa Indonesia", "id"},
      {"Vietnamese", "Tiếng Việt", "vi"},
  };
  return languages;
}

// Built once from Languages() in the same order, so an index from CurLgeIndex fits both lists. The
// views point at string literals and stay valid.
const std::vector<std::string_view>& LangMgr::LgeNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> n;
    for (const Language& l : Languages()) n.push_back(l.displayName);
    return n;
  }();
  return names;
}

bool LangMgr::ReadsRightToLeft(std::string_view key) {
  return key == "Arabic";
}

int LangMgr::IndexOf(std::string_view key) {
  const auto& langs = Languages();
  for (size_t i = 0; i < langs.size(); ++i)
    if (langs[i].key == key) return static_cast<int>(i);
  return -1;
}

const std::string& LangMgr::CurLge() {
  if (!Lge_().empty()) return Lge_();
  const std::string& stored = PlayerPrefsMgr::GetString("lge");
  // A stored value that is none of the thirteen keys (a damaged store) counts as no choice.
  if (!stored.empty() && IndexOf(stored) >= 0) {
    Lge_() = stored;
  } else {
    // This fallback is not written to the store here: without a stored choice, a later run follows
    // the device's language at that time.
    const std::string& device = engine::Engine::Inst().info().language;
    Lge_() = IndexOf(device) >= 0 ? device : "English";
  }
  return Lge_();
}

void LangMgr::SetLanguage(std::string_view key) {
  // `key` is taken unchecked; one outside the table makes CurLgeIndex -1 and CurLgeName empty.
  Lge_() = std::string(key);
  PlayerPrefsMgr::SetString("lge", key);
  // Sent last, so a receiver that asks CurLge while handling it already gets the new language.
  MsgSender::SendNil(MsgID::ChangeLge);
}

std::string_view LangMgr::CurLgeName() {
  const int i = CurLgeIndex();
  return i >= 0 ? Languages()[static_cast<size_t>(i)].displayName : std::string_view{};
}

int LangMgr::CurLgeIndex() {
  return IndexOf(CurLge());
}

void LangMgr::Reset() {
  Lge_().clear();
}
