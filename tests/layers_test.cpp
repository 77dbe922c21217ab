#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// docs/layers.txt: every layer with the layers it may include, and the outside headers that only
// some layers may include.
struct LayerTable {
  std::vector<std::string> layers;                     // as listed, bottom up
  std::map<std::string, std::set<std::string>> below;  // a layer -> the layers it may include
  // The start of an outside header's name -> the layers that may include it.
  std::vector<std::pair<std::string, std::set<std::string>>> outside;
  std::vector<std::string> errors;  // the lines that are not of the table's form
};

LayerTable ReadTable(std::istream& in) {
  // The same form CMakeLists.txt reads: a name at the start of the line, a colon, names of layers.
  static const std::regex entry(R"(^([a-z]+|<[^:\s]+):((\s+[a-z]+)*)\s*$)");
  LayerTable table;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    line = line.substr(0, line.find('#'));
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::smatch m;
    if (!std::regex_match(line, m, entry)) {
      table.errors.push_back("line " + std::to_string(number) + " is not \"name: layer layer ...\"");
      continue;
    }
    const std::string name = m[1];
    std::set<std::string> names;
    std::istringstream words(m[2]);
    for (std::string word; words >> word;) names.insert(word);
    if (name[0] == '<') {
      table.outside.emplace_back(name.substr(1), std::move(names));
    } else if (table.below.contains(name)) {
      table.errors.push_back("line " + std::to_string(number) + " lists " + name + " again");
    } else {
      table.layers.push_back(name);
      table.below[name] = std::move(names);
    }
  }
  return table;
}

LayerTable ReadTable(const std::string& text) {
  std::istringstream in(text);
  return ReadTable(in);
}

LayerTable ProjectTable() {
  std::ifstream in(fs::path(PELMORA_SOURCE_DIR) / "docs" / "layers.txt");
  EXPECT_TRUE(in) << "docs/layers.txt is missing";
  return ReadTable(in);
}

// What keeps the table a stack of layers: every name is a layer, no layer reaches itself, and a
// layer may include whatever the layers below it include (a library sees what the libraries it
// links see).
std::vector<std::string> TableProblems(const LayerTable& table) {
  std::vector<std::string> problems = table.errors;
  for (const std::string& layer : table.layers) {
    for (const std::string& lower : table.below.at(layer)) {
      if (lower == layer) {
        problems.push_back(layer + " lists itself");
      } else if (!table.below.contains(lower)) {
        problems.push_back(layer + " may include " + lower + ", which is no layer");
      } else {
        for (const std::string& further : table.below.at(lower))
          if (further != lower && !table.below.at(layer).contains(further))
            problems.push_back(layer + " may include " + lower + " but not " + further + ", which " + lower +
                               " may include");
      }
    }
  }
  for (const auto& [start, layers] : table.outside)
    for (const std::string& layer : layers)
      if (!table.below.contains(layer))
        problems.push_back("<" + start + " names " + layer + ", which is no layer");
  return problems;
}

// An include the table does not allow.
struct WrongInclude {
  std::string file;  // relative to the source root
  int line = 0;
  std::string edge;  // "board -> meta (meta/theme_util.h)"
  bool operator<(const WrongInclude& o) const { return std::tie(file, line) < std::tie(o.file, o.line); }
};

std::string Describe(const WrongInclude& w) {
  return w.file + ":" + std::to_string(w.line) + ": " + w.edge;
}

