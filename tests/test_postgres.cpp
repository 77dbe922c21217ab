/*
 * Runs a throwaway PostgreSQL server by calling its own command-line programs through the shell.
 * The constructor finds the programs, makes a folder, picks a port, runs initdb and then calls
 * Start; the first step to fail leaves its reason in why_ and ok_ stays false. Start and Stop
 * share running_ and reuse the same data folder, port and options, so databases survive a restart.
 * NewDatabase and Pause need a server that is up.
 */
#include "tests/test_postgres.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/web_test_server.h"

namespace {

// The folder of PostgreSQL's server programs, or "" without one.
std::string ServerBin() {
  std::error_code ec;
  if (!std::filesystem::exists("/usr/lib/postgresql", ec)) return {};
  // The iteration order is unspecified, so with several versions installed any one that has initdb
  // may be chosen.
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec))
    if (std::filesystem::exists(entry.path() / "bin" / "initdb")) return (entry.path() / "bin").string();
  return {};
}

}  // namespace

std::string ServerFolder(const std::string& name, std::string& why) {
  std::string pattern = "/tmp/pelmora-" + name + "-XXXXXX";
  // mkdtemp replaces the X's in the string itself, so from here on pattern is the real path. The
  // folder is open to its owner only, which is why root has to hand it over below before "nobody"
  // can use it.
  if (!::mkdtemp(pattern.data())) {
    why = "no temporary folder";
    return {};
  }
  if (::geteuid() == 0 && std::system(("chown nobody " + pattern).c_str()) != 0) {
    why = "cannot hand the folder to nobody";
    std::filesystem::remove_all(pattern);
    return {};
  }
  return pattern;
}

std::string TestPostgres::Run(const std::string& tool, const std::string& args) const {
  // As root the server may not run: it runs as "nobody", which owns the folder.
  const std::string as = ::geteuid() == 0 ? "runuser -u nobody -- " : "";
  // Only builds the command line; the caller passes it to std::system. The arguments go to the
  // shell unquoted, so they may hold redirections, and the shell opens those files as the user
  // running the tests, not as "nobody".
  return as + bin_ + "/" + tool + " " + args;
}

TestPostgres::TestPostgres() {
  bin_ = ServerBin();
  if (bin_.empty()) {
    why_ = "PostgreSQL's server is not installed (scripts/install-deps.sh installs it)";
    return;
  }
  dir_ = ServerFolder("pg", why_);
  if (dir_.empty()) return;
  port_ = UnusedLoopbackPort();
  const std::string data = dir_ + "/data";
  // With trust authentication the addresses from NewDatabase need no password.
  if (std::system(
          Run("initdb", "-D " + data + " -U pelmora --auth=trust -E UTF8 >" + dir_ + "/initdb.log 2>&1")
              .c_str()) != 0) {
    why_ = "initdb failed (see " + dir_ + "/initdb.log)";
    return;
  }
  // The Unix socket goes into the test's own folder, as the default place may not be writable for
  // this user. fsync is off for speed, since the data is thrown away. Start wraps this text in
  // double quotes, so it must not contain any.
  options_ = "-p " + std::to_string(port_) + " -k " + dir_ +
             " -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200";
  if (!Start()) {
    why_ = "the server did not start (see " + dir_ + "/server.log)";
    return;
  }
  ok_ = true;
}

bool TestPostgres::Start() {
  if (running_) return true;
  // With -w, pg_ctl returns only when the server is ready or 30 seconds have passed, so exit
  // status 0 means that clients can connect.
  running_ = std::system(Run("pg_ctl", "-D " + dir_ + "/data -l " + dir_ + "/server.log -w -t 30 -o \"" +
                                           options_ + "\" start >/dev/null 2>&1")
                             .c_str()) == 0;
  return running_;
}

bool TestPostgres::Stop() {
  if (!running_) return true;
  // The fast mode disconnects clients instead of waiting for them to leave. If pg_ctl fails,
  // running_ stays true and Stop can be called again.
  running_ = std::system(Run("pg_ctl", "-D " + dir_ + "/data -m fast -w stop >/dev/null 2>&1").c_str()) != 0;
  return !running_;
}

bool TestPostgres::Pause(bool frozen) {
  std::ifstream pidFile(dir_ + "/data/postmaster.pid");
  int postmaster = 0;
  // The first line of postmaster.pid is the main process's id. No file, or no positive number in
  // it, means there is no server to signal.
  if (!(pidFile >> postmaster) || postmaster <= 0) return false;
  std::vector<int> all{postmaster};
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    std::ifstream stat(entry.path() / "stat");
    std::string pid, name, state;
    int parent = 0;
    // The fourth field of a stat file is the parent's id. Each connection is served by a child of
    // the main process, so stopping the main process alone would leave open connections working.
    // Entries of /proc without a readable stat file fail the read and are skipped.
    if (stat >> pid >> name >> state >> parent && parent == postmaster) all.push_back(std::atoi(pid.c_str()));
  }
  for (int pid : all) ::kill(pid, frozen ? SIGSTOP : SIGCONT);
  return true;
}

TestPostgres::~TestPostgres() {
  // Must come before the folder is removed, because pg_ctl finds the server through its data
  // folder.
  if (ok_) Stop();
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

std::string TestPostgres::NewDatabase() {
  // The counter gives t1, t2 and so on, so tests sharing one server do not share a database.
  const std::string name = "t" + std::to_string(++databases_);
  std::system(
      Run("createdb", "-h 127.0.0.1 -p " + std::to_string(port_) + " -U pelmora " + name + " >/dev/null 2>&1")
          .c_str());
  return "postgresql://pelmora@127.0.0.1:" + std::to_string(port_) + "/" + name;
}
