/*
 * Opens a loopback listener, then accepts connections on one thread and starts another for each,
 * which reads the request's target, runs the handler and closes the socket. The handler writes its
 * own answer, usually text from Answer() passed to Send(). The stop flag and the mutex-guarded
 * thread list are what the threads share with the destructor.
 */
#include "tests/web_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace {

int ListenOnLoopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port, which getsockname() reads back below.
  addr.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0) {
    ::close(fd);
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

// Reads up to the end of the request's head; the target of its first line.
std::string ReadTarget(int fd) {
  std::string head;
  char buf[1024];
  // Ends at the blank line, at 64 KiB, after two seconds of silence, or when the peer closes.
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) break;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    head.append(buf, static_cast<size_t>(n));
  }
  const size_t sp = head.find(' ');
  const size_t sp2 = sp == std::string::npos ? sp : head.find(' ', sp + 1);
  if (sp2 == std::string::npos) return {};
  // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so this takes 6 characters from 4:
  // "/a?b=1".
  return head.substr(sp + 1, sp2 - sp - 1);
}

}  // namespace

WebTestServer::WebTestServer(Handler handler) : handler_(std::move(handler)) {
  listener_ = ListenOnLoopback(port_);
  acceptor_ = std::thread([this] { Accept(); });
}

WebTestServer::~WebTestServer() {
  stop_ = true;
  // Joined first, so that no connection thread can be added while the list is being joined.
  acceptor_.join();
  ::close(listener_);
  std::lock_guard lock(mutex_);
  for (std::thread& t : connections_) t.join();
}

std::string WebTestServer::url(const std::string& target) const {
  return "http://127.0.0.1:" + std::to_string(port_) + target;
}

void WebTestServer::Accept() {
  while (!stop_) {
    pollfd p{listener_, POLLIN, 0};
    // The 50 ms timeout lets the loop notice stop_ when no client connects.
    if (::poll(&p, 1, 50) <= 0) continue;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lock(mutex_);
    connections_.emplace_back([this, fd] {
      const std::string target = ReadTarget(fd);
      if (!target.empty()) handler_(target, fd, *this);
      ::shutdown(fd, SHUT_RDWR);
      ::close(fd);
    });
  }
}

bool WebTestServer::Send(int socket, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that would
    // end the process.
    const ssize_t n = ::send(socket, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

std::string WebTestServer::Answer(int status, const std::string& body, const std::string& extraHeaders) {
  // Each line in extraHeaders must end with its own CRLF, as the blank line follows directly.
  return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

int UnusedLoopbackPort() {
  int port = 0;
  ::close(ListenOnLoopback(port));
  return port;
}
