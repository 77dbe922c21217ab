// The frame's side of the web: delivering answers with ten requests in flight that have not
// answered (a server that takes the connections and never replies) costs no heap allocation and
// no wait.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "bench/alloc_counter.h"
#include "platform/curl_web.h"

namespace {

void BM_WebFrameTenInFlight(benchmark::State& state) {
  // A listener that never accepts: the kernel completes the connections, nothing ever answers.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(fd, 64);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/silent";
  {
    CurlWeb web;
    int answered = 0;
    for (int i = 0; i < 10; ++i)
      web.Get(url, engine::WebKind::Text, [&answered](engine::WebAnswer&) { ++answered; });
    {
      AllocCounter allocs(state);
      for (auto _ : state) web.Deliver();
    }
    if (answered != 0 || web.InFlight() != 10) state.SkipWithError("a request ended early");
  }
  ::close(fd);
}
BENCHMARK(BM_WebFrameTenInFlight);

}  // namespace
