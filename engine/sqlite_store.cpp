#include "engine/sqlite_store.h"

#include <sqlite3.h>

#include <chrono>
#include <system_error>

#include "engine/log.h"

namespace engine {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS ints(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS strs(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);";

// Binds text that lives until the statement is reset; an empty view still binds "" (not NULL).
void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  sqlite3_bind_text(stmt, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()),
                    SQLITE_STATIC);
}

std::string AsideName(const std::filesystem::path& file) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(now).count();
  return file.string() + ".damaged-" + std::to_string(stamp);
}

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
  if (Open(file)) return;
  const std::string reason = OpenFailure();
  Close();
  // Nothing there to move aside: the file cannot be created in its folder.
  if (!std::filesystem::exists(file, ec)) throw StoreOpenError(file, reason);
  std::filesystem::path aside = AsideName(file);
  std::filesystem::rename(file, aside, ec);
  if (ec) throw StoreOpenError(file, reason + ", and it cannot be moved aside (" + ec.message() + ")");
  movedAside_ = aside;
  if (log_) log_->Error("存档文件无法读取，已移到 " + aside.string() + "，以默认值开始");
  if (!Open(file)) throw StoreOpenError(file, OpenFailure());
}

SqliteStore::~SqliteStore() {
  if (inBatch_) CommitBatch();
  Close();
}

bool SqliteStore::Open(const std::filesystem::path& file) {
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    return false;
  sqlite3_busy_timeout(db_, 2000);
  // A file that is not a database fails at its first read; a damaged one fails the quick check.
  sqlite3_stmt* check = nullptr;
  if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK) return false;
  bool sound = sqlite3_step(check) == SQLITE_ROW &&
               std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
  sqlite3_finalize(check);
  if (!sound) return false;
  if (sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr) !=
          SQLITE_OK ||
      sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
    return false;
  return sqlite3_prepare_v2(db_, "SELECT value FROM ints WHERE key=?1", -1, &getInt_, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db_, "SELECT value FROM strs WHERE key=?1", -1, &getStr_, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db_,
                            "INSERT INTO ints(key,value) VALUES(?1,?2) "
                            "ON CONFLICT(key) DO UPDATE SET value=excluded.value",
                            -1, &setInt_, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db_,
                            "INSERT INTO strs(key,value) VALUES(?1,?2) "
                            "ON CONFLICT(key) DO UPDATE SET value=excluded.value",
                            -1, &setStr_, nullptr) == SQLITE_OK;
}

std::string SqliteStore::OpenFailure() const {
  if (!db_) return "out of memory";
  std::string reason = sqlite3_errmsg(db_);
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