// The edge one include of `file` (in `layer`) makes, when the table does not allow it. A quoted
// name is looked up beside the including file first; both forms are then looked up from the root,
// as the compiler does with the root on the include path. A name that starts with a layer is that
// layer's, whether or not the header is there yet.
std::optional<std::string> WrongEdge(const LayerTable& table, const fs::path& root, const std::string& layer,
                                     const fs::path& file, bool quoted, const std::string& name) {
  std::optional<fs::path> target;
  if (quoted && fs::exists(file.parent_path() / name))
    target = (file.parent_path() / name).lexically_normal().lexically_relative(root);
  else if (fs::exists(root / name) || table.below.contains(fs::path(name).begin()->string()))
    target = fs::path(name).lexically_normal();
  if (!target) {
    for (const auto& [start, layers] : table.outside)
      if (name.starts_with(start) && !layers.contains(layer))
        return layer + " -> " + (quoted ? "\"" + name + "\"" : "<" + name + ">");
    return std::nullopt;
  }
  const std::string to = target->begin()->string();
  if (to == layer || table.below.at(layer).contains(to)) return std::nullopt;
  std::string edge = layer + " -> " + to + " (" + target->generic_string() + ")";
  if (to == "..") return edge + ", outside the source tree";
  if (!table.below.contains(to)) return edge + ", which is no layer";
  return edge;
}

struct Scan {
  std::vector<WrongInclude> wrong;  // by file and line
  int files = 0;
  int includes = 0;
};

// Reads every #include of every .h and .cpp in the layers' folders below `root` (a layer without a
// folder yet is skipped).
Scan ScanTree(const LayerTable& table, const fs::path& sourceRoot) {
  static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  const fs::path root = fs::canonical(sourceRoot);
  Scan scan;
  for (const std::string& layer : table.layers) {
    if (!fs::is_directory(root / layer)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / layer)) {
      const fs::path& file = entry.path();
      if (!entry.is_regular_file() || (file.extension() != ".h" && file.extension() != ".cpp")) continue;
      ++scan.files;
      std::ifstream in(file);
      std::string text;
      for (int number = 1; std::getline(in, text); ++number) {
        std::smatch m;
        if (!std::regex_search(text, m, include)) continue;
        ++scan.includes;
        if (auto edge = WrongEdge(table, root, layer, file, m[1] == "\"", m[2]))
          scan.wrong.push_back({file.lexically_relative(root).generic_string(), number, *edge});
      }
    }
  }
  std::sort(scan.wrong.begin(), scan.wrong.end());
  return scan;
}

TEST(Layers, EveryIncludeOfTheTreeIsAnEdgeOfTheTable) {
  const LayerTable table = ProjectTable();
  ASSERT_TRUE(table.below.contains("engine") && table.below.contains("app"))
      << "docs/layers.txt lists no layers";
  const Scan scan = ScanTree(table, PELMORA_SOURCE_DIR);
  EXPECT_GT(scan.files, 0);
  EXPECT_GT(scan.includes, 0);
  for (const WrongInclude& w : scan.wrong) {
    const std::string path = (fs::path(PELMORA_SOURCE_DIR) / w.file).string();
    ADD_FAILURE_AT(path.c_str(), w.line)
        << Describe(w) << ": docs/layers.txt does not allow this include (docs/layers.md)";
  }
}

TEST(Layers, TheTableIsAStackOfLayersAndCoversTheTree) {
  const LayerTable table = ProjectTable();
  EXPECT_EQ(TableProblems(table), std::vector<std::string>{});
  // A folder of sources outside the table would go unchecked. Tests and benchmarks may include
  // anything; build trees (a CMakeCache.txt) and hidden folders are no sources.
  for (const auto& top : fs::directory_iterator(PELMORA_SOURCE_DIR)) {
    const std::string name = top.path().filename().string();
    if (!top.is_directory() || name.starts_with(".") || name == "tests" || name == "bench" ||
        fs::exists(top.path() / "CMakeCache.txt") || table.below.contains(name))
      continue;
    for (const auto& entry : fs::recursive_directory_iterator(top.path()))
      if (entry.path().extension() == ".h" || entry.path().extension() == ".cpp") {
        ADD_FAILURE() << name << "/ holds " << entry.path().filename()
                      << " but is no layer of docs/layers.txt";
        break;
      }
  }
}

