/*
 * Runs batches of commands on one Redis server over a bounded number of hiredis connections,
 * opened when first needed. Run borrows one through Take, sends all commands, reads a reply for
 * each and returns the connection through Give. mutex_ guards idle_ and free_; downUntilMs_ is
 * atomic, so up() takes no lock.
 */
#include "server/redis_pool.h"

#include <hiredis/hiredis.h>

#include <chrono>
#include <stdexcept>

namespace {

constexpr int64_t kRetryMs = 200;  // how long a server that failed is taken as down

// A steady clock, so setting the system time cannot stretch or cut the down time.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Copies nested arrays too, because freeReplyObject frees the whole tree. Types not listed, nil
// among them, stay Nil.
RedisReply Copy(const redisReply* r) {
  RedisReply out;
  switch (r->type) {
    case REDIS_REPLY_INTEGER:
      out.kind = RedisReply::Integer;
      out.integer = r->integer;
      break;
    case REDIS_REPLY_STRING:
    case REDIS_REPLY_STATUS:
    case REDIS_REPLY_ERROR:
      out.kind = r->type == REDIS_REPLY_STRING   ? RedisReply::Text
                 : r->type == REDIS_REPLY_STATUS ? RedisReply::Status
                                                 : RedisReply::Error;
      out.text.assign(r->str, r->len);
      break;
    case REDIS_REPLY_ARRAY:
      out.kind = RedisReply::Array;
      for (size_t i = 0; i < r->elements; ++i) out.items.push_back(Copy(r->element[i]));
      break;
    default:
      break;
  }
  return out;
}

}  // namespace

RedisPool::RedisPool(const std::string& address, int connections, int timeoutMs)
    : timeoutMs_(timeoutMs), free_(connections) {
  std::string rest = address.starts_with("redis://") ? address.substr(8) : address;
  if (const size_t slash = rest.find('/'); slash != std::string::npos) rest.resize(slash);
  const size_t colon = rest.rfind(':');
  if (colon == std::string::npos || colon == 0) throw std::invalid_argument("Redis wants redis://HOST:PORT");
  host_ = rest.substr(0, colon);
  port_ = std::atoi(rest.c_str() + colon + 1);
  if (port_ <= 0 || port_ > 65535) throw std::invalid_argument("Redis wants redis://HOST:PORT");
}

// Closes idle connections only, so no Run may still be under way.
RedisPool::~RedisPool() {
  for (redisContext* c : idle_) redisFree(c);
}

bool RedisPool::up() const {
  return NowMs() >= downUntilMs_.load();
}

redisContext* RedisPool::Connect() {
  // 1500 ms becomes 1 s and 500000 µs.
  const timeval wait{timeoutMs_ / 1000, (timeoutMs_ % 1000) * 1000};
  redisContext* c = redisConnectWithTimeout(host_.c_str(), port_, wait);
  if (!c || c->err || redisSetTimeout(c, wait) != REDIS_OK) {
    if (c) redisFree(c);
    return nullptr;
  }
  return c;
}

redisContext* RedisPool::Take() {
  std::unique_lock lock(mutex_);
  ready_.wait(lock, [this] { return !idle_.empty() || free_ > 0; });
  if (!idle_.empty()) {
    redisContext* c = idle_.back();
    idle_.pop_back();
    return c;
  }
  // The place is taken before unlocking, so connecting holds up no other caller and the limit
  // still holds. If it fails, Give returns the place.
  --free_;
  lock.unlock();
  redisContext* c = Connect();
  if (!c) {
    Give(nullptr, true);
    return nullptr;
  }
  return c;
}

void RedisPool::Give(redisContext* c, bool broken) {
  {
    std::lock_guard lock(mutex_);
    if (broken) {
      if (c) redisFree(c);
      ++free_;
      downUntilMs_ = NowMs() + kRetryMs;
    } else {
      idle_.push_back(c);
    }
  }
  ready_.notify_one();
}

std::optional<std::vector<RedisReply>> RedisPool::Run(const std::vector<std::vector<std::string>>& commands) {
  if (!up()) return std::nullopt;
  redisContext* c = Take();
  if (!c) return std::nullopt;
  for (const auto& command : commands) {
    std::vector<const char*> argv;
    std::vector<size_t> lengths;
    for (const std::string& a : command) {
      argv.push_back(a.data());
      lengths.push_back(a.size());
    }
    if (redisAppendCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lengths.data()) != REDIS_OK) {
      // A failed connection may hold unsent commands or unread replies, which the next caller
      // would take for its own, so it is closed and not reused.
      Give(c, true);
      return std::nullopt;
    }
  }
  std::vector<RedisReply> replies;
  for (size_t i = 0; i < commands.size(); ++i) {
    void* raw = nullptr;
    if (redisGetReply(c, &raw) != REDIS_OK || !raw) {
      Give(c, true);
      return std::nullopt;
    }
    replies.push_back(Copy(static_cast<redisReply*>(raw)));
    freeReplyObject(raw);
  }
  Give(c, false);
  return replies;
}
