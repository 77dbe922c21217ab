// pelmora-server: the game's own server (see the README).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "server/pelmora_server.h"

namespace {

constexpr const char* kUsage =
    "usage: pelmora-server [OPTION]...\n"
    "  --listen HOST:PORT      where to serve (default 127.0.0.1:8765)\n"
    "  --data DIR              the folder of the store (default: $XDG_DATA_HOME/pelmora-server)\n"
    "  --postgres URL          keep the store in PostgreSQL instead (postgresql://user@host:port/db)\n"
    "  --files DIR             the cross-promotion files, cfg/ and icon_ms/ (default: the build's)\n"
    "  --store-version V       the version the store page shows (default 1.0)\n"
    "  --dump launches|errors|installs|events  prints that table, one JSON object a line, and ends\n"
    "  -h, --help              this text\n";

volatile std::sig_atomic_t gStop = 0;

std::filesystem::path DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "pelmora-server";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "pelmora-server";
  return "pelmora-server-data";
}

}  // namespace

int main(int argc, char** argv) {
  ServerOptions options;
  options.files = PELMORA_SERVER_FILES;
  std::filesystem::path data = DefaultDataDir();
  std::string dump, postgres;
  const std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    if (name == "-h" || name == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (i + 1 >= args.size()) {
      std::fprintf(stderr, "pelmora-server: %s needs a value\n%s", name.c_str(), kUsage);
      return 2;
    }
    const std::string& value = args[++i];
    if (name == "--listen") {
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
    } else if (name == "--files") {
      options.files = value;
    } else if (name == "--store-version") {
      options.storeVersion = value;
    } else if (name == "--dump") {
      dump = value;
    } else {
      std::fprintf(stderr, "pelmora-server: unknown option %s\n%s", name.c_str(), kUsage);
      return 2;
    }
  }
  std::unique_ptr<ServerStore> store;
  try {
    if (!postgres.empty()) {
      store = OpenPostgresServerStore(postgres);
    } else {
      std::filesystem::create_directories(data);
      store = OpenSqliteServerStore((data / "server.db").string());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pelmora-server: %s\n", e.what());
    return 1;
  }
  if (!dump.empty()) {
    std::string out;
    if (!store->Dump(dump, out)) {
      std::fprintf(stderr, "pelmora-server: --dump wants launches, errors, installs or events\n");
      return 2;
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
  }
  PelmoraServer server(options, *store);
  if (!server.Start()) {
    std::fprintf(stderr, "pelmora-server: cannot listen on %s:%d\n", options.host.c_str(), options.port);
    return 1;
  }
  std::printf("pelmora-server: serving http://%s:%d/ (store %s)\n", options.host.c_str(), server.port(),
              postgres.empty() ? (data / "server.db").c_str() : "in PostgreSQL");
  std::fflush(stdout);
  std::signal(SIGINT, [](int) { gStop = 1; });
  std::signal(SIGTERM, [](int) { gStop = 1; });
  while (!gStop) pause();
  server.Stop();
  return 0;
}