TEST(Layers, TheTableReaderAndItsChecksFindBadTables) {
  const struct {
    const char* what;
    const char* table;
    std::vector<std::string> problems;
  } cases[] = {
      {"a good stack with comments and an outside header",
       "# bottom\na:\nb: a  # above a\nc: a b\n<X: a\n",
       {}},
      {"lines not of the form",
       "a:\n  b: a\nb a\nb:a\n",
       {"line 2 is not \"name: layer layer ...\"", "line 3 is not \"name: layer layer ...\"",
        "line 4 is not \"name: layer layer ...\""}},
      {"a layer listed twice", "a:\na:\n", {"line 2 lists a again"}},
      {"a name that is no layer",
       "a: z\n<X: y\n",
       {"a may include z, which is no layer", "<X names y, which is no layer"}},
      {"a layer that lists itself", "a: a\n", {"a lists itself"}},
      {"a layer that misses what the layer below it sees",
       "a:\nb: a\nc: b\n",
       {"c may include b but not a, which b may include"}},
      {"a cycle",
       "a: b\nb: a\n",
       {"a may include b but not a, which b may include", "b may include a but not b, which a may include"}},
  };
  for (const auto& c : cases) EXPECT_EQ(TableProblems(ReadTable(std::string(c.table))), c.problems) << c.what;
}

// The project's table on a small tree of its own: one header in each layer, and a test folder.
TEST(Layers, TheCheckFindsEveryIncludeTheTableDoesNotAllow) {
  const LayerTable table = ProjectTable();
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> wrong;
  } cases[] = {
      {"includes down the layers, beside the file, and outside headers where allowed",
       {{"board/b.cpp",
         "#include \"board/b.h\"\n#include \"b.h\"\n#include \"frame/f.h\"\n#include <vector>\n"},
        {"level/l.cpp", "#include \"ui/u.h\"\n#include \"board/b.h\"\n"},
        {"platform/p.cpp", "#include <SDL.h>\n#include <SDL_ttf.h>\n#include \"toolkit/t.h\"\n"},
        {"engine/e.cpp", "#include <sqlite3.h>\n#include \"engine/e.h\"\n"},
        {"app/driver/d.cpp", "#include \"platform/p.h\"\n#include \"meta/m.h\"\n#include \"level/l.h\"\n"},
        {"board/n.cpp", "// #include \"meta/m.h\" was here once\n"}},
       {}},
      {"an include up the layers names the file, the line and the edge",
       {{"board/b.cpp", "#include \"board/b.h\"\n#include \"meta/m.h\"\n"},
        {"engine/sub/x.cpp", "\n\n#include \"toolkit/t.h\"\n"},
        {"frame/f.cpp", "#include \"level/l.h\"\n"}},
       {"board/b.cpp:2: board -> meta (meta/m.h)", "engine/sub/x.cpp:3: engine -> toolkit (toolkit/t.h)",
        "frame/f.cpp:1: frame -> level (level/l.h)"}},
      {"layers of one level do not include each other",
       {{"ui/u.cpp", "#include \"board/b.h\"\n"},
        {"board/b.cpp", "#include \"ui/u.h\"\n"},
        {"meta/m.cpp", "#include \"services/s.h\"\n"}},
       {"board/b.cpp:1: board -> ui (ui/u.h)", "meta/m.cpp:1: meta -> services (services/s.h)",
        "ui/u.cpp:1: ui -> board (board/b.h)"}},
      {"a back end reaches nothing of the application",
       {{"platform/p.cpp", "#include \"services/s.h\"\n#include \"frame/f.h\"\n#include \"app/a.h\"\n"}},
       {"platform/p.cpp:1: platform -> services (services/s.h)",
        "platform/p.cpp:2: platform -> frame (frame/f.h)", "platform/p.cpp:3: platform -> app (app/a.h)"}},
      {"the same include spelt other ways",
       {{"board/b.cpp", "  #  include \"meta/m.h\"\n#include <meta/m.h>\n#include \"../meta/m.h\"\n"}},
       {"board/b.cpp:1: board -> meta (meta/m.h)", "board/b.cpp:2: board -> meta (meta/m.h)",
        "board/b.cpp:3: board -> meta (meta/m.h)"}},
      {"a header of a layer still to come",
       {{"board/b.cpp", "#include \"economy/coins.h\"\n"},
        {"meta/m.cpp", "#include \"economy/coins.h\"\n"},
        {"app/a.cpp", "#include \"economy/coins.h\"\n"}},
       {"board/b.cpp:1: board -> economy (economy/coins.h)",
        "meta/m.cpp:1: meta -> economy (economy/coins.h)"}},
      {"outside headers kept to one layer",
       {{"board/b.cpp", "#include <SDL.h>\n#include \"SDL_mixer.h\"\n"},
        {"app/a.cpp", "#include <SDL_image.h>\n"},
        {"frame/f.cpp", "#include <sqlite3.h>\n"}},
       {"app/a.cpp:1: app -> <SDL_image.h>", "board/b.cpp:1: board -> <SDL.h>",
        "board/b.cpp:2: board -> \"SDL_mixer.h\"", "frame/f.cpp:1: frame -> <sqlite3.h>"}},
      {"folders that are no layer",
       {{"board/b.cpp", "#include \"tests/t.h\"\n"}, {"level/l.cpp", "#include \"../../outside.h\"\n"}},
       {"board/b.cpp:1: board -> tests (tests/t.h), which is no layer",
        "level/l.cpp:1: level -> .. (../outside.h), outside the source tree"}},
  };
  for (const auto& c : cases) {
    TempDir top;
    const fs::path root = top.path() / "src";
    top.Write("outside.h", "#pragma once\n");
    for (const char* header : {"engine/e.h", "toolkit/t.h", "frame/f.h", "ui/u.h", "board/b.h", "level/l.h",
                               "services/s.h", "meta/m.h", "platform/p.h", "app/a.h", "tests/t.h"})
      top.Write(std::string("src/") + header, "#pragma once\n");
    for (const auto& [file, text] : c.files) top.Write("src/" + file, text);

    std::vector<std::string> wrong;
    for (const WrongInclude& w : ScanTree(table, root).wrong) wrong.push_back(Describe(w));
    EXPECT_EQ(wrong, c.wrong) << c.what;
  }
}

}  // namespace

