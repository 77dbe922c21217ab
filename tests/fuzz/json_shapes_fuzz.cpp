// Fuzz target of the stored lists and maps: any text either reads into a value whose written text
// reads back to the same value, or is refused with an exception that says why. Only "null" reads
// as nothing.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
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

// What is salvaged of a map: damaged exactly when the strict reader refuses, and otherwise the
// very map it reads.
template <class K, class V>
void CheckSalvage(const std::string& text) {
  const JsonUtil::SalvagedMap<K, V> salvaged = JsonUtil::SalvageMap<K, V>(text);
  std::optional<Serialization<K, V>> strict;
  bool refused = false;
  try {
    strict = JsonUtil::fromJson<Serialization<K, V>>(text);
  } catch (const std::exception&) {
    refused = true;
  }
  FuzzCheck(salvaged.damage.empty() != refused, "damaged exactly when the strict reader refuses");
  if (refused) return;
  const std::map<K, V> read(salvaged.pairs.begin(), salvaged.pairs.end());
  FuzzCheck(read.size() == salvaged.pairs.size(), "a text read whole has every key once");
  FuzzCheck(read == (strict ? strict->ToDictionary() : std::map<K, V>{}),
            "a whole text salvages what it reads");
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
  CheckSalvage<int, int>(text);
  CheckSalvage<std::string, int>(text);
  return 0;
}
