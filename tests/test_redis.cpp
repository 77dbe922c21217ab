/*
 * Runs a throwaway redis-server as a daemon. The constructor makes a folder, picks a port and
 * calls Start, which polls until the server is up and then records its process id. A pid_ above 0
 * is what marks the server as running: Stop signals that process and clears the id once it is
 * gone. Both can be called repeatedly on the same port and folder, and each start begins with no
 * data.
 */
#include "tests/test_redis.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/test_postgres.h"
#include "tests/web_test_server.h"

namespace {

constexpr const char* kServer = "/usr/bin/redis-server";

// True when a TCP connection to the port is accepted. Nothing is sent, so this shows that
// something listens there, not that it is Redis; Start therefore also asks for the pid file.
bool Answers(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return up;
}

}  // namespace

bool TestRedis::installed() {
  return std::filesystem::exists(kServer);
}

TestRedis::TestRedis() {
  if (!installed()) {
    why_ = "redis-server is not installed (scripts/install-deps.sh installs it)";
    return;
  }
  dir_ = ServerFolder("redis", why_);
  if (dir_.empty()) return;
  port_ = UnusedLoopbackPort();
  if (!Start()) {
    why_ = "redis-server did not start (see " + dir_ + "/redis.log)";
    return;
  }
  ok_ = true;
}

TestRedis::~TestRedis() {
  Stop();
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

bool TestRedis::Start() {
  if (pid_ > 0) return true;
  const std::string as = ::geteuid() == 0 ? "runuser -u nobody -- " : "";
  const std::string command = as + kServer + " --port " + std::to_string(port_) +
                              " --bind 127.0.0.1 --save '' --appendonly no --dir " + dir_ +
                              " --daemonize yes --pidfile " + dir_ + "/redis.pid --logfile " + dir_ +
                              "/redis.log";
  // A pid file left by an earlier run must go first, or the loop below could take the old process
  // id for the new one.
  std::filesystem::remove(dir_ + "/redis.pid");
  if (std::system(command.c_str()) != 0) return false;
  // With --daemonize the command returns while the server may still be starting, so readiness is
  // polled: 500 tries 10 ms apart, about 5 seconds.
  for (int i = 0; i < 500; ++i) {
    std::ifstream pidFile(dir_ + "/redis.pid");
    int pid = 0;
    if (pidFile >> pid && pid > 0 && Answers(port_)) {
      pid_ = pid;
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

bool TestRedis::Stop() {
  if (pid_ <= 0) return true;
  ::kill(pid_, SIGTERM);
  // Gone once it no longer listens and has ended (or is left for its parent to reap).
  auto ended = [this] {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string pid, name, state;
    return !(stat >> pid >> name >> state) || state == "Z";
  };
  for (int i = 0; i < 500 && (Answers(port_) || !ended()); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Asked again because the loop also ends when its tries run out. If the server is still there,
  // pid_ is kept, so running() stays true and a later Stop tries again.
  const bool gone = !Answers(port_) && ended();
  if (gone) pid_ = 0;
  return gone;
}
