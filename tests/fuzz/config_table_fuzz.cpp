// Fuzz target of the tables: any text, read as a table of each record kind, either becomes one
// record for each line after the two header lines, with finite numbers and an index that finds
// every key, or is refused with an error line that says why. Bad cells are reported, never fatal.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "frame/config_parser.h"
#include "frame/config_table.h"
#include "frame/config_tables.h"
#include "frame/data_marker.h"
#include "frame/settings.h"
#include "tests/fuzz/fuzz_run.h"

namespace {

constexpr std::string_view kTable = "fuzz_table";

// A record with a column of every kind a table cell can fill.
struct AllKinds final : ConfigRecord {
  int32_t Int = 0;
  uint16_t Short = 0;
  uint8_t Byte = 0;
  float Single = 0;
  double Double = 0;
  std::string Text;
  int Key() const override { return Int; }
  static const std::vector<RecordField<AllKinds>>& Fields() {
    static const std::vector<RecordField<AllKinds>> fields = {
        Field("Int", &AllKinds::Int),       Field("Short", &AllKinds::Short),
        Field("Byte", &AllKinds::Byte),     Field("Single", &AllKinds::Single),
        Field("Double", &AllKinds::Double), Field("Text", &AllKinds::Text)};
    return fields;
  }
};

template <class R>
class FuzzTable final : public ConfigTable<R> {
 public:
  bool IsEnabled() const override { return true; }
  std::string_view TableName() const override { return kTable; }
};

// The number of non-empty lines of the decoded text, or -1 when it does not decode.
long CountLines(std::string_view raw) {
  auto text = DecodeMarkedText(raw, Settings::Get().dataMarker);
  if (!text) return -1;
  long lines = 0;
  for (size_t start = 0; start <= text->size();) {
    size_t end = text->find_first_of("\r\n", start);
    if (end == std::string::npos) end = text->size();
    if (end > start) ++lines;
    start = end + 1;
  }
  return lines;
}

template <class R>
void Check(const FuzzRun& run, long lines) {
  const size_t errorsBefore = run.errors().size();
  FuzzTable<R> table;
  const std::vector<R>* rows = table.LoadRows();
  if (!rows) {
    FuzzCheck(lines <= 2, "a table of three or more lines that decodes is read");
    FuzzCheck(run.errors().size() > errorsBefore, "a refused table says why");
    return;
  }
  FuzzCheck(lines > 2 && rows->size() == static_cast<size_t>(lines - 2),
            "one record for each line after the headers");
  for (const R& row : *rows) {
    const R* found = table.FindRow(row.Key());
    FuzzCheck(found && found->Key() == row.Key(), "the index finds every key");
    if constexpr (std::is_same_v<R, AllKinds>)
      FuzzCheck(std::isfinite(row.Single) && std::isfinite(row.Double), "numbers read finite");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  FuzzRun::Write("cfg/fuzz_table", raw);
  const FuzzRun run;
  const long lines = CountLines(raw);
  Check<AllKinds>(run, lines);
  Check<Sound>(run, lines);
  Check<Task>(run, lines);
  Check<Theme>(run, lines);
  return 0;
}
