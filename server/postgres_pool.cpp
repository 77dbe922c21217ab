#include "server/postgres_pool.h"

#include <libpq-fe.h>

#include <chrono>
#include <stdexcept>

namespace {

constexpr int64_t kRetryMs = 200;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

bool PgExec(PGconn* c, const char* sql, const std::vector<std::string>& params,
            const std::function<void(PGresult*)>& rows) {
  std::vector<const char*> values;
  for (const std::string& p : params) values.push_back(p.c_str());
  PGresult* r = PQexecParams(c, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
  const ExecStatusType s = PQresultStatus(r);
  const bool ok = s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
  if (ok && rows) rows(r);
  PQclear(r);
  return ok;
}

PostgresPool::PostgresPool(const std::string& url, int connections) : url_(url), free_(connections) {
  PGconn* c = PQconnectdb(url_.c_str());
  if (PQstatus(c) != CONNECTION_OK) {
    const std::string why = PQerrorMessage(c);
    PQfinish(c);
    throw std::runtime_error("cannot connect to PostgreSQL: " + why);
  }
  PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
  --free_;
  idle_.push_back(c);
}

PostgresPool::~PostgresPool() {
  for (PGconn* c : idle_) PQfinish(c);
}

bool PostgresPool::up() const {
  return NowMs() >= downUntilMs_.load();
}

PGconn* PostgresPool::Take() {
  if (!up()) return nullptr;
  std::unique_lock lock(mutex_);
  ready_.wait(lock, [this] { return !idle_.empty() || free_ > 0; });
  PGconn* c = nullptr;
  if (!idle_.empty()) {
    c = idle_.back();
    idle_.pop_back();
  } else {
    --free_;
  }
  lock.unlock();
  if (c && PQstatus(c) == CONNECTION_OK) return c;
  if (c) PQfinish(c);
  c = PQconnectdb(url_.c_str());
  if (PQstatus(c) == CONNECTION_OK) {
    PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
    return c;
  }
  PQfinish(c);
  {
    std::lock_guard relock(mutex_);
    ++free_;
    downUntilMs_ = NowMs() + kRetryMs;
  }
  ready_.notify_one();
  return nullptr;
}

void PostgresPool::Give(PGconn* c) {
  {
    std::lock_guard lock(mutex_);
    if (PQstatus(c) == CONNECTION_OK) {
      idle_.push_back(c);
    } else {  // made anew on its next use
      PQfinish(c);
      ++free_;
      downUntilMs_ = NowMs() + kRetryMs;
    }
  }
  ready_.notify_one();
}

bool PostgresPool::With(const std::function<bool(PGconn*)>& work) {
  PGconn* c = Take();
  if (!c) return false;
  const bool ok = work(c);
  Give(c);
  return ok;
}

bool PostgresPool::Exec(const char* sql, const std::vector<std::string>& params,
                        const std::function<void(PGresult*)>& rows) {
  return With([&](PGconn* c) { return PgExec(c, sql, params, rows); });
}
