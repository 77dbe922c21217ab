// A short deterministic fuzzing pass for `make test`: every seed, then mutations of them, go
// through one fuzz target. (With clang, the same target also builds for libFuzzer.)
//
//   <target>-smoke [--dict FILE] [--rounds N] [--seed N] SEED_FOLDER_OR_FILE...
//
// A mutation replaces, inserts (a word of the dictionary, or one of its characters), deletes,
// duplicates or splices in a piece of another seed. The dictionary is the target's own, in
// libFuzzer's format (one "word" a line, \\, \" and \xNN escapes, # comments), so both passes
// know which words mean something to the reader.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The words of a dictionary file; false when a line is not a quoted word.
bool ReadDictionary(const std::filesystem::path& file, std::vector<std::string>& words) {
  std::istringstream lines(ReadAll(file));
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    const size_t open = line.find_first_not_of(" \t\r");
    if (open == std::string::npos || line[open] == '#') continue;
    const size_t quote = line.find('"', open);
    const size_t close = line.find_last_of('"');
    if (quote == std::string::npos || close <= quote) {
      std::fprintf(stderr, "%s:%d: not a quoted word\n", file.c_str(), number);
      return false;
    }
    std::string word;
    for (size_t i = quote + 1; i < close; ++i) {
      if (line[i] != '\\' || i + 1 >= close) {
        word.push_back(line[i]);
      } else if (line[i + 1] == 'x' && i + 3 < close && HexDigit(line[i + 2]) >= 0 &&
                 HexDigit(line[i + 3]) >= 0) {
        word.push_back(static_cast<char>(HexDigit(line[i + 2]) * 16 + HexDigit(line[i + 3])));
        i += 3;
      } else {
        word.push_back(line[++i]);
      }
    }
    if (!word.empty()) words.push_back(std::move(word));
  }
  return true;
}

void Run(const std::string& s) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

int Usage() {
  std::fprintf(stderr,
               "usage: <target>-smoke [--dict FILE] [--rounds N] [--seed N] SEED_FOLDER_OR_FILE...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 20000;
  unsigned seed = 12345;
  std::vector<std::string> words;
  std::vector<std::string> corpus;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if ((arg == "--dict" || arg == "--rounds" || arg == "--seed") && i + 1 >= argc) return Usage();
    if (arg == "--dict") {
      if (!ReadDictionary(argv[++i], words)) return 2;
    } else if (arg == "--rounds") {
      rounds = std::atoi(argv[++i]);
    } else if (arg == "--seed") {
      seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else if (std::filesystem::is_directory(argv[i])) {
      std::vector<std::filesystem::path> files;
      for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[i]))
        if (entry.is_regular_file()) files.push_back(entry.path());
      std::sort(files.begin(), files.end());  // the same order on every machine
      for (const auto& file : files) corpus.push_back(ReadAll(file));
    } else if (std::filesystem::is_regular_file(argv[i])) {
      corpus.push_back(ReadAll(argv[i]));
    } else {
      std::fprintf(stderr, "no seeds at %s\n", argv[i]);
      return Usage();
    }
  }
  if (corpus.empty()) return Usage();
  if (words.empty()) words = {" ", "\n", "0", "1", "-", "a"};

  std::mt19937 random(seed);
  const auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  const auto character = [&] {
    const std::string& w = words[pick(words.size())];
    return w[pick(w.size())];
  };
  int runs = 0;
  for (const std::string& s : corpus) Run(s), ++runs;
  for (int r = 0; r < rounds; ++r) {
    std::string s = corpus[pick(corpus.size())];
    const int edits = 1 + static_cast<int>(pick(8));
    for (int e = 0; e < edits; ++e) {
      const size_t at = s.empty() ? 0 : pick(s.size() + 1);
      switch (pick(6)) {
        case 0:  // replace a character
          if (at < s.size()) s[at] = character();
          break;
        case 1:  // insert a character
          s.insert(at, 1, character());
          break;
        case 2:  // insert a word
          s.insert(at, words[pick(words.size())]);
          break;
        case 3:  // delete a few characters
          if (at < s.size()) s.erase(at, 1 + pick(4));
          break;
        case 4:  // duplicate a piece
          if (!s.empty()) s.insert(at, s.substr(pick(s.size()), 1 + pick(12)));
          break;
        case 5: {  // splice in a piece of another seed
          const std::string& other = corpus[pick(corpus.size())];
          if (!other.empty()) s.insert(at, other.substr(pick(other.size()), 1 + pick(64)));
          break;
        }
      }
    }
    Run(s);
    ++runs;
  }
  std::printf("%d inputs read without a finding\n", runs);
  return 0;
}
