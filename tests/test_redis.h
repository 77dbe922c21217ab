#pragma once

#include <string>

// A Redis server of the tests' own on 127.0.0.1 and a free port, keeping nothing on disk (its
// folder a temporary one), run as "nobody" when the tests run as root; started by the
// constructor, stopped and removed by the destructor. ok() is false (with why()) when it could
// not start, as when redis-server is not installed.
class TestRedis {
 public:
  TestRedis();
  ~TestRedis();
  TestRedis(const TestRedis&) = delete;
  TestRedis& operator=(const TestRedis&) = delete;

  bool ok() const { return ok_; }
  static bool installed();
  const std::string& why() const { return why_; }
  std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }
  // Stops the server (what it held is gone) and starts it again on the same port.
  bool Stop();
  bool Start();
  bool running() const { return pid_ > 0; }

 private:
  std::string dir_, why_;
  int port_ = 0;
  int pid_ = 0;
  bool ok_ = false;
};
