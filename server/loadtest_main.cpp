// pelmora-loadtest: a bounded load of launch-log requests (or, with --mode gs, of the game
// services' score reports and leaderboard reads) on a pelmora-server on this machine. Each client
// keeps one connection and sends its share of the fixed count, one request at a time; the run
// stops at the count or the time limit, whichever comes first. Loopback addresses only.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: pelmora-loadtest [--target 127.0.0.1:PORT] [--clients N] [--requests N] [--seconds S]\n"
    "  --target HOST:PORT  a loopback address of pelmora-server (default 127.0.0.1:8765)\n"
    "  --clients N         concurrent clients, one connection each (default 50)\n"
    "  --requests N        launch-log requests in all (default 50000)\n"
    "  --seconds S         the time limit (default 30)\n"
    "  --mode launch|gs    launch-log requests (default), or the game services: --players players\n"
    "                      sign in and report once each, then score reports and top-30 reads\n"
    "  --players N         with --mode gs: the players (default 5000)\n"
    "  --board B           with --mode gs: the board (default level)\n"
    "  --reads P           with --mode gs: the percentage of top-30 reads (default 10)\n"
    "  --rising            with --mode gs: each player's reports climb, 2, 3, 4, ... (the setup's is 1)\n"
    "  --log FILE          with --mode gs: one line an answer of the timed load, \"wall_ms kind player\n"
    "                      score status latency_ms\" (kind r a report, t a top-30 read; wall_ms the\n"
    "                      system clock's milliseconds when it was sent)\n"
    "Prints one JSON object: requests sent, failures, requests per second, p50 and p99 in ms; with\n"
    "--mode gs also the server's own time for a top-30 read with the player's rank (Server-Timing).\n";

using Clock = std::chrono::steady_clock;

// Opens a blocking connection, or answers -1. TCP_NODELAY sends small requests at once, so that
// batching in the kernel does not show up as latency.
int Connect(const sockaddr_in& addr) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // A server that stays silent for 5 seconds makes recv fail, so a client thread cannot hang
  // forever; Exchange then answers 0.
  timeval wait{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Sends one request and reads its whole answer (Content-Length) into `buffer`; the status, or 0 on
// a failure.
int Exchange(int fd, const std::string& request, std::string& buffer) {
  // A short send counts as a failure. MSG_NOSIGNAL turns a write to a closed connection into an
  // error here instead of a SIGPIPE that would end the whole run.
  if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) return 0;
  buffer.clear();
  char chunk[4096];
  for (;;) {
    const size_t head = buffer.find("\r\n\r\n");
    if (head != std::string::npos) {
      const size_t len = buffer.find("Content-Length: ");
      // The body starts 4 bytes past `head`, and 16 is the length of "Content-Length: ". With head
      // at 120 and a length of 50 the answer is whole at 174 bytes. Without the header the body
      // counts as empty.
      const size_t need = head + 4 + (len == std::string::npos ? 0 : std::strtoul(buffer.c_str() + len + 16, nullptr, 10));
      // "HTTP/1.1 " is 9 characters long, so the status digits start at offset 9.
      if (buffer.size() >= need) return buffer.size() > 12 ? std::atoi(buffer.c_str() + 9) : 0;
    }
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    // 0 means that the server closed the connection and a negative value an error or the timeout;
    // either way the part already read does not count as an answer.
    if (n <= 0) return 0;
    buffer.append(chunk, static_cast<size_t>(n));
  }
}

// The server's own milliseconds of an answer (its Server-Timing header), or -1.
float ServerMs(const std::string& answer) {
  // The searched text is 23 characters long, so the number starts right after it.
  const size_t at = answer.find("Server-Timing: app;dur=");
  return at == std::string::npos ? -1.0f : std::strtof(answer.c_str() + at + 23, nullptr);
}

