// Tab-separated tables: header names map columns to record members; bad data is logged and defaulted.
#include <gtest/gtest.h>

#include "frame/config_tables.h"
#include "frame/data_marker.h"
#include "frame/settings.h"
#include "test_support.h"

namespace {

// Writes small tab-separated tables as assets, starts the engine, and checks what the table
// singletons return and what gets logged. The fixture's settings set the data marker to "pelmora",
// which the tests of marked tables put into their file text. Each test writes its table before
// StartEngine, so the engine starts with the file in place. The cell and Base64 tests call the
// helpers directly and need no engine. The last fixture points the asset root at the game's real
// assets instead.
class ConfigTableTest : public EngineTest {
 protected:
  void SetUp() override { WriteAsset("settings.json", R"({"data_marker":"pelmora"})"); }
};

TEST_F(ConfigTableTest, EmptyHeaderCellsAreDroppedButEmptyDataCellsAreKept) {
  WriteAsset("cfg/sound.tsv", "people\n\tID\t\tName\tUnknown\n1\tclick\tignored\n2\t\tx\n");
  StartEngine();
  const auto* rows = SoundTable::Instance().GetAll();
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ((*rows)[0].ID, 1);
  EXPECT_EQ((*rows)[0].Name, "click");
  EXPECT_EQ((*rows)[1].ID, 2);
  EXPECT_EQ((*rows)[1].Name, "");  // two tabs in a row leave the default
}

TEST_F(ConfigTableTest, QuotingIsRemovedFromStringCells) {
  struct Case {
    std::string cell, expected;
  };
  // A doubled quote counts as an escaped quote even when it is the whole cell, so two quotes give
  // one quote and not an empty string. A lone quote has no partner and stays.
  const Case cases[] = {
      {"\"a\"\"b\"", "a\"b"}, {"\"\"", "\""}, {"\"x\"", "x"}, {"plain", "plain"}, {"\"", "\""},
  };
  for (const Case& c : cases) EXPECT_EQ(cell::Unquote(c.cell), c.expected) << c.cell;
}

TEST_F(ConfigTableTest, TheLaterOfTwoRowsWithOneKeyWinsTheIndex) {
  // Both rows with ID 3 stay in the row list, hence 3 rows, but Get(3) finds the second, whose
  // Coin and Video are both 0.
  WriteAsset("cfg/theme.tsv", "d\nID\tIndex\tCoin\tVideo\n3\t1\t100\t0\n3\t2\t0\t0\n4\t3\t0\t1\n");
  StartEngine();
  const Theme* three = ThemeTable::Instance().Get(3);
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(three->Index, 2);
  EXPECT_TRUE(three->Free_());
  EXPECT_FALSE(ThemeTable::Instance().Get(4)->Free_());
  EXPECT_EQ(ThemeTable::Instance().LoadRows()->size(), 3u);
  EXPECT_EQ(ThemeTable::Instance().Get(9), nullptr);
}

TEST_F(ConfigTableTest, CrLfAndBlankLinesReadLikePlainLineEnds) {
  WriteAsset("cfg/sound.tsv", "d\r\nID\tName\tURL\r\n\r\n1\ta\tSounds/a\r\n2\tb\tSounds/b\r\n\r\n\r\n");
  StartEngine();
  const auto* rows = SoundTable::Instance().GetAll();
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(rows->size(), 2u);
  // URL is the last column, so a carriage return left on the line would show up here.
  EXPECT_EQ((*rows)[1].URL, "Sounds/b");
  EXPECT_EQ(SoundTable::Instance().FindByName("b")->ID, 2);
}

TEST_F(ConfigTableTest, ABadCellIsLoggedWithItsPlaceAndTheRowIsKept) {
  WriteAsset("cfg/Task.tsv", "d\nID\tReward\tDesc\n1\tlots\tfine\n2\t99999999999\tok\n+3\t 7 \tok\n");
  StartEngine();
  const auto* rows = TaskTable::Instance().GetAll();
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(rows->size(), 3u);
  EXPECT_EQ((*rows)[0].Reward, 0);
  EXPECT_EQ((*rows)[0].Desc, "fine");
  // Row counts file lines from 1, description and header included, so the first data row is 3.
  EXPECT_TRUE(Logged("表数据错误: Row=3 Column=2 Name=Reward Want=Int32 Get=lots"));
  // 99999999999 is above the Int32 maximum of 2147483647.
  EXPECT_TRUE(Logged("Row=4 Column=2 Name=Reward Want=Int32 Get=99999999999"));
  EXPECT_EQ(TaskTable::Instance().Get(3)->Reward, 7);
}

TEST(CellTest, ANumberThatIsNotFiniteIsABadCellAndLeavesTheMember) {
  const char* cells[] = {"inf", "-inf", "nan", "infinity", "1e39", "1e309", "-1e400"};
  for (const char* c : cells) {
    // A start value other than zero shows that a failed parse leaves the member alone and doesn't
    // reset it.
    float single = 2.5f;
    double twice = 2.5;
    EXPECT_FALSE(cell::ToFloat(c, single)) << c;
    EXPECT_EQ(single, 2.5f) << c;
    // 1e39 is too large for a float (about 3.4e38) but fits a double, so only the float parse must
    // fail.
    if (std::string_view(c) != "1e39") {
      EXPECT_FALSE(cell::ToDouble(c, twice)) << c;
      EXPECT_EQ(twice, 2.5) << c;
    }
  }
  float single = 0;
  EXPECT_TRUE(cell::ToFloat(" +1.5 ", single));
  EXPECT_EQ(single, 1.5f);
}

TEST_F(ConfigTableTest, TooFewLinesGiveNoRows) {
  // The blank last line does not count, which leaves two lines and no values.
  WriteAsset("cfg/theme.tsv", "description\nID\tIndex\n\n");
  StartEngine();
  EXPECT_EQ(ThemeTable::Instance().LoadRows(), nullptr);
  EXPECT_EQ(ThemeTable::Instance().Get(1), nullptr);
  EXPECT_TRUE(Logged("表格文件行数错误，【1】属性名称【2】变量名称【3-...】值：theme"));
}

TEST_F(ConfigTableTest, AMissingTableOrAnEmptyNameFailsWithAnErrorLine) {
  StartEngine();
  EXPECT_EQ(SoundTable::Instance().GetAll(), nullptr);
  EXPECT_TRUE(Logged("cfg/sound"));
  EXPECT_FALSE(ConfigParser::Parse<Sound>(""));
  EXPECT_TRUE(Logged("表名有问题"));
}

TEST_F(ConfigTableTest, AMarkedTableIsDecodedFirst) {
  const std::string plain = "d\nID\tName\tURL\n5\t通用-金币\tSounds/coin\n";
  std::string encoded = EncodeBase64(plain);
  // The marker's letters are all valid Base64 characters, so every copy must be removed before
  // decoding, wherever it stands.
  encoded.insert(4, "pelmora");
  encoded += "pelmora";
  WriteAsset("cfg/sound.tsv", encoded);
  StartEngine();
  const Sound* coin = SoundTable::Instance().FindByName("通用-金币");
  ASSERT_NE(coin, nullptr);
  EXPECT_EQ(coin->ID, 5);
}

TEST_F(ConfigTableTest, AMarkedTableWithBrokenBase64FailsToLoad) {
  WriteAsset("cfg/sound.tsv", "pelmora!!not base64!!");
  StartEngine();
  EXPECT_EQ(SoundTable::Instance().GetAll(), nullptr);
  EXPECT_TRUE(Logged("表格文件解码失败：cfg/sound"));
}

TEST(Base64Test, DecodesWhatItEncodesAndRejectsJunk) {
  for (std::string s : {"", "a", "ab", "abc", "abcd", "世界\t\n"})
    EXPECT_EQ(DecodeBase64(EncodeBase64(s)), s);
  // Three characters carry 18 bits: two whole bytes and two spare bits.
  EXPECT_EQ(DecodeBase64("aGk"), "hi");  // padding optional
  EXPECT_EQ(DecodeBase64("aG k=\n"), "hi");
  // One character holds 6 bits, too few for a byte.
  EXPECT_FALSE(DecodeBase64("a"));
  EXPECT_FALSE(DecodeBase64("aGk=x"));
  EXPECT_FALSE(DecodeBase64("a$=="));
}

class ShippedTablesTest : public EngineTest {
 protected:
  void SetUp() override {
    assetsRoot = PELMORA_ASSETS_DIR;
    StartEngine();
  }
};

TEST_F(ShippedTablesTest, LoadCleanlyAndHoldWhatTheGameAsksFor) {
  // These are exact lookup keys, so each spelling must match the Name column.
  const char* sounds[] = {"通用-背景音乐", "通用-点击（界面）", "通用-金币", "连线消除",     "dosts_连线下落",
                          "dots_连线1",    "dots_连线7",        "dots_炸弹", "1010-文字跳动"};
  for (const char* name : sounds) EXPECT_NE(SoundTable::Instance().FindByName(name), nullptr) << name;
  for (int id = 1; id <= 6; ++id) EXPECT_NE(ThemeTable::Instance().Get(id), nullptr) << id;
  EXPECT_TRUE(ThemeTable::Instance().Get(2)->Free_());
  ASSERT_NE(TaskTable::Instance().GetAll(), nullptr);
  EXPECT_FALSE(TaskTable::Instance().GetAll()->empty());
  EXPECT_FALSE(Settings::Get().dataMarker.empty());
  // Checked last, so that errors logged during the lookups above count too.
  for (const auto& [type, text] : logs) EXPECT_NE(type, engine::LogType::Error) << text;
}

}  // namespace
