#include "engine/sqlite_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <system_error>
#include <utility>

#include "engine/assets.h"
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
std::filesystem::path AsideName(const std::filesystem::path& file, const char* why = ".damaged-") {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(now).count();
  const std::string base = file.string() + why + std::to_string(stamp);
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
using FileId = std::pair<unsigned long, unsigned long>;
std::set<FileId> gHeld;

FileId IdOf(const struct stat& st) {
  return {static_cast<unsigned long>(st.st_dev), static_cast<unsigned long>(st.st_ino)};
}

// Reads every row of one table of `db` in the order of its row ids, stepping past the rows that
// cannot be read: after a failure, the first row id from which reading works again is searched
// (doubling steps, then halving them), so that a damaged page costs its own rows only. A row whose
// id does not follow the one before is damage too (a damaged table can lead back into itself), and
// at most `budget` rows are read. False when the table cannot be read at all (the list of tables
// is damaged).
template <class Take>
bool ReadTolerantly(sqlite3* db, const char* table, size_t& budget, Take take) {
  sqlite3_stmt* stmt = nullptr;
  const std::string sql =
      std::string("SELECT rowid, key, value FROM ") + table + " WHERE rowid > ?1 ORDER BY rowid";
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return false;
  }
  // Whether the rows after `after` can be read from their first on.
  const auto readable = [&](int64_t after) {
    sqlite3_bind_int64(stmt, 1, after);
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
  };
  int64_t after = INT64_MIN;
  while (true) {
    sqlite3_bind_int64(stmt, 1, after);
    int rc = SQLITE_DONE;
    while (budget > 0 && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      const int64_t rowid = sqlite3_column_int64(stmt, 0);
      if (rowid <= after) {
        rc = SQLITE_CORRUPT;
        break;
      }
      after = rowid;
      --budget;
      if (sqlite3_column_type(stmt, 1) == SQLITE_TEXT) take(stmt);
    }
    sqlite3_reset(stmt);
    if (budget == 0 || rc == SQLITE_DONE || after == INT64_MAX) break;
    int64_t bad = after, good = INT64_MAX;
    for (int64_t step = 1; bad<INT64_MAX; step = step> INT64_MAX / 2 ? INT64_MAX : step * 2) {
      const int64_t probe = bad > INT64_MAX - step ? INT64_MAX : bad + step;
      if (readable(probe)) {
        good = probe;
        break;
      }
      bad = probe;
    }
    if (good == INT64_MAX && !readable(INT64_MAX)) break;
    while (good - bad > 1) {
      const int64_t mid = bad + (good - bad) / 2;
      (readable(mid) ? good : bad) = mid;
    }
    after = good;
  }
  sqlite3_finalize(stmt);
  return true;
}

// Both tables of `db`, at most `budget` rows; false when the list of tables could not be read.
bool ReadRows(sqlite3* db, SqliteStore::Rows& rows, size_t budget = SIZE_MAX) {
  const auto text = [](sqlite3_stmt* stmt, int col) {
    return std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, col)),
                       static_cast<size_t>(sqlite3_column_bytes(stmt, col)));
  };
  const bool ints = ReadTolerantly(db, "ints", budget, [&](sqlite3_stmt* stmt) {
    if (sqlite3_column_type(stmt, 2) == SQLITE_INTEGER)
      rows.ints.emplace_back(text(stmt, 1), sqlite3_column_int64(stmt, 2));
  });
  const bool strs = ReadTolerantly(db, "strs", budget, [&](sqlite3_stmt* stmt) {
    if (sqlite3_column_type(stmt, 2) == SQLITE_TEXT) rows.strs.emplace_back(text(stmt, 1), text(stmt, 2));
  });
  return ints && strs;
}