// The board's parts do not know the board that owns them: they are handed what they work with and
// the parts they call. Among the board's and the level flow's sources only the board itself, its
// kinds (the headless board, the how-to-play board), the game window that owns it and the level
// manager that hands it the level's messages include the board's header.
TEST(Layers, OnlyTheBoardItsKindsAndItsOwnersIncludeTheBoard) {
  static const std::regex include(R"(^\s*#\s*include\s*"board/dadad_base\.h")");
  const std::set<std::string> allowed = {"board/dadad_base.cpp",     "board/headless_board.h",
                                         "level/how_to_dadad.h",     "level/dadad_main_wnd.h",
                                         "level/dadad_main_wnd.cpp", "level/dadad_event_mgr.cpp"};
  const fs::path root = fs::canonical(PELMORA_SOURCE_DIR);
  std::set<std::string> including;
  for (const char* layer : {"board", "level"})
    for (const auto& entry : fs::recursive_directory_iterator(root / layer)) {
      const fs::path& file = entry.path();
      if (!entry.is_regular_file() || (file.extension() != ".h" && file.extension() != ".cpp")) continue;
      std::ifstream in(file);
      for (std::string text; std::getline(in, text);)
        if (std::regex_search(text, include))
          including.insert(file.lexically_relative(root).generic_string());
    }
  EXPECT_TRUE(including.contains("board/dadad_base.cpp"));  // the scan sees the includes at all
  for (const std::string& file : including)
    EXPECT_TRUE(allowed.contains(file))
        << file << " includes board/dadad_base.h: a part of the board knows the board";
}
