// Fuzz target of the store file: whatever bytes lie at the store's path, the store opens; a file
// it cannot use as it is is moved aside whole, with the rows it still holds read out of it; and the
// store works afterwards.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets.h"
#include "engine/sqlite_store.h"
#include "tests/fuzz/fuzz_run.h"

namespace {

// A folder of this process for the store files, emptied for each input.
const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    std::string pattern =
        ((std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                    : std::filesystem::temp_directory_path()) /
         "pelmora-store-fuzz-XXXXXX")
            .string();
    if (!mkdtemp(pattern.data())) FuzzCheck(false, "a folder for the store files");
    return std::filesystem::path(pattern);
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(Folder(), ec))
    std::filesystem::remove_all(entry, ec);
  const std::filesystem::path file = Folder() / "store.db";
  {
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  try {
    engine::SqliteStore store(file, nullptr);
    if (!store.movedAside().empty())
      FuzzCheck(engine::ReadFile(store.movedAside()) == bytes, "a file moved aside is kept whole");
    FuzzCheck(store.recovered() >= 0, "a count of rows found");
    FuzzCheck(store.SetInt("fuzz", 7) && store.GetInt("fuzz") == 7, "the store writes and reads afterwards");
    FuzzCheck(store.BeginBatch() && store.SetString("fuzz", "x") && store.CommitBatch(), "a batch commits");
  } catch (const engine::StoreOpenError& e) {
    FuzzCheck(false, std::string("a regular file in a folder that may be written always opens: ") + e.what());
  }
  return 0;
}
