#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// What the server keeps: the launch records, the error reports, the install reports and the
// analytics events. A store takes rows that were checked already; every value reaches its
// database as a bound parameter. Safe to call from the server's threads at once.
struct LaunchRow {
  std::string deviceId;
  int64_t launches = 0;
  std::string date;  // "yyyy-MM-dd"
  std::string appKey;
  int64_t channel = 0;
  std::string country;
  std::string version;
};

struct ErrorRow {
  std::string report;
  std::string apkName;
};

struct InstallRow {
  int64_t count = 0;
  std::string appKey;
};

struct EventRow {
  std::string deviceId;
  int64_t seq = 0;
  std::string name;
  std::string label;
  int64_t utcMs = 0;
};

class ServerStore {
 public:
  virtual ~ServerStore() = default;
  // A launch record sent again (the day's final count is sent once more on the next day) and an
  // event of a batch sent again are kept once: the answers are true whether the row was new or not.
  virtual bool AddLaunch(const LaunchRow& row) = 0;
  virtual bool AddError(const ErrorRow& row) = 0;
  virtual bool AddInstall(const InstallRow& row) = 0;
  // Adds the events of one batch together.
  virtual bool AddEvents(const std::vector<EventRow>& rows) = 0;
  // Every row of "launches", "errors", "installs" or "events" as one JSON object a line, in the
  // order stored; false when `table` is none of them.
  virtual bool Dump(std::string_view table, std::string& out) = 0;
};

// The embedded store: an SQLite file in WAL mode. Throws std::runtime_error when it cannot be opened.
std::unique_ptr<ServerStore> OpenSqliteServerStore(const std::string& file);
// The store in a PostgreSQL database ("postgresql://user@host:port/db"), over `connections`
// connections. Throws std::runtime_error when it cannot connect or make its tables.
std::unique_ptr<ServerStore> OpenPostgresServerStore(const std::string& url, int connections = 16);
