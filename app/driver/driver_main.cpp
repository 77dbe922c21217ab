// pelmora-driver: the whole game on a deterministic clock without a window, one command per line
// on standard input, one JSON answer per line on standard output.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "app/driver/driver_session.h"
#include "engine/assets.h"
#include "engine/sqlite_store.h"

namespace {

// The store file of a run without --store: created here, removed at exit with its journal files
// and the game's own files beside it.
struct TemporaryStore {
  std::filesystem::path path;
  ~TemporaryStore() {
    if (path.empty()) return;
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
      std::filesystem::remove(path.string() + suffix, ec);
    std::filesystem::remove_all(path.string() + ".files", ec);
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = ParseDriverOptions(args, error);
  if (!options && error.empty()) {
    std::fputs(DriverUsage(), stdout);
    return 0;
  }
  if (!options) {
    const std::string_view usage = DriverUsage();
    std::fprintf(stderr, "%.*s\npelmora-driver: %s (--help lists the options)\n",
                 static_cast<int>(usage.find('\n')), usage.data(), error.c_str());
    return 2;
  }
  TemporaryStore temporary;
  if (options->store.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "pelmora-driver-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
      std::perror("pelmora-driver: temporary store");
      return 1;
    }
    close(fd);
    std::filesystem::remove(pattern);  // SQLite creates the file itself
    temporary.path = pattern;
    options->store = pattern;
  }

  try {
    DriverSession session(std::move(*options));
    std::string line;
    while (!session.quitRequested() && std::getline(std::cin, line)) {
      std::cout << session.Handle(line).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
                << '\n'
                << std::flush;
    }
    session.End();  // the end of input is an orderly end too
  } catch (const engine::StoreOpenError& e) {
    std::fprintf(stderr, "pelmora-driver: %s; give --store a file in a folder that can be written\n",
                 e.what());
    return 1;
  } catch (const engine::AssetsError& e) {
    std::fprintf(stderr, "pelmora-driver: %s; give --assets the game's assets folder\n", e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pelmora-driver: %s\n", e.what());
    return 1;
  }
  return 0;
}
