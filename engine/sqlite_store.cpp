#include "engine/sqlite_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <set>
#include <system_error>
#include <utility>

#include "engine/log.h"

namespace engine {
namespace {

// At open the store waits a while for another process that holds the file (another copy of the
// game starting or saving); afterwards a write gives up soon, since the flush tries again a second
// later and a long wait would stall the frame.
constexpr int kOpenBusyMs = 3000;
constexpr int kWriteBusyMs = 100;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS ints(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS strs(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);";

// Binds text that lives until the statement is reset; an empty view still binds "" (not NULL).
void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  sqlite3_bind_text(stmt, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()),
                    SQLITE_STATIC);
}

// A name beside the file that nothing holds yet: a second damaged file of the same second does not
// replace the first one moved aside.
std::filesystem::path AsideName(const std::filesystem::path& file) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(now).count();
  const std::string base = file.string() + ".damaged-" + std::to_string(stamp);
  std::filesystem::path aside = base;
  std::error_code ec;
  for (int n = 1; std::filesystem::symlink_status(aside, ec).type() != std::filesystem::file_type::not_found;
       ++n)
    aside = base + "-" + std::to_string(n);
  return aside;
}

// What is at `file` when it is there but no regular file (a folder, a device, a pipe, ...), else null.
const char* NotAFile(const std::filesystem::path& file) {
  std::error_code ec;
  switch (std::filesystem::status(file, ec).type()) {
    case std::filesystem::file_type::not_found:
    case std::filesystem::file_type::regular:
      return nullptr;
    case std::filesystem::file_type::directory:
      return "it is a folder, not a file";
    case std::filesystem::file_type::character:
    case std::filesystem::file_type::block:
      return "it is a device, not a file";
    case std::filesystem::file_type::fifo:
      return "it is a pipe, not a file";
    case std::filesystem::file_type::socket:
      return "it is a socket, not a file";
    default:
      return "it is no regular file";
  }
}

// Whether a failure to open with this SQLite result code means the file holds no sound database (and
// may be moved aside), rather than that it cannot be reached or written now.
bool IsDamaged(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// The files (device, inode) that the stores of this process hold. A second store of this process on
// a held file is refused before it opens the file at all: closing any descriptor of a file ends
// every POSIX lock this process holds on it, SQLite's included.
std::mutex gHeldMutex;
std::set<std::pair<unsigned long, unsigned long>> gHeld;

constexpr const char* kHeldReason = "another game holds it as its store (only one game may run on a store)";

}  // namespace

StoreOpenError::StoreOpenError(std::filesystem::path file, const std::string& reason)
    : std::runtime_error("cannot open or create the store file " + file.string() + ": " + reason),
      file_(std::move(file)) {}

SqliteStore::SqliteStore(const std::filesystem::path& file, Log* log) : log_(log) {
  std::error_code ec;
  if (file.has_parent_path()) {
    std::filesystem::create_directories(file.parent_path(), ec);
    std::error_code isDir;
    if (!std::filesystem::is_directory(file.parent_path(), isDir))
      throw StoreOpenError(file, "its folder cannot be made (" + (ec ? ec : isDir).message() + ")");
  }
  // SQLite is never given anything but a regular file: a folder or a device is not ours to replace.
  if (const char* what = NotAFile(file)) throw StoreOpenError(file, what);
  Hold(file);
  const auto [code, reason] = Open(file);
  if (code == SQLITE_OK) return;
  Close();
  // Only a file that is there and holds no sound database is moved aside. A busy, locked,
  // read-only or unreadable store may well hold the player's progress: the game does not start.
  if (!IsDamaged(code) || !std::filesystem::is_regular_file(file, ec)) {
    LetGo();
    throw StoreOpenError(file, reason);
  }
  const std::filesystem::path aside = AsideName(file);
  std::filesystem::rename(file, aside, ec);
  if (ec) {
    LetGo();
    throw StoreOpenError(file, reason + ", and it cannot be moved aside (" + ec.message() + ")");
  }
  movedAside_ = aside;
  LetGo();  // the lock stays with the file moved aside; the fresh store at the path is held anew
  Hold(file);
  if (log_) log_->Error("存档文件无法读取，已移到 " + aside.string() + "，以默认值开始");
  if (const auto [again, why] = Open(file); again != SQLITE_OK) {
    Close();
    LetGo();
    throw StoreOpenError(file, why);
  }
}

SqliteStore::~SqliteStore() {
  if (inBatch_) CommitBatch();
  Close();
  LetGo();
}

void SqliteStore::Hold(const std::filesystem::path& file) {
  const auto held = [](const struct stat& st) {
    return gHeld.count({static_cast<unsigned long>(st.st_dev), static_cast<unsigned long>(st.st_ino)}) > 0;
  };
  std::lock_guard<std::mutex> guard(gHeldMutex);
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0 && held(st)) throw StoreOpenError(file, kHeldReason);
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);  // a read-only file: SQLite refuses it
  if (fd < 0) return;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) throw StoreOpenError(file, kHeldReason);
    return;  // a file system without locks: the store still works, unguarded
  }
  lockFd_ = fd;
  lockId_ = {static_cast<unsigned long>(st.st_dev), static_cast<unsigned long>(st.st_ino)};
  gHeld.insert(lockId_);
}

// After SQLite has closed the file: closing the descriptor earlier would end SQLite's locks on it.
void SqliteStore::LetGo() {
  if (lockFd_ < 0) return;
  std::lock_guard<std::mutex> guard(gHeldMutex);
  gHeld.erase(lockId_);
  ::close(lockFd_);
  lockFd_ = -1;
}

