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

// Connections to one PostgreSQL database. A connection that fails is made anew on its next use;
// a server that cannot be reached is taken as down for a short while, during which every call
// answers false at once, so a request is refused quickly instead of waiting on it.
class PostgresPool {
 public:
  // Throws std::runtime_error when the first connection cannot be made.
  PostgresPool(const std::string& url, int connections);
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
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<pg_conn*> idle_;
  int free_ = 0;
  std::atomic<int64_t> downUntilMs_{0};
};

// Runs one statement with its parameters on a connection; true when it succeeded. `rows` sees the
// result.
bool PgExec(pg_conn* c, const char* sql, const std::vector<std::string>& params,
            const std::function<void(pg_result*)>& rows = nullptr);