// An empty token leaves the Authorization header out, as sign-in needs. Nothing asks for the
// connection to be closed, so HTTP/1.1 keeps it open for the next request.
std::string Post(const std::string& path, const std::string& token, const std::string& body) {
  return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" +
         (token.empty() ? "" : "Authorization: Bearer " + token + "\r\n") +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The text of a string field of an answer, or "".
std::string FieldOf(const std::string& answer, const std::string& name) {
  // Searches the text and does not parse JSON: the field must be written without a space after the
  // colon, and its value ends at the first quote, escaped or not.
  const std::string open = "\"" + name + "\":\"";
  const size_t at = answer.find(open);
  if (at == std::string::npos) return {};
  const size_t end = answer.find('"', at + open.size());
  return answer.substr(at + open.size(), end - at - open.size());
}

// One answer of the timed load, for --log.
struct Answered {
  int64_t wallMs;
  bool top;
  long player;
  // 0 for a top-30 read.
  long score;
  // The HTTP status, or 0 when the second attempt got no answer either.
  int status;
  float ms;
};

// The system clock can be set while the run goes on, so it only stamps log lines; durations and
// the deadline use the steady Clock.
int64_t WallMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Sorts `all` in place and picks by index, without interpolating: of 10 values, p 0.5 takes index
// 5 and p 0.99 index 9. The min keeps p = 1 inside the vector, and an empty list gives 0.
float Percentile(std::vector<float>& all, double p) {
  if (all.empty()) return 0;
  std::sort(all.begin(), all.end());
  return all[std::min(all.size() - 1, static_cast<size_t>(p * all.size()))];
}

}  // namespace

