// The cached store front end and the SQLite store behind it.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#include "engine/memory_store.h"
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
  bool SetInt(std::string_view k, int v) override {
    ++writes;
    return inner_->SetInt(k, v);
  }
  bool SetString(std::string_view k, std::string_view v) override {
    ++writes;
    return inner_->SetString(k, v);
  }
  bool BeginBatch() override {
    ++batches;
    return inner_->BeginBatch();
  }
  bool CommitBatch() override { return inner_->CommitBatch(); }
  std::string LastError() const override { return inner_->LastError(); }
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

// The log lines of one kind that hold `fragment`.
int CountLogged(const std::vector<std::pair<engine::LogType, std::string>>& logs, engine::LogType type,
                std::string_view fragment) {
  int n = 0;
  for (const auto& [t, text] : logs) n += t == type && text.find(fragment) != std::string::npos;
  return n;
}

// What the tests below set while the store refused, as the store file holds it afterwards.
void ExpectInFile(const std::filesystem::path& storeFile, int coins, int lv) {
  engine::SqliteStore file(storeFile, nullptr);
  EXPECT_EQ(file.GetInt("coins"), coins);
  EXPECT_EQ(file.GetInt("lv"), lv);
  EXPECT_EQ(file.GetString("name"), "ada");
}

constexpr std::string_view kWriteFails = "存档写入失败";
constexpr std::string_view kWriteRecovered = "存档写入已恢复";

// Passes everything to the real store, but refuses to start a batch, to write or to commit while
// told to. A batch is held back until its commit, so a refused batch leaves nothing in the file.
class RefusingStore final : public engine::KeyValueStore {
 public:
  enum class Refuse { Nothing, Batches, Writes, Commits };
  static inline Refuse refuse = Refuse::Nothing;

  explicit RefusingStore(std::unique_ptr<engine::KeyValueStore> inner) : inner_(std::move(inner)) {}
  std::optional<int> GetInt(std::string_view k) override { return inner_->GetInt(k); }
  std::optional<std::string> GetString(std::string_view k) override { return inner_->GetString(k); }
  bool SetInt(std::string_view k, int v) override {
    return Write([k = std::string(k), v](KeyValueStore& s) { return s.SetInt(k, v); });
  }
  bool SetString(std::string_view k, std::string_view v) override {
    return Write([k = std::string(k), v = std::string(v)](KeyValueStore& s) { return s.SetString(k, v); });
  }
  bool BeginBatch() override {
    if (refuse == Refuse::Batches) return false;
    inBatch_ = true;
    return true;
  }
  bool CommitBatch() override {
    std::vector<std::function<bool(KeyValueStore&)>> batch = std::move(pending_);
    pending_.clear();
    inBatch_ = false;
    if (refuse == Refuse::Commits) return false;
    bool written = inner_->BeginBatch();
    for (auto& w : batch) written = written && w(*inner_);
    return inner_->CommitBatch() && written;
  }
  std::string LastError() const override { return "refused for the test"; }

 private:
  bool Write(std::function<bool(KeyValueStore&)> write) {
    if (refuse == Refuse::Writes) return false;
    if (!inBatch_) return write(*inner_);
    pending_.push_back(std::move(write));
    return true;
  }
  std::unique_ptr<engine::KeyValueStore> inner_;
  std::vector<std::function<bool(KeyValueStore&)>> pending_;
  bool inBatch_ = false;
};

