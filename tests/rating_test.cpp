// The rating question: asked with 1 at once, otherwise only after six minutes of play in a run
// by a player who never went to the store page; its rate button goes there and remembers it.
// The share question: its button shares.
#include <gtest/gtest.h>

#include "home_fixture.h"

namespace {

class RatingTest : public HomeTest {
 protected:
  bool Asked(const char* wnd = "_GoodWnd") {
    const std::vector<std::string> w = Windows();
    return std::find(w.begin(), w.end(), wnd) != w.end();
  }
};

TEST_F(RatingTest, TheQuestionWaitsForSixMinutesOfPlayAndTheRateButtonGoesToTheStore) {
  Home();
  Do("send OpenGoodWnd 0");
  Do("wait 1");
  EXPECT_FALSE(Asked());
  Do("wait 360");
  Do("send OpenGoodWnd 0");
  Do("wait 1");
  ASSERT_TRUE(Asked());
  Do("tap /_GoodWnd/_GoodBtn");
  Do("wait 1");
  EXPECT_FALSE(Asked());
  EXPECT_EQ(Int("_OpenedStore"), 1);
  EXPECT_TRUE(Do("send CanReview")["result"]["bool"].get<bool>());
  // Once the store page was opened, time no longer asks; asking with 1 still does.
  Do("send OpenGoodWnd 0");
  Do("wait 1");
  EXPECT_FALSE(Asked());
  Do("send OpenGoodWnd 1");
  Do("wait 1");
  EXPECT_TRUE(Asked());
  Do("key back");
  Do("wait 1");
  EXPECT_FALSE(Asked());
}

TEST_F(RatingTest, TheShareQuestionSharesAndCountsTheShareTask) {
  Home();
  Do("send OpenShareFriend");
  Do("wait 1");
  ASSERT_TRUE(Asked("_ShareFriendWnd"));
  Do("tap /_ShareFriendWnd/_ShareBtn");
  Do("wait 1");
  EXPECT_FALSE(Asked("_ShareFriendWnd"));
  const Json list = Json::parse(Do("store get TaskDataMgr str")["value"].get<std::string>());
  int shared = -1;
  for (const Json& e : list["target"])
    if (e["_Data"]["bType"] == 3) shared = e["_Progress"];
  EXPECT_EQ(shared, 1);
}

}  // namespace
