#pragma once

#include <string>

// A temporary folder for a server of the tests' own ("/tmp/pelmora-<name>-XXXXXX"), owned by
// "nobody" when the tests run as root (the servers do not run as root); "" with `why` set when it
// cannot be made.
std::string ServerFolder(const std::string& name, std::string& why);

// A PostgreSQL server of the tests' own on 127.0.0.1, in a temporary folder, run as an unprivileged
// user when the tests run as root (as "nobody"); started by the constructor, stopped and removed
// by the destructor. ok() is false (with why()) when it could not start.
class TestPostgres {
 public:
  TestPostgres();
  ~TestPostgres();
  TestPostgres(const TestPostgres&) = delete;
  TestPostgres& operator=(const TestPostgres&) = delete;

  bool ok() const { return ok_; }
  bool installed() const { return !bin_.empty(); }
  const std::string& why() const { return why_; }
  int port() const { return port_; }
  // A new, empty database's address.
  std::string NewDatabase();
  // Stops the server (its data kept) and starts it again on the same port: for the tests of a
  // store that goes away while the server serves. True when it did.
  bool Stop();
  bool Start();  // a no-op while it runs
  // Freezes the server and all its processes (SIGSTOP), or lets them run again: a hung server that
  // still holds its connections and port. True when it found the server.
  bool Pause(bool frozen);

 private:
  std::string Run(const std::string& tool, const std::string& args) const;

  std::string dir_, bin_, why_, options_;
  int port_ = 0;
  int databases_ = 0;
  bool ok_ = false;
  bool running_ = false;
};
