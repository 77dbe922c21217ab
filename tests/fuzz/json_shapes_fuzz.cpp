// Fuzz target of the stored lists and maps: any text either reads into a value whose written text
// reads back to the same value, or is refused with an exception that says why. Only "null" reads
// as nothing.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "frame/json_wrappers.h"
#include "tests/fuzz/fuzz_run.h"

namespace {

template <class T>
const auto& Contents(const T& value) {
  if constexpr (requires { value.target; })
    return value.target;
  else
    return value;
}

template <class T>
void Check(const std::string& text) {
  std::optional<T> value;
  try {
    value = JsonUtil::fromJson<T>(text);
  } catch (const std::exception& e) {
    FuzzCheck(e.what() != nullptr && *e.what() != '\0', "a refusal says why");
    return;
  }
  if (!value) {
    FuzzCheck(nlohmann::json::parse(text, nullptr, false).is_null(), "only null reads as nothing");
    return;
  }
  std::optional<T> again;
  try {
    again = JsonUtil::fromJson<T>(JsonUtil::toJson(*value));
  } catch (const std::exception& e) {
    FuzzCheck(false, std::string("what was written reads back: ") + e.what());
  }
  FuzzCheck(again && Contents(*again) == Contents(*value), "what was written reads back the same");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Check<Serialization<int>>(text);
  Check<Serialization<std::string>>(text);
  Check<Serialization<double>>(text);
  Check<std::vector<int>>(text);
  Check<Serialization<int, int>>(text);
  Check<Serialization<std::string, int>>(text);
  Check<Serialization<int, std::string>>(text);
  return 0;
}
