// pelmora-server: the game's own server (see the README and docs/server.md).
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "server/game_services.h"
#include "server/pelmora_server.h"

namespace {

// Goes to standard output for --help and to standard error after a wrong option. Limits and
// defaults named here are set in other places, such as the burst of 3 N in main, and must be
// changed together with them.
constexpr const char* kUsage =
    "usage: pelmora-server [OPTION]...\n"
    "  --listen HOST:PORT      where to serve (default 127.0.0.1:8765)\n"
    "  --data DIR              the folder of the store (default: $XDG_DATA_HOME/pelmora-server)\n"
    "  --postgres URL          keep the store in PostgreSQL instead (postgresql://user@host:port/db)\n"
    "  --redis URL             with --postgres: the game services' scores and ranks in Redis\n"
    "                          (redis://host:port), every report committed in PostgreSQL first\n"
    "  --rebuild-ranks         with --redis and --postgres: remakes the sorted sets from PostgreSQL, and ends\n"
    "  --token-secret-file F   the secret that signs the game services' tokens (its first line, 16\n"
    "                          bytes at least), else $PELMORA_TOKEN_SECRET; needed with --redis. On\n"
    "                          the embedded store without either, one is made once and kept in\n"
    "                          token.secret beside server.db (mode 0600)\n"
    "  --token-hours H         how long a token is good (default 24)\n"
    "  --max-score N           the highest score a report may carry (default 5000)\n"
    "  --words FILE            the words a name may not hold (default: the build's server/words.txt)\n"
    "  --gs-rate N             requests a second of one player to the game services (default 10, a burst of 3 N)\n"
    "  --threads N             the threads that serve requests, one a connection at a time (default 64)\n"
    "  --access-log            one line a game-services request on standard error (no token, no device id)\n"
    "  --files DIR             the cross-promotion files, cfg/ and icon_ms/ (default: the build's)\n"
    "  --store-version V       the version the store page shows (default 1.0)\n"
    "  --dump launches|errors|installs|events|players|scores|achievements\n"
    "                          prints that table, one JSON object a line, and ends\n"
    "  -h, --help              this text\n";

// The type a signal handler may portably write; the handlers only set it, and the loop at the end
// of main reads it.
volatile std::sig_atomic_t gStop = 0;

// A variable that is set but empty counts as unset. With neither, the folder is relative to the
// working directory.
std::filesystem::path DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "pelmora-server";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "pelmora-server";
  return "pelmora-server-data";
}

// The whole text must be a number: 10x fails, and so does nan, which passes neither comparison.
// out is written even on failure, so read it only after true.
bool Number(const std::string& text, double min, double max, double& out) {
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return !text.empty() && end && !*end && out >= min && out <= max;
}

}  // namespace