struct RefusalCase {
  const char* name;
  RefusingStore::Refuse refuse;
  friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

class RefusedFlushTest : public EngineTest, public ::testing::WithParamInterface<RefusalCase> {
 protected:
  void SetUp() override {
    RefusingStore::refuse = RefusingStore::Refuse::Nothing;
    wrapStore = [](std::unique_ptr<engine::KeyValueStore> s) {
      return std::make_unique<RefusingStore>(std::move(s));
    };
    StartEngine();
    eng().mainObject().AddComponent<PlayerPrefsMgr>();
  }
  void TearDown() override { RefusingStore::refuse = RefusingStore::Refuse::Nothing; }
};

TEST_P(RefusedFlushTest, EveryValueReachesTheFileOnceTheStoreWritesAgainAndTheLogSaysSoOnce) {
  PlayerPrefsMgr::SetInt("coins", 10);
  PlayerPrefsMgr::SetString("name", "ada");
  RefusingStore::refuse = GetParam().refuse;
  Frame(1001);
  PlayerPrefsMgr::SetInt("coins", 20);  // changed while the store refuses
  PlayerPrefsMgr::SetInt("lv", 3);      // new while the store refuses
  Frame(1001);
  Frame(1001);
  EXPECT_FALSE(eng().store().GetInt("coins"));
  EXPECT_FALSE(eng().store().GetString("name"));
  EXPECT_EQ(CountLogged(logs, engine::LogType::Error, kWriteFails), 1);
  EXPECT_TRUE(Logged("refused for the test"));
  EXPECT_EQ(PlayerPrefsMgr::GetInt("coins"), 20);  // memory keeps the newest values meanwhile

  RefusingStore::refuse = RefusingStore::Refuse::Nothing;
  Frame(1001);
  Frame(1001);
  EXPECT_EQ(CountLogged(logs, engine::LogType::Log, kWriteRecovered), 1);
  EXPECT_EQ(CountLogged(logs, engine::LogType::Error, kWriteFails), 1);
  StopEngine();
  ExpectInFile(storeFile(), 20, 3);
}

TEST_P(RefusedFlushTest, ASecondOutageIsLoggedAgain) {
  for (int outage = 1; outage <= 2; ++outage) {
    PlayerPrefsMgr::SetInt("coins", outage);
    RefusingStore::refuse = GetParam().refuse;
    Frame(1001);
    Frame(1001);
    RefusingStore::refuse = RefusingStore::Refuse::Nothing;
    Frame(1001);
    EXPECT_EQ(eng().store().GetInt("coins"), outage);
  }
  EXPECT_EQ(CountLogged(logs, engine::LogType::Error, kWriteFails), 2);
  EXPECT_EQ(CountLogged(logs, engine::LogType::Log, kWriteRecovered), 2);
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusedFlushTest,
                         ::testing::Values(RefusalCase{"Batch", RefusingStore::Refuse::Batches},
                                           RefusalCase{"Write", RefusingStore::Refuse::Writes},
                                           RefusalCase{"Commit", RefusingStore::Refuse::Commits}),
                         [](const auto& info) { return std::string(info.param.name); });

// A second connection that holds the write lock of the store file until released: `begin` is run
// on the file when it is opened.
class WriteLock {
 public:
  explicit WriteLock(const std::filesystem::path& file, const char* begin = "BEGIN IMMEDIATE") {
    sqlite3_open(file.c_str(), &db_);
    locked_ = sqlite3_exec(db_, begin, nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~WriteLock() { Release(); }
  bool locked() const { return locked_; }
  void Release() {
    if (db_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
    db_ = nullptr;
  }

 private:
  sqlite3* db_ = nullptr;
  bool locked_ = false;
};

// Each refused flush waits out the store's short busy timeout for writes before it gives up.
TEST_F(PlayerPrefsTest, AFileLockedByAnotherWriterGetsEveryValueOnceTheLockIsGone) {
  PlayerPrefsMgr::SetInt("coins", 1);
  PlayerPrefsMgr::Flush();
  WriteLock lock(storeFile());
  ASSERT_TRUE(lock.locked());
  PlayerPrefsMgr::SetInt("coins", 2);
  PlayerPrefsMgr::SetString("name", "ada");
  Frame(1001);
  PlayerPrefsMgr::SetInt("lv", 4);
  Frame(1001);
  EXPECT_EQ(CountLogged(logs, engine::LogType::Error, kWriteFails), 1);
  EXPECT_TRUE(Logged("locked"));
  lock.Release();
  Frame(1001);
  EXPECT_EQ(CountLogged(logs, engine::LogType::Log, kWriteRecovered), 1);
  StopEngine();
  ExpectInFile(storeFile(), 2, 4);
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

// The store in memory (the bot's and the fuzz runs') answers every read as a fresh store file
// does after the same writes: integers and strings of one key apart, a write replacing the value.
TEST_F(SqliteStoreTest, TheStoreInMemoryAnswersAsAFreshStoreFile) {
  engine::SqliteStore disk(file(), nullptr);
  engine::MemoryStore memory;
  const auto write = [](engine::KeyValueStore& s) {
    s.SetInt("k", 3);
    s.SetString("k", "three");
    s.BeginBatch();
    s.SetInt("k", 4);
    s.SetString("", "empty key");
    s.CommitBatch();
    s.SetString("s", "世界");
    s.SetString("s", "");
  };
  write(disk);
  write(memory);
  for (const char* key : {"k", "", "s", "absent"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(memory.GetInt(key), disk.GetInt(key));
    EXPECT_EQ(memory.GetString(key), disk.GetString(key));
  }
  EXPECT_EQ(memory.GetInt("k", -1), 4);
  EXPECT_EQ(memory.GetInt("absent", -1), -1);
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

// A file whose pages were overwritten is damaged, not merely unreadable now: it is moved aside like
// a file that was never a database. Two damaged files in one second are both kept.
TEST_F(SqliteStoreTest, ADamagedDatabaseIsMovedAsideAndEveryOneIsKept) {
  {
    engine::SqliteStore store(file(), nullptr);
    store.BeginBatch();
    for (int i = 0; i < 2000; ++i) store.SetString("key" + std::to_string(i), std::string(40, 'v'));
    store.CommitBatch();
  }
  {
    std::fstream f(file(), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(4096);
    const std::string garbage(8192, '\xA5');
    f.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  }
  std::vector<std::filesystem::path> aside;
  for (int round = 0; round < 2; ++round) {
    if (round == 1) dir.Write("nested/store.db", "not a database either");
    engine::SqliteStore store(file(), nullptr);
    ASSERT_FALSE(store.movedAside().empty()) << round;
    aside.push_back(store.movedAside());
  }
  EXPECT_NE(aside[0], aside[1]);
  EXPECT_GT(std::filesystem::file_size(aside[0]), 4096u);
  EXPECT_EQ(engine::ReadFile(aside[1]), "not a database either");
}

// Opening waits for a store that another program holds for a moment, and finds the progress in it.
// The lock of a rollback-journal store keeps out readers too. It ends when any descriptor of the file
// in this process closes: the file is not read directly while it is held.
TEST_F(SqliteStoreTest, AStoreHeldForAMomentIsWaitedForAtOpen) {
  std::filesystem::create_directories(file().parent_path());
  WriteLock lock(file(),
                 "PRAGMA journal_mode=DELETE;"
                 "CREATE TABLE ints(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
                 "INSERT INTO ints VALUES('lv', 41);"
                 "BEGIN EXCLUSIVE;");
  ASSERT_TRUE(lock.locked());
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    lock.Release();
  });
  engine::SqliteStore store(file(), nullptr);
  release.join();
  EXPECT_EQ(store.GetInt("lv"), 41);
  EXPECT_TRUE(store.movedAside().empty());
}

// Once open, a write that finds the file locked gives up soon: the flush tries again a second later,
// and each try stalls the frame it runs in.
TEST_F(SqliteStoreTest, AWriteToALockedStoreGivesUpWithinAFractionOfASecond) {
  engine::SqliteStore store(file(), nullptr);
  ASSERT_TRUE(store.SetInt("lv", 1));
  WriteLock lock(file());
  ASSERT_TRUE(lock.locked());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(store.SetInt("lv", 2));
  EXPECT_FALSE(store.BeginBatch());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(800));
  lock.Release();
  EXPECT_TRUE(store.SetInt("lv", 3));
}

// Caps the size of every file this process writes (as a full disk would), for the scope.
class FileSizeCap {
 public:
  explicit FileSizeCap(rlim_t bytes) {
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);  // a write past the cap fails instead of killing us
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit cap = old_;
    cap.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &cap);
  }
  ~FileSizeCap() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

// A batch that cannot reach the disk fails whole, whether its commit or one of its writes is the
// first to hit the full disk, and the store is ready for the next batch.
TEST_F(SqliteStoreTest, ABatchThatCannotReachTheDiskLeavesNothingAndTheNextBatchStartsClean) {
  const struct {
    const char* name;
    size_t bigValue;  // a value larger than the page cache goes to the disk before the commit
  } cases[] = {{"the commit fails", 0}, {"a write fails", size_t{8} << 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(file().parent_path());
    engine::SqliteStore store(file(), nullptr);
    ASSERT_TRUE(store.SetInt("before", 1));
    {
      FileSizeCap cap(std::filesystem::file_size(file().string() + "-wal"));  // the log cannot grow
      ASSERT_TRUE(store.BeginBatch());
      store.SetInt("lost", 2);
      if (c.bigValue) {
        EXPECT_FALSE(store.SetString("big", std::string(c.bigValue, 'x')));
      }
      store.SetString("lost", "too");
      EXPECT_FALSE(store.CommitBatch());
      EXPECT_FALSE(store.LastError().empty());
    }
    EXPECT_FALSE(store.GetInt("lost"));
    ASSERT_TRUE(store.BeginBatch()) << store.LastError();
    EXPECT_TRUE(store.SetInt("after", 3));
    EXPECT_TRUE(store.CommitBatch());
    engine::SqliteStore reopened(file(), nullptr);
    EXPECT_EQ(reopened.GetInt("before"), 1);
    EXPECT_EQ(reopened.GetInt("after"), 3);
    EXPECT_FALSE(reopened.GetInt("lost"));
    EXPECT_FALSE(reopened.GetString("lost"));
    EXPECT_FALSE(reopened.GetString("big"));
  }
}

}  // namespace
