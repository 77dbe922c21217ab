// Stored lists and maps keep their JSON shape across versions.
#include "frame/json_wrappers.h"

#include <gtest/gtest.h>

#include "frame/settings.h"

namespace {

using StarMap = Serialization<int, int>;

TEST(JsonWrappersTest, AMapWritesParallelKeyAndValueArraysAndReadsBack) {
  StarMap stars(std::map<int, int>{{1, 3}, {2, 1}});
  const std::string text = JsonUtil::toJson(stars);
  EXPECT_EQ(text, R"({"keys":[1,2],"values":[3,1]})");
  EXPECT_EQ(JsonUtil::fromJson<StarMap>(text)->ToDictionary(), stars.ToDictionary());
}

TEST(JsonWrappersTest, UnequalArraysPairTheShorterLength) {
  auto map = JsonUtil::fromJson<StarMap>(R"({"keys":[1,2,3],"values":[9,8]})");
  EXPECT_EQ(map->ToDictionary(), (std::map<int, int>{{1, 9}, {2, 8}}));
}

TEST(JsonWrappersTest, AKeyGivenTwiceFailsToRead) {
  EXPECT_ANY_THROW(JsonUtil::fromJson<StarMap>(R"({"keys":[1,1],"values":[2,3]})"));
}

TEST(JsonWrappersTest, ListsReadFromTheirWrapperOrABareArray) {
  Serialization<std::string> list(std::vector<std::string>{"a", "b"});
  EXPECT_EQ(JsonUtil::toJson(list), R"({"target":["a","b"]})");
  EXPECT_EQ(JsonUtil::fromJson<std::vector<int>>("[4,5]"), (std::vector<int>{4, 5}));
  EXPECT_FALSE(JsonUtil::fromJson<Serialization<std::string>>("null"));
  EXPECT_ANY_THROW(JsonUtil::fromJson<std::vector<int>>("[4,"));
}

TEST(SettingsTest, BadSettingsReportTheErrorAndLeaveEverythingEmpty) {
  std::string error;
  Settings s = Settings::Parse(R"({"privacy_url": 5})", &error);
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(s.privacyUrl.empty());
  error.clear();
  s = Settings::Parse(R"({"data_marker":"abcdefg","ad_unit_ids":{"InterIds":["x"]}})", &error);
  EXPECT_TRUE(error.empty());
  EXPECT_EQ(s.dataMarker, "abcdefg");
  EXPECT_EQ(s.adUnitIds.at("InterIds"), (std::vector<std::string>{"x"}));
}

}  // namespace
