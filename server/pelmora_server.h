#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "server/rate_limit.h"
#include "server/server_store.h"

namespace httplib {
class Server;
}

class GameServices;

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 8765;  // 0: any free port (port() says which)
  std::filesystem::path files;  // the cross-promotion files: cfg/ and icon_ms/
  std::string storeVersion = "1.0";  // the version the store page shows
  double ratePerSecond = 20, rateBurst = 60;
  int threads = 64;
  int readTimeoutSeconds = 5;  // a client slower than this with its request is let go
};

// The game's own server: the launch log, the error log, the install report and the analytics
// events go into the store; the cross-promotion files and the store page are served. Every value
// is checked (requests.h) before it is stored: a bad one is answered 400 with what is wrong, an
// unknown path 404, and nothing is stored.
class PelmoraServer {
 public:
  // With `games`, the game services are served too.
  PelmoraServer(ServerOptions options, ServerStore& store, GameServices* games = nullptr);
  ~PelmoraServer();
  // Binds and serves on a thread of its own; false when the address cannot be bound.
  bool Start();
  void Stop();
  int port() const { return port_; }

 private:
  void Routes();

  ServerOptions options_;
  ServerStore& store_;
  GameServices* games_;
  std::unique_ptr<httplib::Server> http_;
  RateLimit limit_;
  int port_ = 0;
  std::thread thread_;
};