int main(int argc, char** argv) {
  ServerOptions options;
  options.files = PELMORA_SERVER_FILES;
  std::filesystem::path data = DefaultDataDir();
  std::string dump, postgres, redis, secretFile, words = std::string(PELMORA_SERVER_FILES) + "/words.txt";
  bool rebuild = false, accessLog = false;
  GameServiceOptions gs;
  const std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    if (name == "-h" || name == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // Options without a value must be handled here, before the next argument is taken as one.
    if (name == "--rebuild-ranks" || name == "--access-log") {
      (name == "--rebuild-ranks" ? rebuild : accessLog) = true;
      continue;
    }
    if (i + 1 >= args.size()) {
      std::fprintf(stderr, "pelmora-server: %s needs a value\n%s", name.c_str(), kUsage);
      return 2;
    }
    // The next argument is taken whatever it looks like: --data --redis names a folder called
    // --redis.
    const std::string& value = args[++i];
    double n = 0;
    if (name == "--listen") {
      // The last colon divides host from port. Port 0 is accepted, and the line printed at the
      // start therefore shows server.port() and not the option.
      const size_t colon = value.rfind(':');
      char* end = nullptr;
      const long port = colon == std::string::npos ? -1 : std::strtol(value.c_str() + colon + 1, &end, 10);
      if (colon == std::string::npos || colon == 0 || !end || *end || port < 0 || port > 65535) {
        std::fprintf(stderr, "pelmora-server: --listen wants HOST:PORT\n");
        return 2;
      }
      options.host = value.substr(0, colon);
      options.port = static_cast<int>(port);
    } else if (name == "--data") {
      data = value;
    } else if (name == "--postgres") {
      postgres = value;
    } else if (name == "--redis") {
      redis = value;
    } else if (name == "--token-secret-file") {
      secretFile = value;
    } else if (name == "--words") {
      words = value;
    } else if (name == "--token-hours" && Number(value, 0.01, 24 * 365, n)) {
      // Fractions are allowed: 0.5 gives 1800 seconds, and the least value, 0.01, gives 36. A
      // number out of range fails the condition and ends in the last else as a bad value.
      gs.tokenSeconds = static_cast<int64_t>(n * 3600);
    } else if (name == "--max-score" && Number(value, 1, kMaxRankScore, n) && n == static_cast<int64_t>(n)) {
      // The comparison with the cast value above refuses fractions such as 10.5.
      gs.maxScore = static_cast<int64_t>(n);
    } else if (name == "--gs-rate" && Number(value, 0.01, 1e7, n)) {
      gs.ratePerSecond = n;
      // A rate of 10 gives a burst of 30. Without the option, both keep the defaults of
      // GameServiceOptions.
      gs.rateBurst = 3 * n;
    } else if (name == "--threads" && Number(value, 1, 4096, n)) {
      options.threads = static_cast<int>(n);
    } else if (name == "--files") {
      options.files = value;
    } else if (name == "--store-version") {
      options.storeVersion = value;
    } else if (name == "--dump") {
      dump = value;
    } else {
      // Reached by unknown names and also by known ones whose number was refused.
      std::fprintf(stderr, "pelmora-server: bad option or value: %s %s\n%s", name.c_str(), value.c_str(), kUsage);
      return 2;
    }
  }
  // Wrong combinations are refused before any store is opened or folder made. They exit with 2, as
  // bad options do, while failures at run time exit with 1.
  if (!redis.empty() && postgres.empty()) {
    std::fprintf(stderr, "pelmora-server: --redis needs --postgres (the durable store of the reports)\n");
    return 2;
  }
  if (rebuild && redis.empty()) {
    std::fprintf(stderr, "pelmora-server: --rebuild-ranks needs --redis and --postgres\n");
    return 2;
  }
  RankStoreOptions ranks;
  ranks.redisUrl = redis;
  ranks.postgresUrl = postgres;
  // Half the threads but at least 8: 64 threads give 32 connections, 10 give 8. Requests beyond
  // that wait in RedisPool::Take.
  ranks.redisConnections = std::max(8, options.threads / 2);
  std::unique_ptr<ServerStore> store;
  std::unique_ptr<GameStore> games;
  try {
    // Comes before the secret and the data folder, so a rebuild needs no token secret and makes no
    // files.
    if (rebuild) {
      const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
      std::printf("pelmora-server: %zu sorted sets rebuilt from PostgreSQL\n", RebuildRanks(ranks, now));
      return 0;
    }
    // The file wins over the environment. With Redis a missing secret is an error, because a
    // secret made on one server would not match the tokens of the others.
    if (!secretFile.empty()) {
      gs.secret = ReadSecret(secretFile);
    } else if (const char* env = std::getenv("PELMORA_TOKEN_SECRET"); env && *env) {
      gs.secret = env;
      if (gs.secret.size() < 16) throw std::runtime_error("$PELMORA_TOKEN_SECRET is shorter than 16 bytes");
    } else if (!redis.empty()) {
      throw std::runtime_error("--redis needs the token secret shared by every server: --token-secret-file or "
                               "$PELMORA_TOKEN_SECRET");
    }
    // The folder must exist before token.secret and server.db are put in it. PostgreSQL without
    // Redis needs it too, as the game services then still use server.db.
    if (redis.empty()) std::filesystem::create_directories(data);
    // Only reached empty without Redis, so the folder above has been made.
    if (gs.secret.empty()) gs.secret = LoadOrMakeSecret((data / "token.secret").string());
    gs.words = NameWords::Load(words);
    if (!postgres.empty()) {
      store = OpenPostgresServerStore(postgres);
    } else {
      store = OpenSqliteServerStore((data / "server.db").string());
    }
    // With PostgreSQL alone the game services stay on the embedded file.
    games = redis.empty() ? OpenSqliteGameStore((data / "server.db").string()) : OpenRankStore(ranks);
  } catch (const std::exception& e) {
    // Whatever the opening above throws, such as a wrong address or an unreachable server, ends
    // here with its message.
    std::fprintf(stderr, "pelmora-server: %s\n", e.what());
    return 1;
  }
  // Static, so the lambda can use it without a capture. It keeps lines from different request
  // threads from mixing.
  static std::mutex logMutex;
  if (accessLog)
    gs.log = [](const std::string& line) {
      std::lock_guard lock(logMutex);
      std::fprintf(stderr, "%s\n", line.c_str());
    };
  // Works on the game store by reference; games is declared earlier and so is destroyed later.
  GameServices services(gs, *games);
  if (!dump.empty()) {
    std::string out;
    const auto tag = [&services](std::string_view hash) { return services.signer().Tag(hash); };
    // The two stores share the table names between them: the second is asked only when the first
    // answers false. The text is gathered whole before it is printed.
    if (!store->Dump(dump, out) && !games->Dump(dump, tag, out)) {
      std::fprintf(stderr,
                   "pelmora-server: --dump wants launches, errors, installs, events, players, scores or "
                   "achievements\n");
      return 2;
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
  }
  // Declared last, so it is destroyed before the services and the store it was given.
  PelmoraServer server(options, *store, &services);
  if (!server.Start()) {
    std::fprintf(stderr, "pelmora-server: cannot listen on %s:%d\n", options.host.c_str(), options.port);
    return 1;
  }
  std::printf("pelmora-server: serving http://%s:%d/ (store %s%s)\n", options.host.c_str(), server.port(),
              postgres.empty() ? (data / "server.db").c_str() : "in PostgreSQL",
              redis.empty() ? "" : ", ranks in Redis");
  // Standard output is buffered when it is not a terminal; without the flush, a program waiting
  // for this line would not see it.
  std::fflush(stdout);
  // Set only once the server is listening; until then the signals end the process in the default
  // way. The handler does no more than set the flag, and its return also wakes pause.
  std::signal(SIGINT, [](int) { gStop = 1; });
  std::signal(SIGTERM, [](int) { gStop = 1; });
  while (!gStop) pause();
  // Stops serving while the services and stores still exist, as they are destroyed only when main
  // returns.
  server.Stop();
  return 0;
}
