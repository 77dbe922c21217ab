// A short deterministic fuzzing pass for `make test`: the shipped levels and mutations of them go
// through the fuzz target. (With clang, the same target also builds for libFuzzer.)
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void Run(const std::string& s) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: level-text-smoke CORPUS_DIR [ROUNDS]\n");
    return 2;
  }
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 20000;
  std::vector<std::string> corpus;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    corpus.push_back(text.str());
  }
  if (corpus.empty()) return 1;
  std::mt19937 random(12345);
  const std::string alphabet = "0123456789 /,\n\r-x+abc\t";
  int runs = 0;
  for (const std::string& seed : corpus) Run(seed), ++runs;
  for (int r = 0; r < rounds; ++r) {
    std::string s = corpus[random() % corpus.size()];
    const int edits = 1 + static_cast<int>(random() % 8);
    for (int e = 0; e < edits && !s.empty(); ++e) {
      const size_t at = random() % s.size();
      switch (random() % 4) {
        case 0:
          s[at] = alphabet[random() % alphabet.size()];
          break;  // replace
        case 1:
          s.insert(at, 1, alphabet[random() % alphabet.size()]);
          break;  // insert
        case 2:
          s.erase(at, 1 + random() % 4);
          break;  // delete
        case 3:
          s.insert(at, s.substr(random() % s.size(), 1 + random() % 12));
          break;  // duplicate
      }
    }
    Run(s);
    ++runs;
  }
  std::printf("%d level texts read without a crash\n", runs);
  return 0;
}