// Writes `rows` into `db` (its tables made when missing) in one transaction.
bool WriteRows(sqlite3* db, const SqliteStore::Rows& rows) {
  if (sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  sqlite3_stmt* setInt = nullptr;
  sqlite3_stmt* setStr = nullptr;
  bool ok = sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO ints(key,value) VALUES(?1,?2)", -1, &setInt,
                               nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO strs(key,value) VALUES(?1,?2)", -1, &setStr,
                               nullptr) == SQLITE_OK;
  for (size_t i = 0; ok && i < rows.ints.size(); ++i) {
    BindText(setInt, 1, rows.ints[i].first);
    sqlite3_bind_int64(setInt, 2, rows.ints[i].second);
    ok = sqlite3_step(setInt) == SQLITE_DONE;
    sqlite3_reset(setInt);
  }
  for (size_t i = 0; ok && i < rows.strs.size(); ++i) {
    BindText(setStr, 1, rows.strs[i].first);
    BindText(setStr, 2, rows.strs[i].second);
    ok = sqlite3_step(setStr) == SQLITE_DONE;
    sqlite3_reset(setStr);
  }
  sqlite3_finalize(setInt);
  sqlite3_finalize(setStr);
  ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!ok && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return ok;
}

// A sound first page of this store's layout for pages of `pageSize` bytes, in a file of `pages`
// pages: the header and the list of the two tables with their indexes, as the schema makes them
// (the tables' first pages are 2 to 5 in every store file).
std::optional<std::string> SoundFirstPage(int pageSize, uint32_t pages, bool wal) {
  sqlite3* mem = nullptr;
  if (sqlite3_open(":memory:", &mem) != SQLITE_OK) {
    sqlite3_close(mem);
    return std::nullopt;
  }
  const std::string sql = "PRAGMA page_size=" + std::to_string(pageSize) + ";" + kSchema;
  std::optional<std::string> page;
  sqlite3_int64 size = 0;
  if (sqlite3_exec(mem, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK)
    if (unsigned char* bytes = sqlite3_serialize(mem, "main", &size, 0)) {
      if (size >= pageSize)
        page = std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(pageSize));
      sqlite3_free(bytes);
    }
  sqlite3_close(mem);
  if (!page) return std::nullopt;
  std::string& p = *page;
  if (wal) p[18] = p[19] = 2;  // the write-ahead log beside it is read too
  for (int i = 0; i < 4; ++i)
    p[static_cast<size_t>(28 + i)] = static_cast<char>((pages >> (24 - 8 * i)) & 0xFF);
  return page;
}

