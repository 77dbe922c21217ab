/*
 * Keeps the server's rows in PostgreSQL over a fixed number of connections, all opened in the
 * constructor and lent to one call at a time. A call takes an idle connection, waiting while there
 * is none, runs its statements and gives it back. Inserts go through statements prepared on each
 * connection; a single-row insert reconnects and tries once more if the connection was lost, while
 * a batch of events is one transaction. The mutex guards just the idle list, so database work on
 * different connections runs in parallel.
 */
#include <libpq-fe.h>

#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "server/server_store.h"
#include "server/store_sql.h"

namespace {


// The statements every connection prepares, by name.
const std::pair<const char*, const char*> kStatements[] = {
    {"launch",
     "INSERT INTO launches (device_id, launches, update_time, app_key, channel, country, version) "
     "VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT DO NOTHING"},
    {"error", "INSERT INTO errors (report, apk_name) VALUES ($1, $2)"},
    {"install", "INSERT INTO installs (count, app_key) VALUES ($1, $2)"},
    {"event",
     "INSERT INTO events (device_id, seq, name, label, utc_ms) VALUES ($1, $2, $3, $4, $5) ON CONFLICT DO NOTHING"},
};

// Frees the result, so the status must be read first. libpq reports a null result as a fatal error
// and ignores clearing it, so null counts as failure.
bool Ok(PGresult* r) {
  const ExecStatusType s = PQresultStatus(r);
  PQclear(r);
  return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

class PostgresServerStore final : public ServerStore {
 public:
  PostgresServerStore(const std::string& url, int connections) {
    for (int i = 0; i < connections; ++i) {
      PGconn* c = PQconnectdb(url.c_str());
      if (PQstatus(c) != CONNECTION_OK) {
        // The message lives inside the connection and must be copied before PQfinish. A throwing
        // constructor runs no destructor, so Close releases the connections opened so far; this
        // one is not in the list yet.
        const std::string why = PQerrorMessage(c);
        PQfinish(c);
        Close();
        throw std::runtime_error("cannot connect to PostgreSQL: " + why);
      }
      PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);  // "already exists" is no news
      // Only the first connection makes the tables, and before any statement is prepared, since
      // PostgreSQL refuses to prepare an insert into a missing table.
      if (i == 0 && !Ok(PQexec(c, StoreSchema("BIGSERIAL PRIMARY KEY", "BIGINT").c_str()))) {
        const std::string why = PQerrorMessage(c);
        PQfinish(c);
        Close();
        throw std::runtime_error("cannot make the tables: " + why);
      }
      for (const auto& [name, sql] : kStatements) Ok(PQprepare(c, name, sql, 0, nullptr));
      idle_.push_back(c);
    }
  }
  ~PostgresServerStore() override { Close(); }

  bool AddLaunch(const LaunchRow& r) override {
    return Run("launch", {r.deviceId, std::to_string(r.launches), r.date, r.appKey, std::to_string(r.channel),
                          r.country, r.version});
  }
  bool AddError(const ErrorRow& r) override { return Run("error", {r.report, r.apkName}); }
  bool AddInstall(const InstallRow& r) override { return Run("install", {std::to_string(r.count), r.appKey}); }
  bool AddEvents(const std::vector<EventRow>& rows) override {
    PGconn* c = Take();
    // All the events are stored or none: if the third of five fails, the loop ends and the first
    // two are rolled back. A conflicting row is skipped by its statement and counts as success.
    bool ok = Ok(PQexec(c, "BEGIN"));
    for (const EventRow& r : rows) {
      if (!ok) break;
      ok = Exec(c, "event", {r.deviceId, std::to_string(r.seq), r.name, r.label, std::to_string(r.utcMs)});
    }
    // Sent only when every insert succeeded: PostgreSQL answers COMMIT in a failed transaction
    // with a rollback but no error, which would read as success.
    ok = ok && Ok(PQexec(c, "COMMIT"));
    // Ends the transaction before the connection goes back, or its next user would inherit it.
    if (!ok) Ok(PQexec(c, "ROLLBACK"));
    Give(c);
    return ok;
  }
  bool Dump(std::string_view table, std::string& out) override {
    const char* sql = DumpQuery(table);
    if (!sql) return false;
    PGconn* c = Take();
    PGresult* r = PQexec(c, sql);
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
    for (int row = 0; ok && row < PQntuples(r); ++row) {
      nlohmann::ordered_json j;
      for (int col = 0; col < PQnfields(r); ++col) {
        const char* v = PQgetvalue(r, row, col);
        // Values arrive as text; an int8 "42" becomes the number 42, while other types stay
        // strings.
        if (PQftype(r, col) == 20 /* int8 */)
          j[PQfname(r, col)] = std::stoll(v);
        else
          j[PQfname(r, col)] = v;
      }
      // One line of JSON per row, columns in query order, appended to what out already holds.
      // Invalid UTF-8 is replaced, since dump would otherwise throw.
      out += j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      out += '\n';
    }
    PQclear(r);
    Give(c);
    return true;
  }

 private:
  // Every value goes as a parameter of a prepared statement, never into the statement's text.
  static bool Exec(PGconn* c, const char* name, const std::vector<std::string>& values) {
    // The pointers borrow from values, which must stay unchanged until the call returns. Without a
    // length array, libpq reads each one as NUL-terminated text.
    std::vector<const char*> params;
    for (const std::string& v : values) params.push_back(v.c_str());
    return Ok(PQexecPrepared(c, name, static_cast<int>(params.size()), params.data(), nullptr, nullptr, 0));
  }
  bool Run(const char* name, const std::vector<std::string>& values) {
    PGconn* c = Take();
    bool ok = Exec(c, name, values);
    // A statement refused on a live connection is not repeated. Prepared statements belong to the
    // session, so after a reset they must be prepared again before the retry.
    if (!ok && PQstatus(c) != CONNECTION_OK) {  // the server went away and came back: once more
      PQreset(c);
      for (const auto& [n, sql] : kStatements) Ok(PQprepare(c, n, sql, 0, nullptr));
      ok = Exec(c, name, values);
    }
    Give(c);
    return ok;
  }
  PGconn* Take() {
    std::unique_lock lock(mutex_);
    // The condition is checked again on each wakeup, so back() never meets an empty list.
    ready_.wait(lock, [this] { return !idle_.empty(); });
    PGconn* c = idle_.back();
    idle_.pop_back();
    return c;
  }
  void Give(PGconn* c) {
    {
      std::lock_guard lock(mutex_);
      idle_.push_back(c);
    }
    // One connection came back, so one waiter is woken, after the lock is released so that it need
    // not wait for it.
    ready_.notify_one();
  }
  void Close() {
    // Reaches only idle connections, so no call may still hold one when the store is destroyed.
    for (PGconn* c : idle_) PQfinish(c);
    idle_.clear();
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<PGconn*> idle_;
};

}  // namespace

// Throws what the constructor throws. At least one connection is needed, or Take would wait for
// ever.
std::unique_ptr<ServerStore> OpenPostgresServerStore(const std::string& url, int connections) {
  return std::make_unique<PostgresServerStore>(url, connections);
}
