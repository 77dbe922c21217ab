// Stored lists and maps keep their JSON shape across versions.
#include "frame/json_wrappers.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <utility>

#include "frame/settings.h"

namespace {

using StarMap = Serialization<int, int>;

// The value at an index belongs to the key at the same index, so keys [1,2] with values [3,1] mean
// 1→3 and 2→1. The text is compared character for character, which makes the field names and their
// order part of the stored form.
TEST(JsonWrappersTest, AMapWritesParallelKeyAndValueArraysAndReadsBack) {
  StarMap stars(std::map<int, int>{{1, 3}, {2, 1}});
  const std::string text = JsonUtil::toJson(stars);
  EXPECT_EQ(text, R"({"keys":[1,2],"values":[3,1]})");
  EXPECT_EQ(JsonUtil::fromJson<StarMap>(text)->ToDictionary(), stars.ToDictionary());
}

// Key 3 has no value at its index, so it is dropped without an error.
TEST(JsonWrappersTest, UnequalArraysPairTheShorterLength) {
  auto map = JsonUtil::fromJson<StarMap>(R"({"keys":[1,2,3],"values":[9,8]})");
  EXPECT_EQ(map->ToDictionary(), (std::map<int, int>{{1, 9}, {2, 8}}));
}

// A repeated key throws; neither value is picked over the other.
TEST(JsonWrappersTest, AKeyGivenTwiceFailsToRead) {
  EXPECT_ANY_THROW(JsonUtil::fromJson<StarMap>(R"({"keys":[1,1],"values":[2,3]})"));
}

TEST(JsonWrappersTest, ListsReadFromTheirWrapperOrABareArray) {
  Serialization<std::string> list(std::vector<std::string>{"a", "b"});
  EXPECT_EQ(JsonUtil::toJson(list), R"({"target":["a","b"]})");
  EXPECT_EQ(JsonUtil::fromJson<std::vector<int>>("[4,5]"), (std::vector<int>{4, 5}));
  // The text null reads as an empty result without throwing, so a caller has to test the result
  // before using it. Text cut off in the middle throws instead.
  EXPECT_FALSE(JsonUtil::fromJson<Serialization<std::string>>("null"));
  EXPECT_ANY_THROW(JsonUtil::fromJson<std::vector<int>>("[4,"));
}

TEST(JsonWrappersTest, ANumberThatDoesNotFitAnIntegerFailsToRead) {
  struct Case {
    const char* number;
    bool reads;
    int value;
  };
  // The fraction is dropped before the range is checked: -2147483648.5 becomes -2147483648 and
  // fits, while 2147483648.0 is still one too big. 4294967297 and 18446744073709551615 would turn
  // into 1 and -1 if they were merely cut to 32 bits, so they show that the reader refuses instead
  // of wrapping. The lowest int is written as -2147483647 - 1 because 2147483648 is not an int
  // literal.
  const Case cases[] = {
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"1.9", true, 1},
      {"-2147483648.5", true, -2147483647 - 1},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"4294967297", false, 0},
      {"18446744073709551615", false, 0},
      {"2147483648.0", false, 0},
      {"1e300", false, 0},
      {"-1e300", false, 0},
  };
  // The number as the element of each stored shape that holds integers.
  using Reader = std::function<int(const std::string&)>;
  // Each reader puts the number into a text of its shape and hands back the integer read from that
  // place. The map readers fix the other half of the pair at 1, so only the number under test can
  // fail.
  const std::pair<const char*, Reader> readers[] = {
      {"bare list",
       [](const std::string& n) { return JsonUtil::fromJson<std::vector<int>>("[" + n + "]")->at(0); }},
      {"list",
       [](const std::string& n) {
         return JsonUtil::fromJson<Serialization<int>>(R"({"target":[)" + n + "]}")->ToList().at(0);
       }},
      {"map key",
       [](const std::string& n) {
         return JsonUtil::fromJson<StarMap>(R"({"keys":[)" + n + R"(],"values":[1]})")
             ->ToDictionary()
             .begin()
             ->first;
       }},
      {"map value",
       [](const std::string& n) {
         return JsonUtil::fromJson<StarMap>(R"({"keys":[1],"values":[)" + n + "]}")->ToDictionary().at(1);
       }},
  };
  for (const Case& c : cases)
    for (const auto& [shape, read] : readers) {
      // Only std::out_of_range passes here; a syntax or type error thrown for the same number
      // would fail the test.
      if (c.reads)
        EXPECT_EQ(read(c.number), c.value) << shape << " " << c.number;
      else
        EXPECT_THROW(read(c.number), std::out_of_range) << shape << " " << c.number;
    }
}

