#include "platform/url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>

#include "engine/url_policy.h"

extern char** environ;

UrlOpener::~UrlOpener() {
  Reap();
}

void UrlOpener::Reap() {
  std::erase_if(children_, [](int pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) != 0;  // finished, or not ours any more
  });
}

bool UrlOpener::Open(const std::string& url) {
  Reap();
  if (engine::UrlRefusal(url)) return false;
  // The argument vector is the program and the address: the address is never split or read as
  // an option (it cannot start with a dash).
  std::string program = program_;
  std::string address = url;
  char* argv[] = {program.data(), address.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  children_.push_back(pid);
  return true;
}
