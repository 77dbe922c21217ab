/*
 * Builds a driver session inside the test process and feeds it text commands. Start must run
 * first, since the other methods reach the session through Do. The two flags are read only in
 * Start.
 */
#include "driver_fixture.h"

std::vector<std::string> LessonsGiven() {
  std::vector<std::string> options;
  for (int lv = 1; lv <= 6; ++lv) {
    options.push_back("--pref");
    options.push_back("DADAD_GUIDE" + std::to_string(lv) + "=int:1");
  }
  return options;
}

void DriverFixture::Start(const std::vector<std::string>& extra) {
  std::vector<std::string> args = {"--store", (dir.path() / "store.db").string()};
  if (!lessonsDue) {
    const std::vector<std::string> given = LessonsGiven();
    args.insert(args.end(), given.begin(), given.end());
  }
  if (!menuStarts) args.insert(args.end(), {"--pref", "_ONCE_LOAD=int:0"});
  args.insert(args.end(), extra.begin(), extra.end());
  std::string error;
  auto options = ParseDriverOptions(args, error);
  // A failed parse returns here, so an earlier session stays in place.
  ASSERT_TRUE(options) << error;
  session.reset();  // a game that starts again on the store ends the one before: one game holds a store
  session = std::make_unique<DriverSession>(std::move(*options));
}

void DriverFixture::PastSplash() {
  Do("frames 1");
  Do("wait 2.5");
}

void DriverFixture::PastIntro() {
  auto started = [this] {
    const Json lv = Do("level");
    return lv.contains("start") && lv["start"].get<bool>();
  };
  // Gives up after 100 waits of 0.1, 10 in all.
  for (int k = 0; k < 100 && !started(); ++k) Do("wait 0.1");
  ASSERT_TRUE(started()) << "the level did not start after its intro";
}

Json DriverFixture::Do(const std::string& line) {
  Json answer = session->Handle(line);
  // A missing "ok" counts as failure; ASSERT_TRUE cannot be used in a function that returns a
  // value.
  EXPECT_TRUE(answer.value("ok", false)) << line << " -> " << answer.dump();
  return answer;
}
