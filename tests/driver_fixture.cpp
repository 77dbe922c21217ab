#include "driver_fixture.h"

void DriverFixture::Start(const std::vector<std::string>& extra) {
  std::vector<std::string> args = {"--store", (dir.path() / "store.db").string()};
  args.insert(args.end(), extra.begin(), extra.end());
  std::string error;
  auto options = ParseDriverOptions(args, error);
  ASSERT_TRUE(options) << error;
  session = std::make_unique<DriverSession>(std::move(*options));
}

void DriverFixture::PastSplash() {
  Do("frames 1");
  Do("wait 2.5");
}

Json DriverFixture::Do(const std::string& line) {
  Json answer = session->Handle(line);
  EXPECT_TRUE(answer.value("ok", false)) << line << " -> " << answer.dump();
  return answer;
}
