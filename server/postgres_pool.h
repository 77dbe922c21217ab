#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

// The time a statement (a group commit's sync included) has before its server is taken as hung.
inline constexpr int64_t kPgStatementMs = 2000;

// Connections to one PostgreSQL database. A connection that fails is made anew on its next use;
// a server that cannot be reached is taken as down for a short while, during which every call
// answers false at once, so a request is refused quickly instead of waiting on it. A statement
// not answered within its time limit (a hung server) fails and its connection is made anew.
class PostgresPool {
 public:
  // Throws std::runtime_error when the first connection cannot be made. `statementMs` is the time
  // limit of Exec's statements (0: none, for the long reads of a rebuild).
  PostgresPool(const std::string& url, int connections, int64_t statementMs = kPgStatementMs);
  ~PostgresPool();
  PostgresPool(const PostgresPool&) = delete;
  PostgresPool& operator=(const PostgresPool&) = delete;
  // Runs `sql` with `params` (every value a bound parameter); `rows` sees the result when it is
  // one. False when the server is down or the statement failed.
  bool Exec(const char* sql, const std::vector<std::string>& params,
            const std::function<void(pg_result*)>& rows = nullptr);
  // Runs `work` on a connection of its own (for a transaction of several statements); false
  // when down. `work` answers whether it succeeded.
  bool With(const std::function<bool(pg_conn*)>& work);
  bool up() const;

 private:
  pg_conn* Take();
  void Give(pg_conn* c);

  std::string url_;
  int64_t statementMs_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<pg_conn*> idle_;
  int free_ = 0;
  std::atomic<int64_t> downUntilMs_{0};
};

// Runs one statement with its parameters on a connection; true when it succeeded. `rows` sees the
// result. One not answered within `limitMs` (0: no limit) fails, and the connection is left
// closed.
bool PgExec(pg_conn* c, const char* sql, const std::vector<std::string>& params,
            const std::function<void(pg_result*)>& rows = nullptr, int64_t limitMs = kPgStatementMs);