// Goes through fixed phases: read and check the options, sign the players in (gs mode), run the
// timed load, then merge and print. Exits with 2 on bad options and 1 on a failed or incomplete
// run.
int main(int argc, char** argv) {
  std::string target = "127.0.0.1:8765", mode = "launch", board = "level", logPath;
  bool rising = false;
  long clients = 50, requests = 50000, players = 5000, reads = 10;
  double seconds = 30;
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (name == "-h" || name == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // The one option besides help that takes no value, so it is handled before the check that a
    // value follows.
    if (name == "--rising") {
      rising = true;
      continue;
    }
    if (i + 1 >= argc) {
      std::fputs(kUsage, stderr);
      return 2;
    }
    const std::string value = argv[++i];
    if (name == "--target") target = value;
    else if (name == "--clients") clients = std::strtol(value.c_str(), nullptr, 10);
    else if (name == "--requests") requests = std::strtol(value.c_str(), nullptr, 10);
    else if (name == "--seconds") seconds = std::strtod(value.c_str(), nullptr);
    else if (name == "--mode" && (value == "launch" || value == "gs")) mode = value;
    else if (name == "--players") players = std::strtol(value.c_str(), nullptr, 10);
    else if (name == "--board") board = value;
    else if (name == "--reads") reads = std::strtol(value.c_str(), nullptr, 10);
    else if (name == "--log") logPath = value;
    else {
      // Reached by an unknown option and also by a --mode that is neither launch nor gs.
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  const size_t colon = target.rfind(':');
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  const int port = colon == std::string::npos ? 0 : std::atoi(target.c_str() + colon + 1);
  if (colon == std::string::npos || ::inet_pton(AF_INET, target.substr(0, colon).c_str(), &addr.sin_addr) != 1 ||
      port <= 0 || port > 65535 || (ntohl(addr.sin_addr.s_addr) >> 24) != 127) {
    std::fprintf(stderr, "pelmora-loadtest: --target must be a loopback address 127.x.x.x:PORT\n");
    return 2;
  }
  addr.sin_port = htons(static_cast<uint16_t>(port));
  // strtol gives 0 for text that is no number, so "--clients abc" is refused here as well. Writing
  // !(seconds > 0) instead of seconds <= 0 also catches NaN.
  if (clients < 1 || clients > 1000 || requests < 1 || requests > 10'000'000 || !(seconds > 0) || seconds > 600 ||
      players < 1 || players > 1'000'000 || reads < 0 || reads > 100) {
    std::fprintf(stderr, "pelmora-loadtest: 1-1000 clients, 1-10000000 requests, 0-600 seconds, 1-1000000 players\n");
    return 2;
  }
  if ((rising || !logPath.empty()) && mode != "gs") {
    std::fprintf(stderr, "pelmora-loadtest: --rising and --log go with --mode gs\n");
    return 2;
  }
  // The board goes unescaped into both a JSON body and a query string, so just characters that are
  // plain in both are let through.
  for (char c : board)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.' && c != '-') {
      std::fprintf(stderr, "pelmora-loadtest: --board wants A-Z a-z 0-9 _ . -\n");
      return 2;
    }

  // The game services' players: each signs in and reports once, before the clock starts.
  std::vector<std::string> tokens(static_cast<size_t>(mode == "gs" ? players : 0)), ids(tokens.size());
  // With --rising, the score each player reports next.
  std::unique_ptr<std::atomic<long>[]> nextScore(new std::atomic<long>[tokens.size()]);
  // Setup reports 1 for every player under --rising, so the first timed report is 2.
  for (size_t p = 0; p < tokens.size(); ++p) nextScore[p] = 2;
  std::atomic<long> setupFailures{0};
  {
    std::atomic<long> nextPlayer{0};
    std::vector<std::thread> setup;
    // At most 50 threads do the setup, however many clients were asked for. In launch mode
    // `tokens` is empty and none start.
    for (long c = 0; c < std::min(clients, 50L) && !tokens.empty(); ++c) {
      setup.emplace_back([&] {
        std::string buffer;
        int fd = Connect(addr);
        // fetch_add hands each index to one thread, so the threads write different elements of
        // `tokens` and `ids` and need no lock. The join below ends the writing before the timed
        // load reads them.
        for (long i; (i = nextPlayer.fetch_add(1)) < players;) {
          const std::string device = "load-device-" + std::to_string(i);  // the same players each run
          // The steps must run in this order, since the report needs the token from the sign-in.
          // The || chain stops at the first step that fails, so a player counts as one failure at
          // most.
          if (fd < 0 || Exchange(fd, Post("/gs/signin", "", "{\"device\":\"" + device + "\"}"), buffer) != 200 ||
              (tokens[static_cast<size_t>(i)] = FieldOf(buffer, "token")).empty() ||
              (ids[static_cast<size_t>(i)] = FieldOf(buffer, "player")).empty() ||
              Exchange(fd, Post("/gs/score", tokens[static_cast<size_t>(i)],
                                "{\"board\":\"" + board + "\",\"score\":" + std::to_string(rising ? 1 : 1 + i % 5000) +
                                    "}"),
                       buffer) != 200)
            setupFailures.fetch_add(1);
        }
        if (fd >= 0) ::close(fd);
      });
    }
    for (std::thread& t : setup) t.join();
  }
  // One failed player stops the run: the timed load picks from all of them and would otherwise
  // send requests with an empty token.
  if (setupFailures.load() > 0) {
    std::fprintf(stderr, "pelmora-loadtest: %ld of %ld players could not sign in and report\n", setupFailures.load(),
                 players);
    return 1;
  }

  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  std::atomic<long> next{0}, failures{0};
  // One list for each client, so the threads append without a lock and without slowing each other;
  // they are merged after the join.
  std::vector<std::vector<float>> latencies(static_cast<size_t>(clients)), topServer(static_cast<size_t>(clients));
  std::vector<std::vector<Answered>> answered(static_cast<size_t>(clients));
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  for (long c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      std::vector<float>& mine = latencies[static_cast<size_t>(c)];
      std::string buffer;
      int fd = Connect(addr);
      // Clients draw from one shared counter, so a fast one sends more than a slow one. The
      // deadline is looked at before a request and not during it, so one under way may finish
      // late.
      for (long i; (i = next.fetch_add(1)) < requests && Clock::now() < deadline;) {
        // A device (or player) of its own for each request: the rate limit is not what is measured.
        std::string request;
        // 37 shares no factor with 100, so any 100 indices in a row give each remainder once and
        // exactly `reads` of them are reads, spread out. With 10, the first are i = 0, 19 and 38,
        // with remainders 0, 3 and 6.
        const bool top = mode == "gs" && (i * 37) % 100 < reads;
        // Steps through the players by a prime, so that neighbouring requests use different ones:
        // with 5000 players, i = 1 gives 2919 and i = 2 gives 838, and all come up once before any
        // repeats.
        const long player = mode == "gs" ? (i * 7919) % players : 0;
        long score = 1 + (i * 31) % 5000;
        // The counter belongs to the player and is shared by all clients, so no two reports take
        // the same step. It stops at 5000, the default maxScore of GameServiceOptions.
        if (rising && !top) score = std::min(5000L, nextScore[static_cast<size_t>(player)].fetch_add(1));
        if (mode == "gs") {
          const std::string& token = tokens[static_cast<size_t>(player)];
          request = top ? "GET /gs/top?board=" + board +
                              "&span=alltime HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token + "\r\n\r\n"
                        : Post("/gs/score", token,
                               "{\"board\":\"" + board + "\",\"score\":" + std::to_string(score) + "}");
        } else {
          // %7C is an encoded '|', so i = 7 sends "load7|1|2027-01-02|loadkey|0|US|1.0.0".
          request = "GET /index.php/api/index/index2?log=load" + std::to_string(i) +
                    "%7C1%7C2027-01-02%7Cloadkey%7C0%7CUS%7C1.0.0 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        }
        // Taken before the first attempt, so a reconnect and a second attempt are part of the
        // latency.
        const auto t0 = Clock::now();
        const int64_t sentMs = logPath.empty() ? 0 : WallMs();
        int status = fd >= 0 ? Exchange(fd, request, buffer) : 0;
        // A request whose answer was lost may thus reach the server twice. It still counts as one
        // request, and as a failure only if the second attempt does not answer 200.
        if (status == 0) {  // the server closed the connection: once more on a new one
          if (fd >= 0) ::close(fd);
          fd = Connect(addr);
          status = fd >= 0 ? Exchange(fd, request, buffer) : 0;
        }
        // Failed requests are recorded too, which is why the size of the merged list is the number
        // of requests sent.
        mine.push_back(std::chrono::duration<float, std::milli>(Clock::now() - t0).count());
        if (!logPath.empty())
          answered[static_cast<size_t>(c)].push_back({sentMs, top, player, top ? 0 : score, status, mine.back()});
        if (status != 200) failures.fetch_add(1);
        // Must be read before the next Exchange clears `buffer`.
        if (top && status == 200) topServer[static_cast<size_t>(c)].push_back(ServerMs(buffer));
      }
      if (fd >= 0) ::close(fd);
    });
  }
  for (std::thread& t : threads) t.join();
  // Runs from before the threads start until the last one is joined, so connecting is included in
  // the rate.
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  std::vector<float> all, tops;
  for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  for (auto& l : topServer) tops.insert(tops.end(), l.begin(), l.end());
  const size_t sent = all.size();
  if (!logPath.empty()) {
    // Written after the load, so that file writes do not disturb the latencies. Lines come grouped
    // by client and are not in time order across clients.
    FILE* log = std::fopen(logPath.c_str(), "w");
    if (!log) {
      std::fprintf(stderr, "pelmora-loadtest: cannot write %s\n", logPath.c_str());
      return 1;
    }
    for (const auto& list : answered)
      for (const Answered& a : list)
        std::fprintf(log, "%lld %c %s %ld %d %.3f\n", static_cast<long long>(a.wallMs), a.top ? 't' : 'r',
                     ids[static_cast<size_t>(a.player)].c_str(), a.score, a.status, a.ms);
    std::fclose(log);
  }
  const float p50 = Percentile(all, 0.5), p99 = Percentile(all, 0.99);
  std::printf("{\"requests\":%zu,\"failures\":%ld,\"clients\":%ld,\"seconds\":%.3f,\"per_second\":%.0f,\"p50_ms\":%.3f,"
              "\"p99_ms\":%.3f",
              sent, failures.load(), clients, elapsed, sent / elapsed, p50, p99);
  if (mode == "gs")
    std::printf(",\"players\":%ld,\"top_reads\":%zu,\"top_server_p50_ms\":%.3f,\"top_server_p99_ms\":%.3f", players,
                tops.size(), Percentile(tops, 0.5), Percentile(tops, 0.99));
  std::printf("}\n");
  // Success needs every request sent and answered with 200; a run that the time limit cut short
  // exits with 1 even without failures.
  return failures.load() == 0 && static_cast<long>(sent) == requests ? 0 : 1;
}
