// Fuzz target of the level reader: any text either parses into a consistent level or is refused
// with an error that names a line; it never crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "board/level_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  LevelError error;
  auto level = ParseLevelText(text, error);
  if (level) {
    const bool consistent =
        level->x >= 1 && level->y >= 1 &&
        level->cells.size() == static_cast<size_t>(level->x) * static_cast<size_t>(level->y) &&
        level->maxColor >= 1 && level->maxColor <= 6 && level->mode >= 0 && level->mode <= 5 &&
        level->kinds.size() == level->counts.size();
    if (!consistent) std::abort();
  } else if (error.what.empty()) {
    std::abort();  // a refusal always says why
  }
  return 0;
}
