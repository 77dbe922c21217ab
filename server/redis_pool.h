#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct redisContext;

// One Redis reply, copied out of hiredis's.
struct RedisReply {
  enum Kind { Nil, Integer, Text, Status, Error, Array } kind = Nil;
  int64_t integer = 0;
  std::string text;
  std::vector<RedisReply> items;
};

// Connections to one Redis server, each with short connect and command timeouts. A failed
// connection marks the server down for a short while, during which every call answers at once
// (nullopt) without trying; after it, the next call connects anew, so the pool comes back by itself
// when the server does.
class RedisPool {
 public:
  // `address` is "redis://HOST:PORT" or "HOST:PORT". Throws std::invalid_argument on another form.
  RedisPool(const std::string& address, int connections, int timeoutMs);
  ~RedisPool();
  RedisPool(const RedisPool&) = delete;
  RedisPool& operator=(const RedisPool&) = delete;
  // Sends the commands at once (one round trip) and answers their replies in order; nullopt when
  // the server is down or did not answer in time.
  std::optional<std::vector<RedisReply>> Run(const std::vector<std::vector<std::string>>& commands);
  bool up() const;

 private:
  redisContext* Take();
  void Give(redisContext* c, bool broken);
  redisContext* Connect();

  std::string host_;
  int port_ = 6379;
  int timeoutMs_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<redisContext*> idle_;
  int free_ = 0;  // connections that may still be made
  std::atomic<int64_t> downUntilMs_{0};
};
