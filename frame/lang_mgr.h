#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The display languages and the current one. The current language is the player's choice stored
// under "lge", else the device's language when it is one of the thirteen, else English.
class LangMgr {
 public:
  struct Language {
    std::string_view key;          // the device-language name: "English", "ChineseSimplified", ...
    std::string_view displayName;  // how the language names itself
    std::string_view file;         // text file under cfg/locales/
  };
  // The thirteen languages in list order (the order the language window shows them).
  static const std::vector<Language>& Languages();

  static const std::string& CurLge();
  // Makes `key` current, stores it under "lge" and sends ChangeLge.
  static void SetLanguage(std::string_view key);
  static std::string_view CurLgeName();
  static int CurLgeIndex();

  // Whether the language of `key` reads right to left (Arabic): the windows are then laid out
  // mirrored.
  static bool ReadsRightToLeft(std::string_view key);

  // The index of a language key, or -1.
  static int IndexOf(std::string_view key);
  static const std::vector<std::string_view>& LgeNames();

  // Forgets the current language, so that the next question reads the store again.
  static void Reset();

 private:
  static std::string& Lge_();  // the bound run's current language; empty until first asked
};
