#pragma once

#include <string>
#include <vector>

// Hands an address to the desktop's opener ("xdg-open") as its one argument, through posix_spawn:
// no shell ever reads the address. The address is checked first (engine::UrlRefusal): anything
// it refuses never reaches the opener. Finished openers are reaped as the next address goes out
// and when the opener object ends.
class UrlOpener {
 public:
  explicit UrlOpener(std::string program = "xdg-open") : program_(std::move(program)) {}
  ~UrlOpener();
  UrlOpener(const UrlOpener&) = delete;
  UrlOpener& operator=(const UrlOpener&) = delete;

  // False when the address is refused or the opener cannot be started.
  bool Open(const std::string& url);

 private:
  void Reap();
  std::string program_;
  std::vector<int> children_;  // process ids of openers that may still run
};
