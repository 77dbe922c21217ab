#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/kv_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class Log;

// The store file can be neither opened nor created: its folder cannot be made, the path holds no
// regular file (a folder, a device), the file cannot be created or written there, another
// process holds it locked, or another game (in this process or another) holds it as its store.
// what() names the file and the reason.
class StoreOpenError : public std::runtime_error {
 public:
  StoreOpenError(std::filesystem::path file, const std::string& reason);
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
};

// The persistent store as an SQLite database file: one table of integers, one of strings.
// A regular file that SQLite finds is no database, or a damaged one, is moved aside (renamed, never
// deleted, with its write-ahead log) with an error line in the log, and a fresh store starts in its
// place with every row that could still be read out of it. Any other failure to open (a busy or
// read-only file, a folder or a device at the path) is refused and touches nothing.
//
// A store file deleted or replaced while the game runs is noticed at the next batch (the path no
// longer names the open file): the log says so once, and a new file at the path gets every row.
//
// One game owns its store: the store holds an exclusive advisory lock (flock) on its file from the
// open until it is destroyed, so a second game on the same file is refused at its start instead of
// keeping a cache of its own and overwriting the first game's values key by key. The kernel lets
// the lock go when the process ends, however it ends.
class SqliteStore final : public KeyValueStore {
 public:
  // Opens or creates the store file (and its folder); throws StoreOpenError when it can do neither.
  // `log` receives the lines of a file moved aside or lost from its path; it may be null.
  SqliteStore(const std::filesystem::path& file, Log* log);
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  std::optional<int> GetInt(std::string_view key) override;
  std::optional<std::string> GetString(std::string_view key) override;
  bool SetInt(std::string_view key, int value) override;
  bool SetString(std::string_view key, std::string_view value) override;
  std::optional<int64_t> GetInt64(std::string_view key) override;
  bool SetInt64(std::string_view key, int64_t value) override;
  bool BeginBatch() override;
  bool CommitBatch() override;
  std::string LastError() const override { return lastError_; }

  // Where a damaged file was moved at open; empty when the file was sound.
  const std::filesystem::path& movedAside() const { return movedAside_; }
  // How many rows of the damaged file the fresh store started with.
  int recovered() const { return recovered_; }

  // Every row of a store's two tables.
  struct Rows {
    std::vector<std::pair<std::string, int64_t>> ints;
    std::vector<std::pair<std::string, std::string>> strs;
    size_t size() const { return ints.size() + strs.size(); }
  };
  // What SQLite can still read out of a damaged store file: the rows of each table read in order,
  // stepping past the parts that fail; when the file's first page (its header and the list of its
  // tables) cannot be read, the same read over a copy whose first page is a sound one of this
  // store's layout. Nothing is written to the file.
  static Rows ReadDamaged(const std::filesystem::path& file);

 private:
  // SQLITE_OK, or the result code of the step that failed with the reason.
  std::pair<int, std::string> Open(const std::filesystem::path& file);
  void Close();
  std::string OpenFailure() const;  // why the last open failed
  bool Exec(const char* sql);
  bool Fail(const char* what);
  // Takes the lock on `file` (creating it when it is missing); throws StoreOpenError when another
  // store holds it. A file that cannot be opened at all is left to SQLite's open to report.
  void Hold(const std::filesystem::path& file);
  void LetGo();
  // Whether the path still names the open file; when it does not, puts a new file with every row
  // there. False when that could not be done now (the next batch tries again).
  bool FollowPath();

  sqlite3* db_ = nullptr;
  sqlite3_stmt* getInt_ = nullptr;
  sqlite3_stmt* getStr_ = nullptr;
  sqlite3_stmt* setInt_ = nullptr;
  sqlite3_stmt* setStr_ = nullptr;
  bool inBatch_ = false;
  bool batchFailed_ = false;  // a write of the open batch failed: the batch is rolled back
  std::string lastError_;
  Log* log_;
  std::filesystem::path movedAside_;
  std::filesystem::path file_;
  std::pair<unsigned long, unsigned long> fileId_{};  // device and inode of the open file
  bool pathLost_ = false;                             // the log said the path lost the file
  int recovered_ = 0;
  int lockFd_ = -1;                                   // the held file, open for as long as the store is
  std::pair<unsigned long, unsigned long> lockId_{};  // its device and inode
};

}  // namespace engine
