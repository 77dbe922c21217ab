#include "server/postgres_pool.h"

#include <libpq-fe.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <limits>
#include <stdexcept>

namespace {

constexpr int64_t kRetryMs = 200;
// A server that has not finished a connection's start in this long is taken as hung (as one that
// has not answered a statement in the pool's time for it): a stopped or unreachable server must
// not hold requests, and the threads serving them, for ever.
constexpr int64_t kConnectMs = 1000;
constexpr int64_t kFirstConnectMs = 10000;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Waits until the connection's socket can be read (or written, or either); false at the deadline.
bool WaitFor(PGconn* c, short events, int64_t deadlineMs) {
  for (;;) {
    const int64_t left = deadlineMs - NowMs();
    if (left <= 0 || PQsocket(c) < 0) return false;
    pollfd p{PQsocket(c), events, 0};
    const int n = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left, 60'000)));
    if (n == 0 && NowMs() < deadlineMs) continue;
    if (n > 0) return true;
    if (n == 0 || errno != EINTR) return false;
  }
}

// A connection whose server did not answer in time: its socket is shut, so that libpq sees it
// closed and the pool makes it anew.
void Abandon(PGconn* c) {
  if (PQsocket(c) >= 0) ::shutdown(PQsocket(c), SHUT_RDWR);
  PQconsumeInput(c);
}

// A new connection, or nullptr (with libpq's reason in `why` when given) when it is not made
// within `ms`.
PGconn* ConnectWithin(const std::string& url, int64_t ms, std::string* why = nullptr) {
  const char* keys[] = {"dbname", nullptr};
  const char* values[] = {url.c_str(), nullptr};
  PGconn* c = PQconnectStartParams(keys, values, 1);
  if (!c) return nullptr;
  const int64_t deadline = NowMs() + ms;
  PostgresPollingStatusType s = PGRES_POLLING_WRITING;
  while (PQstatus(c) != CONNECTION_BAD && s != PGRES_POLLING_OK && s != PGRES_POLLING_FAILED &&
         WaitFor(c, s == PGRES_POLLING_WRITING ? POLLOUT : POLLIN, deadline))
    s = PQconnectPoll(c);
  // Non-blocking, so that sending a large statement to a server that reads nothing waits only
  // until the statement's deadline too.
  if (s == PGRES_POLLING_OK && PQsetnonblocking(c, 1) != 0) s = PGRES_POLLING_FAILED;
  if (s != PGRES_POLLING_OK) {
    if (why) *why = s == PGRES_POLLING_FAILED ? PQerrorMessage(c) : "no answer in time";
    PQfinish(c);
    return nullptr;
  }
  PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
  return c;
}

}  // namespace

bool PgExec(PGconn* c, const char* sql, const std::vector<std::string>& params,
            const std::function<void(PGresult*)>& rows, int64_t limitMs) {
  std::vector<const char*> values;
  for (const std::string& p : params) values.push_back(p.c_str());
  // Without parameters the text may hold several statements (the schema): each has a result, and
  // `rows` sees the last.
  const int sent = values.empty() ? PQsendQuery(c, sql)
                                  : PQsendQueryParams(c, sql, static_cast<int>(values.size()), nullptr,
                                                      values.data(), nullptr, nullptr, 0);
  if (!sent) return false;
  const int64_t deadline = limitMs > 0 ? NowMs() + limitMs : std::numeric_limits<int64_t>::max();
  for (int flushed; (flushed = PQflush(c)) != 0;)
    if (flushed < 0 || !WaitFor(c, POLLIN | POLLOUT, deadline) || !PQconsumeInput(c)) {
      Abandon(c);
      return false;
    }
  bool ok = true;
  PGresult* last = nullptr;
  for (;;) {
    while (PQisBusy(c))
      if (!WaitFor(c, POLLIN, deadline) || !PQconsumeInput(c)) {
        Abandon(c);
        PQclear(last);
        return false;
      }
    PGresult* r = PQgetResult(c);
    if (!r) break;
    const ExecStatusType s = PQresultStatus(r);
    ok = ok && (s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK);
    PQclear(last);
    last = r;
  }
  ok = ok && last;
  if (ok && rows) rows(last);
  PQclear(last);
  return ok;
}

PostgresPool::PostgresPool(const std::string& url, int connections, int64_t statementMs)
    : url_(url), statementMs_(statementMs), free_(connections) {
  std::string why;
  PGconn* c = ConnectWithin(url_, kFirstConnectMs, &why);
  if (!c) throw std::runtime_error("cannot connect to PostgreSQL: " + why);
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
  if ((c = ConnectWithin(url_, kConnectMs))) return c;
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
  return With([&](PGconn* c) { return PgExec(c, sql, params, rows, statementMs_); });
}
