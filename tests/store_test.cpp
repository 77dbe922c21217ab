// The cached store front end and the SQLite store behind it.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/sqlite_store.h"
#include "frame/player_prefs_mgr.h"
#include "test_support.h"

namespace {

// Passes everything to the real store and counts the writes and batches that reach it.
class CountingStore final : public engine::KeyValueStore {
 public:
  explicit CountingStore(std::unique_ptr<engine::KeyValueStore> inner) : inner_(std::move(inner)) {}
  std::optional<int> GetInt(std::string_view k) override { return inner_->GetInt(k); }
  std::optional<std::string> GetString(std::string_view k) override { return inner_->GetString(k); }
  void SetInt(std::string_view k, int v) override {
    ++writes;
    inner_->SetInt(k, v);
  }
  void SetString(std::string_view k, std::string_view v) override {
    ++writes;
    inner_->SetString(k, v);
  }
  void BeginBatch() override {
    ++batches;
    inner_->BeginBatch();
  }
  void CommitBatch() override { inner_->CommitBatch(); }
  static inline int writes = 0;
  static inline int batches = 0;

 private:
  std::unique_ptr<engine::KeyValueStore> inner_;
};

class PlayerPrefsTest : public EngineTest {
 protected:
  void SetUp() override {
    CountingStore::writes = CountingStore::batches = 0;
    wrapStore = [](std::unique_ptr<engine::KeyValueStore> s) {
      return std::make_unique<CountingStore>(std::move(s));
    };
    StartEngine();
    eng().mainObject().AddComponent<PlayerPrefsMgr>();
  }
};

TEST_F(PlayerPrefsTest, TheFirstFallbackIsCachedLikeAStoredValue) {
  EXPECT_EQ(PlayerPrefsMgr::GetInt("absent", 5), 5);
  EXPECT_EQ(PlayerPrefsMgr::GetInt("absent", 7), 5);
  EXPECT_EQ(PlayerPrefsMgr::GetString("absent"), "");
}

TEST_F(PlayerPrefsTest, ASetIsReadAtOnceAndStoredAtTheNextFlush) {
  PlayerPrefsMgr::SetInt("lv", 1);
  EXPECT_EQ(PlayerPrefsMgr::GetInt("lv", 0), 1);
  EXPECT_FALSE(eng().store().GetInt("lv"));
  Frame(500);
  EXPECT_FALSE(eng().store().GetInt("lv"));
  Frame(501);
  EXPECT_EQ(eng().store().GetInt("lv"), 1);
}

TEST_F(PlayerPrefsTest, TenSetsInASecondWriteOnceWithTheLastValue) {
  for (int i = 1; i <= 10; ++i) PlayerPrefsMgr::SetInt("coins", i * 10);
  for (int i = 0; i < 70; ++i) Frame(16);
  EXPECT_EQ(CountingStore::writes, 1);
  EXPECT_EQ(CountingStore::batches, 1);
  EXPECT_EQ(eng().store().GetInt("coins"), 100);
}

TEST_F(PlayerPrefsTest, SaveNowFlushesInTheNextFrame) {
  PlayerPrefsMgr::SetString("name", "ada", true);
  EXPECT_FALSE(eng().store().GetString("name"));
  Frame(16);
  EXPECT_EQ(eng().store().GetString("name"), "ada");
}

TEST_F(PlayerPrefsTest, IntegersAndStringsOfOneKeyAreApart) {
  PlayerPrefsMgr::SetInt("k", 3);
  PlayerPrefsMgr::SetString("k", "three");
  PlayerPrefsMgr::Flush();
  EXPECT_EQ(eng().store().GetInt("k"), 3);
  EXPECT_EQ(eng().store().GetString("k"), "three");
}

TEST_F(PlayerPrefsTest, PausingLosingFocusAndQuittingFlush) {
  struct Case {
    const char* name;
    std::function<void(engine::Engine&)> event;
  };
  const Case cases[] = {
      {"pause", [](engine::Engine& e) { e.SetPaused(true); }},
      {"focus lost", [](engine::Engine& e) { e.SetFocus(false); }},
      {"quit", [](engine::Engine& e) { e.Quit(); }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string key = "key" + std::to_string(++n);
    PlayerPrefsMgr::SetInt(key, n);
    c.event(eng());
    EXPECT_EQ(eng().store().GetInt(key), n);
    eng().SetPaused(false);
  }
}

TEST_F(PlayerPrefsTest, AKilledProcessLosesOnlyWhatWasNotFlushed) {
  PlayerPrefsMgr::SetInt("kept", 1);
  PlayerPrefsMgr::Flush();
  PlayerPrefsMgr::SetInt("lost", 2);
  StopEngine();
  engine::SqliteStore reopened(storeFile(), nullptr);
  EXPECT_EQ(reopened.GetInt("kept"), 1);
  EXPECT_FALSE(reopened.GetInt("lost"));
}

class SqliteStoreTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::filesystem::path file() const { return dir.path() / "nested" / "store.db"; }
};

TEST_F(SqliteStoreTest, ValuesSurviveReopeningAndBatchesCommitTogether) {
  {
    engine::SqliteStore store(file(), nullptr);
    store.BeginBatch();
    store.SetInt("a", -7);
    store.SetString("b", "世界 \"quoted\" ' ; DROP TABLE ints; --");
    store.SetString("", "empty key");
    store.CommitBatch();
    store.SetInt("a", 8);  // outside a batch: written at once
  }
  engine::SqliteStore store(file(), nullptr);
  EXPECT_EQ(store.GetInt("a"), 8);
  EXPECT_EQ(store.GetString("b"), "世界 \"quoted\" ' ; DROP TABLE ints; --");
  EXPECT_EQ(store.GetString(""), "empty key");
  EXPECT_FALSE(store.GetInt("b"));
  EXPECT_TRUE(store.movedAside().empty());
}

TEST_F(SqliteStoreTest, AFileThatIsNoDatabaseIsMovedAsideAndKept) {
  std::filesystem::create_directories(file().parent_path());
  {
    std::ofstream out(file());
    out << "this is not a database, but it might be the player's only copy";
  }
  engine::Log log;
  log.SetEcho(false);
  std::string error;
  log.Subscribe([&](engine::LogType, std::string_view m, std::string_view) { error = m; });
  engine::SqliteStore store(file(), &log);
  ASSERT_FALSE(store.movedAside().empty());
  EXPECT_TRUE(std::filesystem::exists(store.movedAside()));
  EXPECT_NE(error.find(store.movedAside().string()), std::string::npos);
  EXPECT_FALSE(store.GetInt("anything"));
  store.SetInt("fresh", 1);
  EXPECT_EQ(store.GetInt("fresh"), 1);
  std::ifstream kept(store.movedAside());
  std::string first;
  kept >> first;
  EXPECT_EQ(first, "this");
}

}  // namespace