bool IsPageSize(int size) {
  return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

// SQLite's variable-length integer at `at` of `text`, moving `at` past it; nullopt past the end.
std::optional<uint64_t> Varint(std::string_view text, size_t& at) {
  uint64_t value = 0;
  for (int i = 0; i < 9; ++i) {
    if (at >= text.size()) return std::nullopt;
    const auto byte = static_cast<unsigned char>(text[at++]);
    if (i == 8) return (value << 8) | byte;
    value = (value << 7) | (byte & 0x7F);
    if (!(byte & 0x80)) return value;
  }
  return value;
}

// One row of a table's leaf cell: a key (text) and a value (integer or text), or nullopt when the
// cell is none of this store's rows or does not lie whole on its page.
struct StrayRow {
  std::string key;
  std::optional<int64_t> number;
  std::string text;
};
std::optional<StrayRow> ReadCell(std::string_view page, size_t at) {
  const std::optional<uint64_t> length = Varint(page, at);
  if (!length || !Varint(page, at) || *length > page.size() - 35 || at + *length > page.size())
    return std::nullopt;
  const std::string_view record = page.substr(at, static_cast<size_t>(*length));
  size_t head = 0;
  const std::optional<uint64_t> headLength = Varint(record, head);
  const std::optional<uint64_t> keyType = Varint(record, head);
  const std::optional<uint64_t> valueType = Varint(record, head);
  if (!headLength || !keyType || !valueType || head != *headLength || *keyType < 13 || !(*keyType & 1))
    return std::nullopt;
  const size_t keyLength = static_cast<size_t>((*keyType - 13) / 2);
  size_t body = head;
  if (body + keyLength > record.size()) return std::nullopt;
  StrayRow row{std::string(record.substr(body, keyLength)), std::nullopt, {}};
  body += keyLength;
  const std::string_view rest = record.substr(body);
  static constexpr size_t kIntBytes[] = {0, 1, 2, 3, 4, 6, 8};
  if (*valueType >= 1 && *valueType <= 6) {
    const size_t n = kIntBytes[*valueType];
    if (rest.size() != n) return std::nullopt;
    uint64_t bits = static_cast<unsigned char>(rest[0]) & 0x80 ? ~uint64_t{0} : 0;  // the sign, spread
    for (char c : rest) bits = (bits << 8) | static_cast<unsigned char>(c);
    row.number = static_cast<int64_t>(bits);
  } else if (*valueType == 8 || *valueType == 9) {
    if (!rest.empty()) return std::nullopt;
    row.number = *valueType == 9 ? 1 : 0;
  } else if (*valueType >= 13 && (*valueType & 1) && rest.size() == (*valueType - 13) / 2) {
    row.text = std::string(rest);
  } else {
    return std::nullopt;
  }
  return row;
}

// Adds to `rows` the rows of every table leaf page of the file that the tables' own pages no longer
// lead to (a damaged inner page hides every leaf below it), for the keys not read already. A row
// longer than its page holds is left (its rest lies on pages that only the table's own reading
// follows).
void AddStrayRows(std::string_view file, size_t pageSize, SqliteStore::Rows& rows) {
  std::set<std::string, std::less<>> ints, strs;
  for (const auto& [key, value] : rows.ints) ints.insert(key);
  for (const auto& [key, value] : rows.strs) strs.insert(key);
  for (size_t start = pageSize; start + pageSize <= file.size(); start += pageSize) {
    const std::string_view page = file.substr(start, pageSize);
    if (static_cast<unsigned char>(page[0]) != 0x0D) continue;  // not a table's leaf
    const size_t cells = (static_cast<unsigned char>(page[3]) << 8) | static_cast<unsigned char>(page[4]);
    for (size_t i = 0; i < cells && 8 + 2 * i + 1 < pageSize; ++i) {
      const size_t at =
          (static_cast<unsigned char>(page[8 + 2 * i]) << 8) | static_cast<unsigned char>(page[9 + 2 * i]);
      if (at < 8 + 2 * cells || at >= pageSize) continue;
      std::optional<StrayRow> row = ReadCell(page, at);
      if (!row) continue;
      if (row->number && ints.insert(row->key).second) rows.ints.emplace_back(row->key, *row->number);
      if (!row->number && strs.insert(row->key).second)
        rows.strs.emplace_back(row->key, std::move(row->text));
    }
  }
}

// Whether another store (of this process or another) holds the lock on `file`.
bool HeldElsewhere(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0) {
    std::lock_guard<std::mutex> guard(gHeldMutex);
    if (gHeld.count(IdOf(st))) return true;
  }
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);  // ends our lock, if we took it
  return held;
}

// A folder of its own under the system's temporary folder, removed with the object.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pelmora-store-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

constexpr const char* kHeldReason = "another game holds it as its store (only one game may run on a store)";

}  // namespace

StoreOpenError::StoreOpenError(std::filesystem::path file, const std::string& reason)
    : std::runtime_error("cannot open or create the store file " + file.string() + ": " + reason),
      file_(std::move(file)) {}