std::pair<int, std::string> SqliteStore::Open(const std::filesystem::path& file) {
  const int opened = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (opened != SQLITE_OK) return {opened, OpenFailure()};
  // SQLite opens a file it may not write read-only instead; the game would lose every save.
  if (sqlite3_db_readonly(db_, "main") == 1) return {SQLITE_READONLY, "the file is read-only"};
  sqlite3_busy_timeout(db_, kOpenBusyMs);
  // A file that is not a database fails at its first read; a damaged one fails the quick check.
  sqlite3_stmt* check = nullptr;
  if (const int prepared = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
      prepared != SQLITE_OK)
    return {prepared, OpenFailure()};
  const int stepped = sqlite3_step(check);
  std::string verdict;
  if (const unsigned char* text = stepped == SQLITE_ROW ? sqlite3_column_text(check, 0) : nullptr)
    verdict = reinterpret_cast<const char*>(text);
  const std::string failure = stepped == SQLITE_ROW ? "" : OpenFailure();
  sqlite3_finalize(check);
  if (stepped != SQLITE_ROW) return {stepped, failure};
  if (verdict != "ok") return {SQLITE_CORRUPT, "the file is damaged (" + verdict + ")"};
  for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", kSchema})
    if (const int done = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); done != SQLITE_OK)
      return {done, OpenFailure()};
  for (auto [stmt, sql] : {std::pair{&getInt_, "SELECT value FROM ints WHERE key=?1"},
                           std::pair{&getStr_, "SELECT value FROM strs WHERE key=?1"},
                           std::pair{&setInt_,
                                     "INSERT INTO ints(key,value) VALUES(?1,?2) "
                                     "ON CONFLICT(key) DO UPDATE SET value=excluded.value"},
                           std::pair{&setStr_,
                                     "INSERT INTO strs(key,value) VALUES(?1,?2) "
                                     "ON CONFLICT(key) DO UPDATE SET value=excluded.value"}})
    if (const int prepared = sqlite3_prepare_v2(db_, sql, -1, stmt, nullptr); prepared != SQLITE_OK)
      return {prepared, OpenFailure()};
  sqlite3_busy_timeout(db_, kWriteBusyMs);
  return {SQLITE_OK, {}};
}

std::string SqliteStore::OpenFailure() const {
  if (!db_) return "out of memory";
  std::string reason = sqlite3_errmsg(db_);
  if (const int code = sqlite3_errcode(db_); code == SQLITE_BUSY || code == SQLITE_LOCKED)
    reason = "another program holds it (" + reason + ")";
  if (const int err = sqlite3_system_errno(db_)) reason += " (" + std::generic_category().message(err) + ")";
  return reason;
}

void SqliteStore::Close() {
  for (sqlite3_stmt** s : {&getInt_, &getStr_, &setInt_, &setStr_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

// Failures are not logged here: the caller retries, and says once that writing fails.
bool SqliteStore::Fail(const char* what) {
  lastError_ = std::string(what) + ": " + sqlite3_errmsg(db_);
  if (inBatch_) batchFailed_ = true;
  return false;
}

bool SqliteStore::Exec(const char* sql) {
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK || Fail(sql);
}

std::optional<int> SqliteStore::GetInt(std::string_view key) {
  BindText(getInt_, 1, key);
  std::optional<int> value;
  if (sqlite3_step(getInt_) == SQLITE_ROW) value = sqlite3_column_int(getInt_, 0);
  sqlite3_reset(getInt_);
  sqlite3_clear_bindings(getInt_);
  return value;
}

std::optional<std::string> SqliteStore::GetString(std::string_view key) {
  BindText(getStr_, 1, key);
  std::optional<std::string> value;
  if (sqlite3_step(getStr_) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(getStr_, 0));
    value = std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(getStr_, 0)));
  }
  sqlite3_reset(getStr_);
  sqlite3_clear_bindings(getStr_);
  return value;
}

bool SqliteStore::SetInt(std::string_view key, int value) {
  BindText(setInt_, 1, key);
  sqlite3_bind_int(setInt_, 2, value);
  const bool written = sqlite3_step(setInt_) == SQLITE_DONE || Fail("write");
  sqlite3_reset(setInt_);
  sqlite3_clear_bindings(setInt_);
  return written;
}

bool SqliteStore::SetString(std::string_view key, std::string_view value) {
  BindText(setStr_, 1, key);
  BindText(setStr_, 2, value);
  const bool written = sqlite3_step(setStr_) == SQLITE_DONE || Fail("write");
  sqlite3_reset(setStr_);
  sqlite3_clear_bindings(setStr_);
  return written;
}

bool SqliteStore::BeginBatch() {
  if (inBatch_) return true;
  if (!Exec("BEGIN IMMEDIATE")) return false;
  inBatch_ = true;
  batchFailed_ = false;
  return true;
}

// A batch with a failed write is rolled back rather than committed in part. A COMMIT that fails may
// leave the transaction open (a busy database) or may have rolled it back already (a full disk):
// whatever is still open is rolled back, so that the next BeginBatch starts a fresh transaction.
bool SqliteStore::CommitBatch() {
  if (!inBatch_) return true;
  const bool committed = !batchFailed_ && Exec("COMMIT");
  if (!committed && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  inBatch_ = false;
  batchFailed_ = false;
  return committed;
}

}  // namespace engine
