#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A small HTTP/1.1 server on 127.0.0.1 for the network layer's tests: it answers each connection
// by calling the handler with the request's target (path and query) and the connected socket, so
// that a case can answer whole, cut short, slowly or not at all. One thread per connection; the
// destructor stops accepting, tells the handlers to stop (stopping()) and joins every thread.
class WebTestServer {
 public:
  using Handler = std::function<void(const std::string& target, int socket, WebTestServer& server)>;
  explicit WebTestServer(Handler handler);
  ~WebTestServer();
  WebTestServer(const WebTestServer&) = delete;
  WebTestServer& operator=(const WebTestServer&) = delete;

  int port() const { return port_; }
  std::string url(const std::string& target) const;
  bool stopping() const { return stop_; }

  // Writes all of `data`; false once the peer is gone.
  static bool Send(int socket, const std::string& data);
  // A whole answer with a Content-Length.
  static std::string Answer(int status, const std::string& body, const std::string& extraHeaders = "");

 private:
  void Accept();

  Handler handler_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::thread> connections_;
};

// A port on 127.0.0.1 where nothing listens (it was bound and let go).
int UnusedLoopbackPort();