SqliteStore::SqliteStore(const std::filesystem::path& file, Log* log) : log_(log), file_(file) {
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
  const Rows rows = ReadDamaged(file);
  const std::filesystem::path aside = AsideName(file);
  std::filesystem::rename(file, aside, ec);
  if (ec) {
    LetGo();
    throw StoreOpenError(file, reason + ", and it cannot be moved aside (" + ec.message() + ")");
  }
  // The write-ahead log belongs to the damaged file: it goes with it, never into the fresh store.
  const std::string wal = file.string() + "-wal";
  if (std::filesystem::exists(wal, ec)) std::filesystem::rename(wal, aside.string() + "-wal", ec);
  std::filesystem::remove(file.string() + "-shm", ec);
  movedAside_ = aside;
  LetGo();  // the lock stays with the file moved aside; the fresh store at the path is held anew
  Hold(file);
  if (const auto [again, why] = Open(file); again != SQLITE_OK) {
    Close();
    LetGo();
    throw StoreOpenError(file, why);
  }
  if (!rows.size() || !WriteRows(db_, rows)) {
    if (log_) log_->Error("存档文件无法读取，已移到 " + aside.string() + "，以默认值开始");
    return;
  }
  recovered_ = static_cast<int>(rows.size());
  if (log_)
    log_->Error("存档文件已损坏，已移到 " + aside.string() + "；从中找回 " + std::to_string(recovered_) +
                " 条记录，其余以默认值开始");
}

SqliteStore::Rows SqliteStore::ReadDamaged(const std::filesystem::path& file) {
  // No file holds more rows than a row a few bytes long each would make.
  std::error_code ec;
  const std::filesystem::path wal = file.string() + "-wal";
  const bool hasWal = std::filesystem::is_regular_file(wal, ec);
  const size_t budget =
      (std::filesystem::file_size(file, ec) + (hasWal ? std::filesystem::file_size(wal, ec) : 0)) / 4 + 16;
  Rows rows;
  sqlite3* db = nullptr;
  const bool read = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
                    ReadRows(db, rows, budget);
  sqlite3_close(db);
  const std::optional<std::string> bytes = ReadFile(file);
  if (!bytes || bytes->size() < 100) return rows;
  const int stated =
      (static_cast<unsigned char>((*bytes)[16]) << 8) | static_cast<unsigned char>((*bytes)[17]);
  int pageSize = stated == 1 ? 65536 : stated;
  if (!read) {
    // The first page cannot be read: the same rows through a copy whose first page is a sound one,
    // for each page size the file may have (the damaged header's own first), the one that reads most.
    ScratchDir scratch;
    if (scratch.path().empty()) return rows;
    std::vector<int> sizes{pageSize};
    for (int size = 512; size <= 65536; size *= 2)
      if (size != pageSize) sizes.push_back(size);
    int bestSize = 0;
    for (const int size : sizes) {
      if (!IsPageSize(size) || bytes->size() % static_cast<size_t>(size)) continue;
      const auto first =
          SoundFirstPage(size, static_cast<uint32_t>(bytes->size() / static_cast<size_t>(size)), hasWal);
      if (!first) continue;
      const std::filesystem::path copy = scratch.path() / ("store-" + std::to_string(size) + ".db");
      {
        std::ofstream out(copy, std::ios::binary);
        out.write(first->data(), static_cast<std::streamsize>(first->size()));
        out.write(bytes->data() + size,
                  static_cast<std::streamsize>(bytes->size() - static_cast<size_t>(size)));
        if (!out) continue;
      }
      if (hasWal) std::filesystem::copy_file(wal, copy.string() + "-wal", ec);
      Rows found;
      db = nullptr;
      if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
        ReadRows(db, found, budget);
      sqlite3_close(db);
      if (found.size() > rows.size() || !bestSize) {
        rows = std::move(found);
        bestSize = size;
      }
    }
    pageSize = bestSize;
  }
  if (IsPageSize(pageSize)) AddStrayRows(*bytes, static_cast<size_t>(pageSize), rows);
  return rows;
}

SqliteStore::~SqliteStore() {
  if (inBatch_) CommitBatch();
  Close();
  LetGo();
}