// Pairs is a vector and not a map, so that a key given twice keeps both of its values and the
// order of the text is checked too.
TEST(JsonWrappersTest, ADamagedMapSalvagesEveryPairThatReads) {
  using Pairs = std::vector<std::pair<int, int>>;
  struct Case {
    const char* text;
    Pairs pairs;
    bool damaged;
  };
  // Pairs are matched by index before bad ones are left out. In keys [1,"x",3,4] with values
  // [3,1,null,2], index 1 loses its key and index 2 its value, leaving 1→3 and 4→2 with nothing
  // shifted. A bad key past the last value costs no pair but still counts as damage, since the
  // plain reader refuses it.
  const Case cases[] = {
      {R"({"keys":[1,2],"values":[3,1]})", {{1, 3}, {2, 1}}, false},
      {R"({"keys":[1,2,3],"values":[9,8]})", {{1, 9}, {2, 8}}, false},  // unequal: the shorter length
      {"null", {}, false},
      {R"({"keys":[1,2,2,3],"values":[3,1,2,2]})", {{1, 3}, {2, 1}, {2, 2}, {3, 2}}, true},  // a key twice
      {R"({"keys":[1,"x",3,4],"values":[3,1,null,2]})", {{1, 3}, {4, 2}}, true},             // bad pairs
      {R"({"keys":[1,2147483648],"values":[3,1]})", {{1, 3}}, true},                         // too big
      {R"({"keys":[1,"x"],"values":[3]})", {{1, 3}}, true},  // a bad element past the pairs
      {R"({"keys":[1],"values":{}})", {}, true},
      {"[1,2]", {}, true},
      {"{broken", {}, true},
  };
  for (const Case& c : cases) {
    const JsonUtil::SalvagedMap<int, int> salvaged = JsonUtil::SalvageMap<int, int>(c.text);
    EXPECT_EQ(salvaged.pairs, c.pairs) << c.text;
    EXPECT_EQ(!salvaged.damage.empty(), c.damaged) << c.text;
    // Only whether the plain reader throws matters here, so its result is dropped. For null it
    // returns nothing but does not throw, which counts as reading.
    bool strictReads = true;
    try {
      JsonUtil::fromJson<StarMap>(c.text);
    } catch (const std::exception&) {
      strictReads = false;
    }
    EXPECT_EQ(strictReads, !c.damaged) << c.text;  // damaged exactly when the plain reader refuses
  }
}

TEST(SettingsTest, BadSettingsReportTheErrorAndLeaveEverythingEmpty) {
  std::string error;
  Settings s = Settings::Parse(R"({"privacy_url": 5})", &error);
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(s.privacyUrl.empty());
  // Emptied so that the check below can only see an error from the second Parse.
  error.clear();
  s = Settings::Parse(R"({"data_marker":"abcdefg","ad_unit_ids":{"InterIds":["x"]}})", &error);
  EXPECT_TRUE(error.empty());
  EXPECT_EQ(s.dataMarker, "abcdefg");
  EXPECT_EQ(s.adUnitIds.at("InterIds"), (std::vector<std::string>{"x"}));
}

TEST(SettingsTest, ATextThatIsNotAJsonObjectIsRefused) {
  // All of these are valid JSON, so the refusal comes from the outermost value not being an
  // object. Even an array around a good object is refused.
  for (const char* text : {"null", "[]", "[{\"data_marker\":\"abcdefg\"}]", "5", "\"settings\"", "true"}) {
    std::string error;
    const Settings s = Settings::Parse(text, &error);
    EXPECT_FALSE(error.empty()) << text;
    EXPECT_TRUE(s.dataMarker.empty()) << text;
  }
  // An empty object is accepted: absent fields are no error.
  std::string error;
  Settings::Parse("{}", &error);
  EXPECT_TRUE(error.empty());
}

}  // namespace
