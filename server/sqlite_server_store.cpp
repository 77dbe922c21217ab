/*
 * Stores launches, errors, installs and events in an SQLite file over one connection. The insert
 * statements are prepared once and shared, so each public method holds the mutex from its first
 * bind to its last step. Repeated launches and events are dropped by the tables' UNIQUE
 * constraints and still answer true. The table definitions and the dump queries come from
 * store_sql.
 */
#include <sqlite3.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "server/server_store.h"
#include "server/sqlite_statement.h"
#include "server/store_sql.h"

namespace {

class SqliteServerStore final : public ServerStore {
 public:
  explicit SqliteServerStore(const std::string& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
      const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw std::runtime_error("cannot open " + file + ": " + why);
    }
    sqlite3_busy_timeout(db_, 5000);
    // In WAL mode NORMAL does not sync at each commit: a power cut may lose the latest rows but
    // does not corrupt the file.
    Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
    // The tables must exist before the statements below are prepared, since preparing against a
    // missing table throws.
    Exec(StoreSchema("INTEGER PRIMARY KEY", "INTEGER").c_str());
    launch_ = std::make_unique<Statement>(
        db_,
        "INSERT OR IGNORE INTO launches (device_id, launches, update_time, app_key, channel, country, version) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)");
    error_ = std::make_unique<Statement>(db_, "INSERT INTO errors (report, apk_name) VALUES (?, ?)");
    install_ = std::make_unique<Statement>(db_, "INSERT INTO installs (count, app_key) VALUES (?, ?)");
    event_ = std::make_unique<Statement>(
        db_, "INSERT OR IGNORE INTO events (device_id, seq, name, label, utc_ms) VALUES (?, ?, ?, ?, ?)");
  }
  ~SqliteServerStore() override {
    // The statements are finalized before the close, which would otherwise refuse.
    launch_.reset();
    error_.reset();
    install_.reset();
    event_.reset();
    sqlite3_close(db_);
  }

  bool AddLaunch(const LaunchRow& r) override {
    // SQLite's own locking covers single calls only. This lock keeps another thread from binding
    // its values into the same statement between these binds and the step.
    std::lock_guard lock(mutex_);
    return launch_->Bind(1, r.deviceId)
        .Bind(2, r.launches)
        .Bind(3, r.date)
        .Bind(4, r.appKey)
        .Bind(5, r.channel)
        .Bind(6, r.country)
        .Bind(7, r.version)
        .Run();
  }
  bool AddError(const ErrorRow& r) override {
    std::lock_guard lock(mutex_);
    return error_->Bind(1, r.report).Bind(2, r.apkName).Run();
  }
  bool AddInstall(const InstallRow& r) override {
    std::lock_guard lock(mutex_);
    return install_->Bind(1, r.count).Bind(2, r.appKey).Run();
  }
  bool AddEvents(const std::vector<EventRow>& rows) override {
    std::lock_guard lock(mutex_);
    // A transaction belongs to the connection, so the lock is held throughout to keep other
    // threads' rows out of it. If events 1 to 3 of a device are stored and 2 to 5 arrive, only 4
    // and 5 are added and the answer is true. An empty batch also succeeds.
    if (!Exec("BEGIN")) return false;
    for (const EventRow& r : rows) {
      if (!event_->Bind(1, r.deviceId).Bind(2, r.seq).Bind(3, r.name).Bind(4, r.label).Bind(5, r.utcMs).Run()) {
        Exec("ROLLBACK");
        return false;
      }
    }
    return Exec("COMMIT");
  }
  bool Dump(std::string_view table, std::string& out) override {
    const char* sql = DumpQuery(table);
    if (!sql) return false;
    std::lock_guard lock(mutex_);
    Statement s(db_, sql);
    while (sqlite3_step(s.get()) == SQLITE_ROW) {
      nlohmann::ordered_json row;
      for (int c = 0; c < sqlite3_column_count(s.get()); ++c) {
        const char* name = sqlite3_column_name(s.get(), c);
        if (sqlite3_column_type(s.get(), c) == SQLITE_INTEGER)
          row[name] = sqlite3_column_int64(s.get(), c);
        else
          row[name] = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), c));
      }
      out += row.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      out += '\n';
    }
    return true;
  }

 private:
  bool Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  std::unique_ptr<Statement> launch_, error_, install_, event_;
};

}  // namespace

std::unique_ptr<ServerStore> OpenSqliteServerStore(const std::string& file) {
  return std::make_unique<SqliteServerStore>(file);
}