void SqliteStore::Hold(const std::filesystem::path& file) {
  std::lock_guard<std::mutex> guard(gHeldMutex);
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0 && gHeld.count(IdOf(st))) throw StoreOpenError(file, kHeldReason);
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
  lockId_ = IdOf(st);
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

bool SqliteStore::FollowPath() {
  // A store without a path is SQLite's private temporary database: there is no file to follow.
  if (file_.empty()) return db_ != nullptr;
  struct stat st {};
  const bool there = ::stat(file_.c_str(), &st) == 0;
  if (db_ && there && IdOf(st) == fileId_) return true;
  if (!db_) {
    // The new file is in place, but an earlier try could not open it: open it again.
    try {
      Hold(file_);
    } catch (const StoreOpenError& e) {
      lastError_ = e.what();
      return false;
    }
    const auto [code, reason] = Open(file_);
    if (code == SQLITE_OK) return true;
    lastError_ = "the store file " + file_.string() + " cannot be opened again: " + reason;
    Close();
    LetGo();
    return false;
  }
  if (!pathLost_ && log_)
    log_->Error("存档文件已不在原处（被删除或替换）：" + file_.string() + "，把全部数据写入该处的新存档文件");
  pathLost_ = true;
  if (there && HeldElsewhere(file_)) {
    // Another game started on the path meanwhile: the file is its store now, not ours to replace.
    lastError_ = "the store file " + file_.string() + " was replaced, and " + kHeldReason;
    return false;
  }
  // Every row of the open file (deleted or not, it is still readable) goes into a new file beside
  // the path, which then takes the path; a file that took the path meanwhile is moved aside, kept.
  Rows rows;
  ReadRows(db_, rows);
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  const std::filesystem::path fresh = AsideName(file_, ".new-");
  sqlite3* out = nullptr;
  bool written = sqlite3_open_v2(fresh.c_str(), &out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
                     SQLITE_OK &&
                 WriteRows(out, rows);
  if (!written)
    lastError_ = "a new store file cannot be written at " + fresh.string() + ": " + sqlite3_errmsg(out);
  sqlite3_close(out);
  if (written && there) {
    const std::filesystem::path aside = AsideName(file_, ".replaced-");
    std::filesystem::rename(file_, aside, ec);
    if (ec) {
      written = false;
      lastError_ = "the file now at the store's path cannot be moved aside: " + ec.message();
    } else if (log_) {
      log_->Error("存档位置上的另一个文件已移到 " + aside.string());
    }
  }
  if (written) std::filesystem::rename(fresh, file_, ec);
  if (!written || ec) {
    if (ec) lastError_ = "the new store file cannot take the store's path: " + ec.message();
    std::filesystem::remove(fresh, ec);
    return false;
  }
  // The old file's connection goes (it takes its write-ahead log with it) before the new one opens.
  Close();
  LetGo();
  if (!FollowPath()) return false;
  pathLost_ = false;
  if (log_) log_->Info("新的存档文件已写好：" + file_.string());
  return true;
}

std::pair<int, std::string> SqliteStore::Open(const std::filesystem::path& file) {
  const int opened = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (opened != SQLITE_OK) return {opened, OpenFailure()};
  // SQLite opens a file it may not write read-only instead; the game would lose every save.
  if (sqlite3_db_readonly(db_, "main") == 1) return {SQLITE_READONLY, "the file is read-only"};
  sqlite3_busy_timeout(db_, kOpenBusyMs);
  // A file that is not a database fails at its first read; a damaged one fails the check, which
  // also compares the key index with the table (a damaged index would make reads disagree with
  // writes). A store of a megabyte takes a few milliseconds.
  sqlite3_stmt* check = nullptr;
  if (const int prepared = sqlite3_prepare_v2(db_, "PRAGMA integrity_check(1)", -1, &check, nullptr);
      prepared != SQLITE_OK) {
    // A header whose format number is none that SQLite ever wrote is damage, not a newer store.
    if (prepared == SQLITE_ERROR && std::strcmp(sqlite3_errmsg(db_), "unsupported file format") == 0)
      return {SQLITE_CORRUPT, "the file is damaged (its header is not a store's)"};
    return {prepared, OpenFailure()};
  }
  const int stepped = sqlite3_step(check);
  std::string verdict;
  if (const unsigned char* text = stepped == SQLITE_ROW ? sqlite3_column_text(check, 0) : nullptr)
    verdict = reinterpret_cast<const char*>(text);
  const std::string failure = stepped == SQLITE_ROW ? "" : OpenFailure();
  sqlite3_finalize(check);
  if (stepped != SQLITE_ROW) return {stepped, failure};
  if (verdict != "ok") return {SQLITE_CORRUPT, "the file is damaged (" + verdict + ")"};
  // A header that forbids writing makes SQLite read a file it may write read-only: every save would
  // fail. That is damage; a file or folder that may not be written is refused as it is.
  if (sqlite3_db_readonly(db_, "main") == 1) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    if (::access(file.c_str(), W_OK) == 0 && ::access(folder.c_str(), W_OK) == 0)
      return {SQLITE_CORRUPT, "the file is damaged (its header forbids writing)"};
    return {SQLITE_READONLY, "the file is read-only"};
  }
  // Tables other than the store's (a damaged list of tables) fail to be made or read with plain
  // errors: that is damage too, not a reason to refuse the file.
  const auto tablesFailed = [this](int code) -> std::pair<int, std::string> {
    if (code == SQLITE_ERROR)
      return {SQLITE_CORRUPT,
              std::string("the file is damaged (its tables are not a store's: ") + sqlite3_errmsg(db_) + ")"};
    return {code, OpenFailure()};
  };
  for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL"})
    if (const int done = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); done != SQLITE_OK)
      return {done, OpenFailure()};
  if (const int done = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr); done != SQLITE_OK)
    return tablesFailed(done);
  for (auto [stmt, sql] : {std::pair{&getInt_, "SELECT value FROM ints WHERE key=?1"},
                           std::pair{&getStr_, "SELECT value FROM strs WHERE key=?1"},
                           std::pair{&setInt_,
                                     "INSERT INTO ints(key,value) VALUES(?1,?2) "
                                     "ON CONFLICT(key) DO UPDATE SET value=excluded.value"},
                           std::pair{&setStr_,
                                     "INSERT INTO strs(key,value) VALUES(?1,?2) "
                                     "ON CONFLICT(key) DO UPDATE SET value=excluded.value"}})
    if (const int prepared = sqlite3_prepare_v2(db_, sql, -1, stmt, nullptr); prepared != SQLITE_OK)
      return tablesFailed(prepared);
  sqlite3_busy_timeout(db_, kWriteBusyMs);
  if (struct stat st{}; ::stat(file.c_str(), &st) == 0) fileId_ = IdOf(st);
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

// A 64-bit value is read within the 32-bit range, never cut to its low bits.
std::optional<int> SqliteStore::GetInt(std::string_view key) {
  const std::optional<int64_t> value = GetInt64(key);
  if (!value) return std::nullopt;
  return static_cast<int>(std::clamp<int64_t>(*value, INT_MIN, INT_MAX));
}

std::optional<int64_t> SqliteStore::GetInt64(std::string_view key) {
  BindText(getInt_, 1, key);
  std::optional<int64_t> value;
  if (sqlite3_step(getInt_) == SQLITE_ROW) value = sqlite3_column_int64(getInt_, 0);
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
  return SetInt64(key, value);
}

bool SqliteStore::SetInt64(std::string_view key, int64_t value) {
  BindText(setInt_, 1, key);
  sqlite3_bind_int64(setInt_, 2, value);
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
  if (!FollowPath()) {
    if (inBatch_) batchFailed_ = true;
    return false;
  }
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
