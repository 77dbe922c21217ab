// The current language and text lookup by Chinese key.
#include <gtest/gtest.h>

#include "frame/lang_mgr.h"
#include "frame/lang_text.h"
#include "frame/msg_bus.h"
#include "frame/player_prefs_mgr.h"
#include "test_support.h"

namespace {

// Each test calls Start itself with the device language it needs, after SetUp has written the
// locale files. There is no French file, which the missing file test relies on.
class LangTest : public EngineTest {
 protected:
  void SetUp() override {
    // The placeholders are part of the key, so a lookup has to spell them exactly as the file
    // does.
    WriteAsset("cfg/locales/en.txt", "得分{0}=Score {0}\n开始=Start\n{0}后{1}{2}=Next life in {0}: {1}{2}\n");
    WriteAsset("cfg/locales/de.txt", "得分{0}=Punkte {0}\n开始=Los\n");
    WriteAsset("cfg/locales/ja.txt", "開始=\n");
  }
  void Start(std::string device) {
    StartEngine(1767268800000, 0, std::move(device));
    eng().mainObject().AddComponent<PlayerPrefsMgr>();
  }
};

TEST_F(LangTest, TheDeviceLanguageIsUsedWithoutBeingStored) {
  Start("German");
  EXPECT_EQ(LangMgr::CurLge(), "German");
  EXPECT_EQ(LangText::Localize("开始"), "Los");
  // Flushed first, so that a choice set but not yet written to the store would show up in the
  // check below.
  PlayerPrefsMgr::Flush();
  EXPECT_FALSE(eng().store().GetString("lge"));
}

TEST_F(LangTest, AnUnlistedDeviceLanguageFallsBackToEnglish) {
  Start("Klingon");
  EXPECT_EQ(LangMgr::CurLge(), "English");
  EXPECT_EQ(LangMgr::CurLgeName(), "English");
}

TEST_F(LangTest, AStoredChoiceWinsAndAnUnknownOneCountsAsNone) {
  WriteAsset("unused", "");
  Start("German");
  PlayerPrefsMgr::SetString("lge", "Japanese");
  EXPECT_EQ(LangMgr::CurLge(), "Japanese");
  // Counted from zero in the order of LangMgr::Languages(): English is 0 and Japanese 6, so
  // reordering that list changes this number.
  EXPECT_EQ(LangMgr::CurLgeIndex(), 6);
  // Makes the next CurLge work the language out again from the stored value instead of answering
  // with the Japanese found above.
  LangMgr::Reset();
  PlayerPrefsMgr::SetString("lge", "Elvish");
  EXPECT_EQ(LangMgr::CurLge(), "German");
}

TEST_F(LangTest, SetLanguageStoresLoadsTheNewFileAndTellsTheWindows) {
  Start("English");
  // The bus and the counter are declared before the listener, so they outlive it; its handler
  // holds the counter by reference.
  MsgBus bus;
  int told = 0;
  class Windows : public MsgHandlerBase {
   public:
    explicit Windows(int& told) {
      Listen(MsgID::ChangeLge, [&told](IMsg*) {
        ++told;
        return MsgRstInt::One();
      });
    }
  } windows(told);
  // Looked up before the change so that the English texts are in use; the later "Los" then proves
  // they were replaced.
  EXPECT_EQ(LangText::Localize("开始"), "Start");
  LangMgr::SetLanguage("German");
  EXPECT_EQ(told, 1);
  EXPECT_EQ(LangText::Localize("开始"), "Los");
  PlayerPrefsMgr::Flush();
  EXPECT_EQ(eng().store().GetString("lge"), "German");
}

// Get answers a missing key with null and logs it, while Localize falls back to the key, so only
// callers of Get need a null check.
TEST_F(LangTest, AMissingKeyIsLoggedAndShowsTheKey) {
  Start("English");
  EXPECT_EQ(LangText::Get("没有"), nullptr);
  EXPECT_TRUE(Logged("没查到：没有"));
  EXPECT_EQ(LangText::Localize("没有"), "没有");
  EXPECT_EQ(LangText::Localize(""), "");
}

TEST_F(LangTest, AMissingFileLeavesEveryKeyUntranslated) {
  Start("French");
  EXPECT_EQ(LangText::Localize("开始"), "开始");
  EXPECT_TRUE(Logged("cfg/locales/fr"));
}

// The key is in the file with nothing after the equals sign, so Get finds an entry, yet Localize
// treats the empty text like a missing one.
TEST_F(LangTest, AnEmptyTextShowsTheKey) {
  Start("Japanese");
  ASSERT_NE(LangText::Get("開始"), nullptr);
  EXPECT_EQ(LangText::Localize("開始"), "開始");
}

TEST_F(LangTest, FormatFillsNumberedPlaceholders) {
  Start("English");
  EXPECT_EQ(LangText::Format("得分{0}", 1200), "Score 1200");
  const std::string_view args[] = {"a", "b"};
  std::string out = "what was there before";
  // This takes the pattern itself, not a key, and replaces what out held. With two arguments only
  // {0} and {1} are filled; {2} and {x} stay as written.
  LangText::FormatPlaceholders(out, "{1}-{0}-{2}-{x}", args, 2);
  EXPECT_EQ(out, "b-a-{2}-{x}");
}

// Arguments of every kind fill their placeholders, and a text formatted again at the same length
// (a countdown) is written where the last one was.
TEST_F(LangTest, FormatIntoTakesEveryKindOfArgumentAndKeepsItsBuffer) {
  Start("English");
  const std::string life = "life";
  std::string out;
  LangText::FormatInto(out, "{0}后{1}{2}", "04:59", life, std::string_view("!"));
  EXPECT_EQ(out, "Next life in 04:59: life!");
  const char* buffer = out.data();
  // "life5" is as long as "life!", so the whole text keeps its length and must land in the same
  // buffer.
  LangText::FormatInto(out, "{0}后{1}{2}", "04:58", life, 5);
  EXPECT_EQ(out, "Next life in 04:58: life5");
  EXPECT_EQ(out.data(), buffer);
  // {1} and {2} touch in the English text, so 2.5, written with six decimals as 2.500000, runs
  // straight into the 3.
  LangText::FormatInto(out, "{0}后{1}{2}", -7, 2.5, 3u);
  EXPECT_EQ(out, "Next life in -7: 2.5000003");
  LangText::FormatInto(out, "未翻译{0}", 1);  // no text: the key itself is the pattern
  EXPECT_EQ(out, "未翻译1");
}

// The language list names every language as its own speakers write it.
TEST(LanguageNamesTest, EachLanguageIsNamedInItself) {
  const std::vector<std::pair<std::string_view, std::string_view>> expected = {
      {"English", "English"},
      {"ChineseSimplified", "简体中文"},
      {"ChineseTraditional", "繁體中文"},
      {"Russian", "Русский"},
      {"French", "Français"},
      {"Spanish", "Español"},
      {"Japanese", "日本語"},
      {"Arabic", "العربية"},
      {"Korean", "한국어"},
      {"Portuguese", "Português"},
      {"German", "Deutsch"},
      {"Indonesian", "Bahasa Indonesia"},
      {"Vietnamese", "Tiếng Việt"},
  };
  // An ASSERT, because the loop below indexes both lists by the size of expected. The order is
  // checked as well as the names.
  ASSERT_EQ(LangMgr::Languages().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].first);
    EXPECT_EQ(LangMgr::Languages()[i].key, expected[i].first);
    EXPECT_EQ(LangMgr::LgeNames()[i], expected[i].second);
  }
}

TEST(LocaleFileTest, ParsesKeysTrimmedAndTextsAsTheyStand) {
  // The text ends at a second equals sign, so a=b=c gives "b". The first entry for a key wins: " a
  // =x " trims to the same key and is ignored, as is a=second.
  const auto entries = LangText::ParseFile("a=b=c\r\n a =x \nno equals here\na=second\n=empty key\n");
  EXPECT_EQ(entries.at("a"), "b");
  EXPECT_EQ(entries.count("no equals here"), 0u);
  EXPECT_EQ(entries.at(""), "empty key");
  // Parsed alone so that no earlier entry hides it: the key loses its spaces while the text keeps
  // its trailing one.
  const auto spaced = LangText::ParseFile(" a =x \n");
  EXPECT_EQ(spaced.at("a"), "x ");
}

}  // namespace
