// The cached store front end and the SQLite store behind it.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <chrono>
#include <climits>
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
  std::optional<int64_t> GetInt64(std::string_view k) override { return inner_->GetInt64(k); }
  bool SetInt64(std::string_view k, int64_t v) override {
    ++writes;
    return inner_->SetInt64(k, v);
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

// A value beyond 32 bits is kept whole and read by the 32-bit readers within their range, never cut
// to its low bits (which could make a huge count negative).
TEST_F(PlayerPrefsTest, ValuesBeyond32BitsAreKeptWholeAndReadClampedAs32Bits) {
  const struct {
    int64_t value;
    int as32;
  } cases[] = {{int64_t{1} << 40, INT_MAX},
               {(int64_t{1} << 32) + 5, INT_MAX},
               {-(int64_t{1} << 33), INT_MIN},
               {-7, -7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    PlayerPrefsMgr::SetInt64("big", c.value);
    EXPECT_EQ(PlayerPrefsMgr::GetInt("big", 0), c.as32);
    PlayerPrefsMgr::Flush();
    EXPECT_EQ(eng().store().GetInt64("big"), c.value);
    EXPECT_EQ(eng().store().GetInt("big"), c.as32);
  }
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

// A purchase whose price and goods are each written "now" by their own manager: the store holds
// neither inside it (a kill there loses both), and its end writes both in one batch. A nested payment leaves
// the write to the outer one.
TEST_F(PlayerPrefsTest, APaymentWritesItsPriceAndItsGoodsInOneBatchAsItEnds) {
  PlayerPrefsMgr::SetIntNow("coins", 1000);
  const int batchesBefore = CountingStore::batches;
  {
    PlayerPrefsMgr::Payment payment;
    PlayerPrefsMgr::SetIntNow("coins", 100);
    {
      PlayerPrefsMgr::Payment nested;
      PlayerPrefsMgr::SetIntNow("lives", 5);
    }
    PlayerPrefsMgr::Flush();
    EXPECT_EQ(eng().store().GetInt("coins"), 1000);
    EXPECT_FALSE(eng().store().GetInt("lives"));
    EXPECT_EQ(CountingStore::batches, batchesBefore);
  }
  EXPECT_EQ(CountingStore::batches, batchesBefore + 1);
  EXPECT_EQ(eng().store().GetInt("coins"), 100);
  EXPECT_EQ(eng().store().GetInt("lives"), 5);
  // After the payment "now" writes at once again.
  PlayerPrefsMgr::SetIntNow("lives", 4);
  EXPECT_EQ(eng().store().GetInt("lives"), 4);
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
  EXPECT_EQ(CountLogged(logs, engine::LogType::Warning, kWriteRecovered), 1);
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
  EXPECT_EQ(CountLogged(logs, engine::LogType::Warning, kWriteRecovered), 2);
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusedFlushTest,
                         ::testing::Values(RefusalCase{"Batch", RefusingStore::Refuse::Batches},
                                           RefusalCase{"Write", RefusingStore::Refuse::Writes},
                                           RefusalCase{"Commit", RefusingStore::Refuse::Commits}),
                         [](const auto& info) { return std::string(info.param.name); });

// A store file deleted (alone or with its write-ahead log) or replaced while the game runs: the next
// flush notices, says so once, and writes a new file at the path with every value, those flushed
// before, those written straight into the store and those still in memory. A file that took the
// path is moved aside, not overwritten.
TEST_F(PlayerPrefsTest, AStoreFileDeletedOrReplacedWhileTheGameRunsIsWrittenAnewWithEverything) {
  const struct {
    const char* name;
    std::vector<const char*> removed;  // endings of the files removed
    bool replaced;
  } cases[] = {{"the file deleted", {""}, false},
               {"the file and its log deleted", {"", "-wal", "-shm"}, false},
               {"the file replaced", {""}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StopEngine();
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
    logs.clear();
    StartEngine();
    eng().mainObject().AddComponent<PlayerPrefsMgr>();
    PlayerPrefsMgr::SetInt("coins", 1);
    PlayerPrefsMgr::SetString("name", "ada");
    PlayerPrefsMgr::Flush();
    eng().store().SetInt("lesson", 1);  // straight into the store, as the lessons do
    for (const char* ending : c.removed) std::filesystem::remove(storeFile().string() + ending);
    if (c.replaced) {  // another store file, made elsewhere, moved onto the path
      const std::filesystem::path elsewhere = dir.path() / "elsewhere" / "store.db";
      engine::SqliteStore(elsewhere, nullptr).SetInt("other", 9);
      std::filesystem::rename(elsewhere, storeFile());
    }
    PlayerPrefsMgr::SetInt("coins", 2);
    Frame(1001);
    PlayerPrefsMgr::SetInt64("stamp", int64_t{1} << 40);
    Frame(1001);
    EXPECT_EQ(CountLogged(logs, engine::LogType::Error, "存档文件已不在原处"), 1);
    StopEngine();
    engine::SqliteStore file(storeFile(), nullptr);
    EXPECT_EQ(file.GetInt("coins"), 2);
    EXPECT_EQ(file.GetString("name"), "ada");
    EXPECT_EQ(file.GetInt("lesson"), 1);
    EXPECT_EQ(file.GetInt64("stamp"), int64_t{1} << 40);
    EXPECT_FALSE(file.GetInt("other"));
    int replaced = 0;
    for (const auto& f : std::filesystem::directory_iterator(dir.path())) {
      if (f.path().filename().string().find("store.db.replaced-") != 0) continue;
      ++replaced;
      EXPECT_EQ(engine::SqliteStore(f.path(), nullptr).GetInt("other"), 9);
    }
    EXPECT_EQ(replaced, c.replaced ? 1 : 0);
  }
}

// A game that started on the path after the file was deleted owns the new file: it is neither moved
// aside nor written; the values wait in memory and reach the path once that game has ended.
TEST_F(PlayerPrefsTest, AFileAnotherGameStartedOnAtTheDeletedPathIsLeftToIt) {
  PlayerPrefsMgr::SetInt("coins", 1);
  PlayerPrefsMgr::Flush();
  std::filesystem::remove(storeFile());
  auto other = std::make_unique<engine::SqliteStore>(storeFile(), nullptr);
  other->SetInt("other", 9);
  PlayerPrefsMgr::SetInt("coins", 2);
  Frame(1001);
  Frame(1001);
  EXPECT_EQ(CountLogged(logs, engine::LogType::Error, kWriteFails), 1);
  EXPECT_EQ(other->GetInt("other"), 9);
  EXPECT_FALSE(other->GetInt("coins"));
  other.reset();
  Frame(1001);
  EXPECT_EQ(CountLogged(logs, engine::LogType::Warning, kWriteRecovered), 1);
  StopEngine();
  engine::SqliteStore file(storeFile(), nullptr);
  EXPECT_EQ(file.GetInt("coins"), 2);
}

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
  EXPECT_EQ(CountLogged(logs, engine::LogType::Warning, kWriteRecovered), 1);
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

// A store of many rows of both kinds, written and closed; `Expect...` checks what a store holds of it.
struct Progress {
  static constexpr int kRows = 300;
  static constexpr int64_t kStamp = int64_t{5} << 32;  // a time stamp after 2106
  static std::string Text(int i) { return "text " + std::to_string(i) + std::string(30, 'x'); }
  static void Write(const std::filesystem::path& file) {
    engine::SqliteStore store(file, nullptr);
    store.BeginBatch();
    store.SetInt("QlCoin", 777);
    store.SetString("name", "ada");
    store.SetInt64("stamp", kStamp);
    for (int i = 0; i < kRows; ++i) {
      store.SetInt("int" + std::to_string(i), i * 3);
      store.SetString("str" + std::to_string(i), Text(i));
    }
    store.CommitBatch();
  }
  // How many of the rows `store` holds, each with its value; a wrong value fails.
  static int Count(engine::SqliteStore& store) {
    int n = 0;
    for (int i = 0; i < kRows; ++i) {
      if (auto v = store.GetInt("int" + std::to_string(i))) {
        EXPECT_EQ(*v, i * 3) << i;
        ++n;
      }
      if (auto v = store.GetString("str" + std::to_string(i))) {
        EXPECT_EQ(*v, Text(i)) << i;
        ++n;
      }
    }
    return n;
  }
};

// Overwrites `length` bytes of `file` at `offset` with bytes that are no store's.
void Damage(const std::filesystem::path& file, std::streamoff offset, size_t length) {
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(offset);
  std::string garbage(length, '\0');
  uint32_t x = 12345;
  for (char& c : garbage) c = static_cast<char>((x = x * 1103515245 + 12345) >> 24);
  f.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
}

// Wherever 200 bytes of the first page are damaged (its header, the page's own header, the list of
// tables at its end, or the unused middle), the player keeps every row: what SQLite can read is
// copied into the fresh store, and the damaged file is still moved aside whole.
TEST_F(SqliteStoreTest, AStoreWithItsFirstPageDamagedKeepsEveryRow) {
  for (std::streamoff offset : {0, 16, 24, 40, 56, 92, 100, 300, 2000, 3700, 3896}) {
    SCOPED_TRACE(offset);
    std::filesystem::remove_all(file().parent_path());
    Progress::Write(file());
    const auto size = std::filesystem::file_size(file());
    Damage(file(), offset, 200);
    engine::Log log;
    log.SetEcho(false);
    std::string said;
    log.Subscribe([&](engine::LogType, std::string_view m, std::string_view) { said = m; });
    engine::SqliteStore store(file(), &log);
    EXPECT_EQ(store.GetInt("QlCoin"), 777);
    EXPECT_EQ(store.GetString("name"), "ada");
    EXPECT_EQ(store.GetInt64("stamp"), Progress::kStamp);
    EXPECT_EQ(Progress::Count(store), 2 * Progress::kRows);
    if (store.movedAside().empty()) continue;  // bytes no reader looks at: the file is sound
    EXPECT_EQ(store.recovered(), 2 * Progress::kRows + 3);
    EXPECT_EQ(std::filesystem::file_size(store.movedAside()), size);
    EXPECT_NE(said.find(std::to_string(store.recovered())), std::string::npos) << said;
  }
}

// The pages of a store file of 4096-byte pages whose first byte says they are of `kind` (13 a leaf
// of a table, 5 an inner page of a table, 10 a leaf of an index), the first page apart.
std::vector<size_t> PagesOfKind(const std::filesystem::path& file, unsigned char kind) {
  const std::string bytes = engine::ReadFile(file).value();
  std::vector<size_t> pages;
  for (size_t page = 1; (page + 1) * 4096 <= bytes.size(); ++page)
    if (static_cast<unsigned char>(bytes[page * 4096]) == kind) pages.push_back(page);
  return pages;
}

// A header field set to a value SQLite refuses (a write version that forbids writing, a page size
// or payload fraction it cannot read with) is damage like any other, and one it passes over is
// none: either way every row is kept, in a store that writes.
TEST_F(SqliteStoreTest, AStoreWhoseHeaderRefusesItsUseKeepsEveryRow) {
  const struct {
    const char* field;
    std::streamoff offset;
    char value;
  } cases[] = {{"write version", 18, 3}, {"read version", 19, 3},  {"payload fraction", 21, 10},
               {"schema format", 44, 9}, {"text encoding", 56, 7}, {"page size", 16, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    std::filesystem::remove_all(file().parent_path());
    Progress::Write(file());
    {
      std::fstream f(file(), std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(c.offset);
      f.put(c.value);
    }
    engine::SqliteStore store(file(), nullptr);
    EXPECT_EQ(Progress::Count(store), 2 * Progress::kRows);
    EXPECT_EQ(store.GetInt("QlCoin"), 777);
    EXPECT_TRUE(store.SetInt("QlCoin", 778));
    EXPECT_EQ(store.GetInt("QlCoin"), 778);
  }
}

// A damaged page further on costs the rows on it, and no more: every other row is found, each with
// its own value; a damaged index costs nothing, nor does a damaged inner page of a table (its leaves
// are read page by page). A file with nothing readable starts the player afresh, as before.
TEST_F(SqliteStoreTest, AStoreWithLaterPagesDamagedKeepsTheRowsOfTheSoundPages) {
  const struct {
    const char* name;
    unsigned char kind;
    double at;  // which of the pages of that kind, from first to last
    int fewestLost, mostLost;
  } cases[] = {{"a table's first leaf", 13, 0, 1, 120},    {"a table's middle leaf", 13, 0.5, 1, 120},
               {"a table's last leaf", 13, 1, 1, 120},     {"an index's leaf", 10, 0.5, 0, 0},
               {"a table's first inner page", 5, 0, 0, 0}, {"a table's last inner page", 5, 1, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(file().parent_path());
    Progress::Write(file());
    const std::vector<size_t> pages = PagesOfKind(file(), c.kind);
    ASSERT_FALSE(pages.empty());
    const size_t page = pages[static_cast<size_t>(c.at * static_cast<double>(pages.size() - 1))];
    Damage(file(), static_cast<std::streamoff>(page * 4096), 4096);
    engine::SqliteStore store(file(), nullptr);
    ASSERT_FALSE(store.movedAside().empty());
    const int lost = 2 * Progress::kRows - Progress::Count(store);
    EXPECT_GE(lost, c.fewestLost);
    EXPECT_LE(lost, c.mostLost);
  }
  dir.Write("nested/store.db", std::string(8192, 'z'));
  engine::SqliteStore store(file(), nullptr);
  EXPECT_EQ(store.recovered(), 0);
  EXPECT_FALSE(store.GetInt("QlCoin"));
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

// A store is held by one game at a time: a second store on the file in this process is refused and
// leaves the first one working; once the first is gone the file opens again. A damaged file moved
// aside lets go of its lock, and the fresh store in its place is held.
TEST_F(SqliteStoreTest, OneStoreAtATimeHoldsTheFile) {
  auto first = std::make_unique<engine::SqliteStore>(file(), nullptr);
  ASSERT_TRUE(first->SetInt("coins", 5));
  try {
    engine::SqliteStore second(file(), nullptr);
    ADD_FAILURE() << "a second store opened a held file";
  } catch (const engine::StoreOpenError& e) {
    EXPECT_EQ(e.file(), file());
    EXPECT_NE(std::string(e.what()).find("another game holds it"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(first->SetInt("coins", 6));  // the refused open disturbed nothing
  EXPECT_EQ(first->GetInt("coins"), 6);
  first.reset();
  {
    engine::SqliteStore again(file(), nullptr);
    EXPECT_EQ(again.GetInt("coins"), 6);
  }
  dir.Write("nested/store.db", "not a database");
  engine::SqliteStore fresh(file(), nullptr);
  ASSERT_FALSE(fresh.movedAside().empty());
  EXPECT_THROW(engine::SqliteStore(file(), nullptr), engine::StoreOpenError);
  engine::SqliteStore(fresh.movedAside(), nullptr);  // the file moved aside is nobody's store now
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
    {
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
    }  // one store at a time holds the file
    engine::SqliteStore reopened(file(), nullptr);
    EXPECT_EQ(reopened.GetInt("before"), 1);
    EXPECT_EQ(reopened.GetInt("after"), 3);
    EXPECT_FALSE(reopened.GetInt("lost"));
    EXPECT_FALSE(reopened.GetString("lost"));
    EXPECT_FALSE(reopened.GetString("big"));
  }
}

}  // namespace
