/*
 * Looks up texts in the current language and fills in their placeholders. Get compares the loaded
 * language with LangMgr::CurLge on each call and reloads the table when they differ, so a language
 * change needs no call here. LocalizedView falls back to the key, and its result is the pattern
 * that FormatPlaceholders expands.
 */
#include "frame/lang_text.h"

#include <cctype>

#include "engine/engine.h"
#include "engine/run_state.h"
#include "frame/lang_mgr.h"

LangText::Loaded& LangText::Texts() {
  return engine::PerRun<Loaded>();
}

std::unordered_map<std::string, std::string> LangText::ParseFile(std::string_view text) {
  std::unordered_map<std::string, std::string> entries;
  size_t start = 0;
  while (start < text.size()) {
    // A "\r\n" ending yields an extra empty line, which the test for "=" drops.
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view key = line.substr(0, eq);
    while (!key.empty() && std::isspace(static_cast<unsigned char>(key.front()))) key.remove_prefix(1);
    while (!key.empty() && std::isspace(static_cast<unsigned char>(key.back()))) key.remove_suffix(1);
    std::string_view rest = line.substr(eq + 1);
    // The line " a = b=c" gives the key "a" and the text " b", leading blank included.
    std::string_view value = rest.substr(0, rest.find('='));
    entries.try_emplace(std::string(key), std::string(value));
  }
  return entries;
}

const std::string* LangText::Get(std::string_view key) {
  const std::string& current = LangMgr::CurLge();
  Loaded& loaded = Texts();
  if (loaded.LoadedLge_ != current) {
    // Noted before loading, so a missing file is tried and logged once, not at each lookup; keys
    // then go unfound until the language changes.
    loaded.LoadedLge_ = current;
    // Pointers and views handed out for the previous language end here.
    loaded.Texts_.clear();
    const int index = LangMgr::IndexOf(current);
    if (index >= 0) {
      const auto& lang = LangMgr::Languages()[static_cast<size_t>(index)];
      if (auto text = engine::Engine::Inst().assets().LoadText("cfg/locales/" + std::string(lang.file))) {
        for (auto& [k, v] : ParseFile(*text)) loaded.Texts_.emplace(k, std::move(v));
      } else {
        engine::Engine::Inst().log().Error("语言文件缺失：cfg/locales/" + std::string(lang.file));
      }
    }
  }
  if (auto it = loaded.Texts_.find(key); it != loaded.Texts_.end()) return &it->second;
  engine::Engine::Inst().log().Error("没查到：" + std::string(key));
  return nullptr;
}

std::string_view LangText::LocalizedView(std::string_view key) {
  if (key.empty()) return key;
  const std::string* text = Get(key);
  return text && !text->empty() ? std::string_view(*text) : key;
}

void LangText::FormatPlaceholders(std::string& out, std::string_view pattern, const std::string_view* args,
                                  size_t count) {
  // `out` is emptied first, so neither `pattern` nor an argument may view its text.
  out.clear();
  out.reserve(pattern.size());
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{') {
      const size_t close = pattern.find('}', i);
      if (close != std::string_view::npos && close > i + 1) {
        size_t n = 0;
        bool digits = true;
        for (size_t j = i + 1; j < close; ++j) {
          if (pattern[j] < '0' || pattern[j] > '9')
            digits = false;
          else
            n = n * 10 + static_cast<size_t>(pattern[j] - '0');
        }
        // With the single argument "50", "{0}/{1}" becomes "50/{1}": a number without an argument
        // stays as written, as do "{}" and "{a}".
        if (digits && n < count) {
          out += args[n];
          // Continues after the brace without scanning the inserted text, so an argument
          // containing "{0}" is not expanded again.
          i = close;
          continue;
        }
      }
    }
    out.push_back(pattern[i]);
  }
}
