#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the game services keep: players (a device's player, its name and avatar), the revoked
// sessions, the best score of each player on each board in each period, and achievements. A
// store takes values that were checked already; every value reaches its database as a bound
// parameter. Every call answers nullopt (or false) when a store it needs is down: the request
// is then refused (503) and nothing of it is acknowledged. Safe to call from many threads at once.
struct GsProfile {
  std::string player, name;
  int avatar = 0;
};

struct GsBest {
  int64_t daily = 0, weekly = 0, alltime = 0;
};

struct GsRow {
  std::string player;
  int64_t rank = 0, score = 0;
};

struct GsPage {
  std::vector<GsRow> rows;
  std::optional<GsRow> me;
  int64_t total = 0;  // entries on the board in that period
};

struct GsAchievement {
  std::string id;
  double percent = 0;
  int64_t steps = 0;
};

// A score report: `at` is its unix second, `periods` the day's and week's keys at that second.
struct GsReport {
  std::string player, board;
  int64_t score = 0, at = 0;
  std::string daily, weekly;
};

class GameStore {
 public:
  virtual ~GameStore() = default;
  // The player of a device (by the hash of its id), made with `fresh` when the device is new;
  // `profile` (name and avatar, when given) is set on it too.
  virtual std::optional<GsProfile> SignIn(const std::string& deviceHash, const GsProfile& fresh,
                                          const std::optional<GsProfile>& profile) = 0;
  // False when down, or when the player is unknown.
  virtual std::optional<bool> SetProfile(const GsProfile& profile) = 0;
  virtual std::optional<std::vector<GsProfile>> Players(const std::vector<std::string>& ids) = 0;
  virtual bool Revoke(const std::string& session, int64_t expires) = 0;
  virtual std::optional<bool> IsRevoked(const std::string& session) = 0;
  // Keeps the report where it beats the player's best of a period; answers the bests after it.
  // Answered only once the report is durable.
  virtual std::optional<GsBest> ReportScore(const GsReport& report) = 0;
  // `rows` entries of a board's period from `offset` (0: the top), and `player`'s own entry.
  virtual std::optional<GsPage> Top(const std::string& board, const std::string& period, int64_t offset,
                                    int64_t rows, const std::string& player) = 0;
  // Keeps the higher of the stored and the reported value of each.
  virtual bool SetAchievement(const std::string& player, const std::string& id, std::optional<double> percent,
                              std::optional<int64_t> steps) = 0;
  virtual std::optional<std::vector<GsAchievement>> Achievements(const std::string& player) = 0;
  // "players", "scores" or "achievements" as one JSON object a line; `tag` names a device hash
  // in the output (never the hash itself). False when `table` is none of them.
  virtual bool Dump(std::string_view table, const std::function<std::string(std::string_view)>& tag,
                    std::string& out) = 0;
};

// The embedded store: the game services' tables in an SQLite file (the server's own), every
// write committed with the file synced before it is answered, writes of many requests in one
// commit. Throws std::runtime_error when it cannot be opened.
std::unique_ptr<GameStore> OpenSqliteGameStore(const std::string& file);

struct RankStoreOptions {
  std::string redisUrl;     // "redis://host:port"
  std::string postgresUrl;  // "postgresql://user@host:port/db"
  int redisConnections = 32;
  int postgresConnections = 8;  // for profiles, achievements and sessions
  int postgresWriters = 4;      // connections that commit the score reports, many a commit
  int timeoutMs = 50;           // to connect to Redis and for each Redis command
};
// Scores and ranks in Redis sorted sets, every report committed in PostgreSQL first (and the rest
// of the store there). Throws std::runtime_error when it cannot reach either at the start.
std::unique_ptr<GameStore> OpenRankStore(const RankStoreOptions& options);
// Remakes the sorted sets of the periods still kept (all time, this and last week, today and
// yesterday at `now`) from PostgreSQL; answers the number of sets written. Throws std::runtime_error.
size_t RebuildRanks(const RankStoreOptions& options, int64_t now);
