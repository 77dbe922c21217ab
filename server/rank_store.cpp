/*
 * Keeps players, achievements, score reports and revoked sessions in PostgreSQL, and ranks scores
 * in Redis sorted sets. A report is committed to gs_reports through the group-commit writer first,
 * then goes into the day, week and all-time sets of its board; ranking pages are read from Redis
 * alone. Both sides rest on the set names of SetKey and on the single number RankKey makes of a
 * score and its time. Since PostgreSQL holds the reports and revocations too, RebuildRanks can
 * remake the Redis side from it, with no RankStore open.
 */
#include <libpq-fe.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include "server/game_store.h"
#include "server/group_commit.h"
#include "server/gs_rules.h"
#include "server/postgres_pool.h"
#include "server/redis_pool.h"

namespace {

// Run at each opening and each rebuild, so every statement must do nothing when its table is
// there. The UNIQUE on device_hash is what SignIn's ON CONFLICT rests on, made gives the players'
// dump its order, and the BRIN index serves the rebuild's read by time.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS gs_players (id TEXT PRIMARY KEY, device_hash TEXT NOT NULL UNIQUE, "
    "name TEXT NOT NULL, avatar INTEGER NOT NULL, made BIGSERIAL);"
    "CREATE TABLE IF NOT EXISTS gs_revoked (session TEXT PRIMARY KEY, expires BIGINT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS gs_reports (id BIGSERIAL PRIMARY KEY, player TEXT NOT NULL, board TEXT NOT NULL, "
    "score BIGINT NOT NULL, at BIGINT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS gs_reports_at ON gs_reports USING brin (at);"
    "CREATE TABLE IF NOT EXISTS gs_achievements (player TEXT NOT NULL, id TEXT NOT NULL, "
    "percent DOUBLE PRECISION NOT NULL, steps BIGINT NOT NULL, PRIMARY KEY (player, id));";

// A PostgreSQL array of texts: every element quoted, so nothing in one can end it.
std::string TextArray(const std::vector<const std::string*>& values) {
  std::string out = "{";
  for (const std::string* v : values) {
    // More than the opening brace means an element is already there. An empty list gives {}, which
    // PostgreSQL reads as an empty array.
    if (out.size() > 1) out += ',';
    out += '"';
    for (char c : *v) {
      // Inside quotes only these two need a backslash: a"b becomes "a\"b", while commas and braces
      // stand as they are.
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  return out + "}";
}

// Digits and a minus sign need no quotes: 5 and -3 give {5,-3}.
std::string IntArray(const std::vector<int64_t>& values) {
  std::string out = "{";
  for (int64_t v : values) {
    if (out.size() > 1) out += ',';
    out += std::to_string(v);
  }
  return out + "}";
}

// The sorted set of a board's period: the board and period in braces, so that in a Redis Cluster
// each set lives whole on one shard and the sets spread over the shards.
std::string SetKey(const std::string& board, const std::string& period) {
  // Board b and period a give gs:{b:a}. RebuildRanks cuts the period out again after the last
  // colon, so a period must hold no colon and the two must change together.
  return "gs:{" + board + ":" + period + "}";
}

// Shared by Revoke, IsRevoked and RebuildRanks: a change of form must reach running servers and
// the rebuild alike, or revoked sessions are no longer found.
std::string RevokedKey(const std::string& session) {
  return "gs:revoked:" + session;
}

// When a period's set goes: a day's the day after it, a week's a week after it; all time never.
int64_t SetExpiry(const std::string& period) {
  // An end of 0 means the period has none, and 0 is passed on as "no expiry". With an end of
  // 1000000, a day's set goes at 1086400 and a week's at 1604800.
  const int64_t end = PeriodEnd(period);
  return end == 0 ? 0 : end + (period[0] == 'w' ? 7 : 1) * 86400;
}

// Redis sends a sorted-set score as the text of a double, perhaps with an exponent: strtod reads
// 1e+15 whole where an integer parse would stop at 1. A member that is not in the set comes as Nil
// and gives nullopt.
std::optional<int64_t> RankKeyOf(const RedisReply& r) {
  if (r.kind != RedisReply::Text) return std::nullopt;
  return static_cast<int64_t>(std::strtod(r.text.c_str(), nullptr));
}

// The reports of many requests in one commit: a few writers, each on a connection of its own,
// insert all the reports queued in one statement, and each request is answered once that commit is
// done.
class ReportWriter {
 public:
  // The same number sizes the pool and the group commit, so a writer need not wait for a
  // connection. The queue holds only the address of the caller's report, which must stay alive
  // until its batch is done.
  ReportWriter(const std::string& url, int writers)
      : pool_(url, writers), commit_(writers, 5000, [this](std::vector<GroupCommit<const GsReport*>::Entry*>& batch) {
          // Four columns in step: index i of each belongs to the same report, and unnest joins
          // them into rows again. Scores 5 and 7 at times 100 and 101 travel as {5,7} and
          // {100,101}.
          std::vector<const std::string*> players, boards;
          std::vector<int64_t> scores, ats;
          for (auto* e : batch) {
            players.push_back(&e->item->player);
            boards.push_back(&e->item->board);
            scores.push_back(e->item->score);
            ats.push_back(e->item->at);
          }
          // One INSERT stores all its rows or none, so every entry of the batch gets the same
          // answer.
          const bool ok = pool_.Exec(
              "INSERT INTO gs_reports (player, board, score, at) "
              "SELECT * FROM unnest($1::text[], $2::text[], $3::bigint[], $4::bigint[])",
              {TextArray(players), TextArray(boards), IntArray(scores), IntArray(ats)});
          for (auto* e : batch) e->ok = ok;
        }) {}
  // Asks the pool first, so that while PostgreSQL is down a report is refused at once and not
  // queued.
  bool Write(const GsReport& report) { return pool_.up() && commit_.Submit(&report); }

 private:
  // Must stay declared before commit_: members are destroyed in reverse order, and the callback
  // inside commit_ uses this pool.
  PostgresPool pool_;
  GroupCommit<const GsReport*> commit_;
};

// Reads by position, so a SELECT that feeds it must name id, name and avatar in this order.
GsProfile ProfileOf(PGresult* r, int row) {
  return GsProfile{PQgetvalue(r, row, 0), PQgetvalue(r, row, 1), std::atoi(PQgetvalue(r, row, 2))};
}

// Reports have connections of their own in writer_; the other PostgreSQL work shares pg_, so
// neither uses up the other's connections.
class RankStore final : public GameStore {
 public:
  explicit RankStore(const RankStoreOptions& o)
      : pg_(o.postgresUrl, o.postgresConnections),
        redis_(o.redisUrl, o.redisConnections, o.timeoutMs),
        writer_(o.postgresUrl, o.postgresWriters) {
    // Throwing here means no store exists unless both servers have answered.
    if (!pg_.Exec(kSchema, {})) throw std::runtime_error("cannot make the game services' tables in PostgreSQL");
    if (!redis_.Run({{"PING"}})) throw std::runtime_error("cannot reach Redis at " + o.redisUrl);
  }

  // Inserts the fresh player unless the device has one, then reads back whichever row stands. If
  // the device already has p1 and fresh is p9, the answer is p1 and p9 is dropped. An id that is
  // taken by another device is not covered by the ON CONFLICT and fails the sign-in.
  std::optional<GsProfile> SignIn(const std::string& deviceHash, const GsProfile& fresh,
                                  const std::optional<GsProfile>& profile) override {
    std::optional<GsProfile> got;
    const bool ok = pg_.With([&](PGconn* c) {
      if (!PgExec(c, "BEGIN", {})) return false;
      bool done = PgExec(c,
                         "INSERT INTO gs_players (id, device_hash, name, avatar) VALUES ($1, $2, $3, $4) "
                         "ON CONFLICT (device_hash) DO NOTHING",
                         {fresh.player, deviceHash, fresh.name, std::to_string(fresh.avatar)}) &&
                  PgExec(c, "SELECT id, name, avatar FROM gs_players WHERE device_hash = $1", {deviceHash},
                         [&](PGresult* r) {
                           // Without exactly one row got stays empty, and the has_value test below
                           // turns that into a rollback.
                           if (PQntuples(r) == 1) got = ProfileOf(r, 0);
                         }) &&
                  got.has_value();
      // Only name and avatar are taken from the given profile; the id stays that of the row. got
      // is changed before the commit, which is harmless because it is returned only when the
      // commit succeeded.
      if (done && profile) {
        got->name = profile->name;
        got->avatar = profile->avatar;
        done = PgExec(c, "UPDATE gs_players SET name = $1, avatar = $2 WHERE id = $3",
                      {got->name, std::to_string(got->avatar), got->player});
      }
      done = done && PgExec(c, "COMMIT", {});
      // The connection goes back to the pool, so it must not be left inside a transaction. The
      // sign-in still counts as failed when the rollback works.
      if (!done) PgExec(c, "ROLLBACK", {});
      return done;
    });
    if (!ok) return std::nullopt;
    return got;
  }

  // Three answers: nullopt when the query failed, false when no player has this id, true when the
  // row was matched, even if its values stay the same.
  std::optional<bool> SetProfile(const GsProfile& p) override {
    bool known = false;
    if (!pg_.Exec("UPDATE gs_players SET name = $1, avatar = $2 WHERE id = $3",
                  {p.name, std::to_string(p.avatar), p.player},
                  [&](PGresult* r) { known = std::atoi(PQcmdTuples(r)) > 0; }))
      return std::nullopt;
    return known;
  }

  // One query serves all ids, but its rows come in no set order, so they are gathered in a map and
  // then put in the caller's order. Unknown ids are left out and repeated ones repeated: b, x, a,
  // b without an x gives b, a, b, so positions need not match the request.
  std::optional<std::vector<GsProfile>> Players(const std::vector<std::string>& ids) override {
    std::vector<const std::string*> list;
    for (const std::string& id : ids) list.push_back(&id);
    std::unordered_map<std::string, GsProfile> found;
    if (!pg_.Exec("SELECT id, name, avatar FROM gs_players WHERE id = ANY($1::text[])", {TextArray(list)},
                  [&](PGresult* r) {
                    for (int i = 0; i < PQntuples(r); ++i) {
                      GsProfile p = ProfileOf(r, i);
                      found.emplace(p.player, p);
                    }
                  }))
      return std::nullopt;
    std::vector<GsProfile> out;
    for (const std::string& id : ids)
      if (auto it = found.find(id); it != found.end()) out.push_back(it->second);
    return out;
  }

  // PostgreSQL comes first, so a revocation that fails in Redis can still be restored by
  // RebuildRanks. EXAT lets the key vanish by itself at the session's expiry. A second call for a
  // session leaves the first row as it is.
  bool Revoke(const std::string& session, int64_t expires) override {
    return pg_.Exec("INSERT INTO gs_revoked (session, expires) VALUES ($1, $2) ON CONFLICT DO NOTHING",
                    {session, std::to_string(expires)}) &&
           redis_.Run({{"SET", RevokedKey(session), "1", "EXAT", std::to_string(expires)}});
  }

  // Asks Redis only. nullopt means the answer is not known, and a caller must not take it for "not
  // revoked".
  std::optional<bool> IsRevoked(const std::string& session) override {
    auto r = redis_.Run({{"EXISTS", RevokedKey(session)}});
    if (!r || (*r)[0].kind != RedisReply::Integer) return std::nullopt;
    return (*r)[0].integer != 0;
  }

  std::optional<GsBest> ReportScore(const GsReport& r) override {
    // Durable first: a report is in PostgreSQL before any ranking shows it.
    if (!writer_.Write(r)) return std::nullopt;
    // Packs score and time into one number to sort by; ScoreOfRankKey gets the score back out of
    // it.
    const std::string key = std::to_string(RankKey(r.score, r.at));
    // The order day, week, all time is relied on below: the expiries use the first two, and best
    // is filled in the same order. The all-time set gets no expiry.
    const std::string sets[] = {SetKey(r.board, r.daily), SetKey(r.board, r.weekly), SetKey(r.board, "a")};
    std::vector<std::vector<std::string>> commands;
    // GT raises a member's score but never lowers it, and still adds a new member. A worse report
    // changes nothing, and sending the same one twice does no harm.
    for (const std::string& s : sets) commands.push_back({"ZADD", s, "GT", key, r.player});
    commands.push_back({"EXPIREAT", sets[0], std::to_string(SetExpiry(r.daily))});
    commands.push_back({"EXPIREAT", sets[1], std::to_string(SetExpiry(r.weekly))});
    for (const std::string& s : sets) commands.push_back({"ZSCORE", s, r.player});
    const auto replies = redis_.Run(commands);
    // From here on nullopt does not mean that the report is lost: it is already committed in
    // PostgreSQL.
    if (!replies) return std::nullopt;
    int64_t best[3];
    for (int i = 0; i < 3; ++i) {
      // Replies 0 to 2 are the ZADDs, 3 and 4 the EXPIREATs, 5 to 7 the ZSCOREs. A command added
      // before the ZSCOREs must move the 5.
      const auto k = RankKeyOf((*replies)[5 + i]);
      if (!k) return std::nullopt;
      best[i] = ScoreOfRankKey(*k);
    }
    return GsBest{best[0], best[1], best[2]};
  }

  std::optional<GsPage> Top(const std::string& board, const std::string& period, int64_t offset, int64_t rows,
                            const std::string& player) override {
    const std::string set = SetKey(board, period);
    // ZREVRANGE includes both ends: offset 20 and 10 rows ask for 20 to 29. rows must be at least
    // 1, since an end of -1 means the last member to Redis.
    const auto replies = redis_.Run({{"ZREVRANGE", set, std::to_string(offset), std::to_string(offset + rows - 1),
                                      "WITHSCORES"},
                                     {"ZREVRANK", set, player},
                                     {"ZSCORE", set, player},
                                     {"ZCARD", set}});
    if (!replies) return std::nullopt;
    const auto& range = (*replies)[0];
    // A set that does not exist answers an empty array and a count of 0, so a board without scores
    // gives an empty page and not a failure.
    if (range.kind != RedisReply::Array || (*replies)[3].kind != RedisReply::Integer) return std::nullopt;
    GsPage page;
    // WITHSCORES answers a flat list of member, score, member, score. With offset 20, i = 4 is the
    // third pair and gets rank 20 + 2 + 1 = 23.
    for (size_t i = 0; i + 1 < range.items.size(); i += 2) {
      const auto k = RankKeyOf(range.items[i + 1]);
      if (!k) return std::nullopt;
      page.rows.push_back(GsRow{range.items[i].text, offset + static_cast<int64_t>(i / 2) + 1, ScoreOfRankKey(*k)});
    }
    // ZREVRANK counts from 0 and is Nil for a player without a score here, in which case page.me
    // stays unset.
    if ((*replies)[1].kind == RedisReply::Integer) {
      const auto k = RankKeyOf((*replies)[2]);
      if (k) page.me = GsRow{player, (*replies)[1].integer + 1, ScoreOfRankKey(*k)};
    }
    page.total = (*replies)[3].integer;
    return page;
  }

  // Progress never goes down: GREATEST keeps the larger of the stored and the new value. A missing
  // value is sent as 0 and so leaves the stored one alone: 40 percent and 3 steps, then only 5
  // steps, gives 40 and 5.
  bool SetAchievement(const std::string& player, const std::string& id, std::optional<double> percent,
                      std::optional<int64_t> steps) override {
    return pg_.Exec(
        "INSERT INTO gs_achievements (player, id, percent, steps) VALUES ($1, $2, $3, $4) ON CONFLICT (player, id) "
        "DO UPDATE SET percent = GREATEST(gs_achievements.percent, excluded.percent), "
        "steps = GREATEST(gs_achievements.steps, excluded.steps)",
        {player, id, std::to_string(percent.value_or(0.0)), std::to_string(steps.value_or(0))});
  }

  // A player with no achievements gets an empty list; nullopt is kept for a query that failed.
  std::optional<std::vector<GsAchievement>> Achievements(const std::string& player) override {
    std::vector<GsAchievement> out;
    if (!pg_.Exec("SELECT id, percent, steps FROM gs_achievements WHERE player = $1 ORDER BY id", {player},
                  [&](PGresult* r) {
                    for (int i = 0; i < PQntuples(r); ++i)
                      out.push_back(GsAchievement{PQgetvalue(r, i, 0), std::strtod(PQgetvalue(r, i, 1), nullptr),
                                                  std::strtoll(PQgetvalue(r, i, 2), nullptr, 10)});
                  }))
      return std::nullopt;
    return out;
  }

  bool Dump(std::string_view table, const std::function<std::string(std::string_view)>& tag,
            std::string& out) override {
    // The table name only picks one of these fixed statements and never becomes part of the SQL.
    // An unknown name gives false, which main also gets from the other store for tables it does
    // not hold.
    const char* sql = table == "players"        ? "SELECT id, device_hash, name, avatar FROM gs_players ORDER BY made"
                      : table == "scores"       ? "SELECT board, player, score, at FROM gs_reports ORDER BY id"
                      : table == "achievements" ? "SELECT player, id, percent, steps FROM gs_achievements ORDER BY player, id"
                                                : nullptr;
    if (!sql) return false;
    return pg_.Exec(sql, {}, [&](PGresult* r) {
      for (int row = 0; row < PQntuples(r); ++row) {
        // The ordered kind keeps the keys in the order of the SELECT.
        nlohmann::ordered_json j;
        for (int col = 0; col < PQnfields(r); ++col) {
          const std::string name = PQfname(r, col);
          const char* v = PQgetvalue(r, row, col);
          // Values arrive as text, so the column's type decides which are written as JSON numbers.
          const Oid type = PQftype(r, col);
          if (name == "device_hash")
            j["device"] = tag(v);
          else if (type == 20 || type == 23)  // int8, int4
            j[name] = std::stoll(v);
          else if (type == 701)  // float8
            j[name] = std::strtod(v, nullptr);
          else
            j[name] = v;
        }
        // Bytes that are not valid UTF-8 are replaced, where the default handler would throw. Line
        // breaks inside values are escaped, so a row stays on one line.
        out += j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
      }
    });
  }

 private:
  PostgresPool pg_;
  RedisPool redis_;
  ReportWriter writer_;
};

}  // namespace

// Lets the constructor's exceptions through: std::invalid_argument for a malformed Redis address,
// std::runtime_error when a server cannot be used.
std::unique_ptr<GameStore> OpenRankStore(const RankStoreOptions& options) {
  return std::make_unique<RankStore>(options);
}

// Gathers the best keys in memory, then writes set by set, and answers how many sets it wrote. A
// set for which PostgreSQL has no report is left as it is.
size_t RebuildRanks(const RankStoreOptions& o, int64_t now) {
  PostgresPool pg(o.postgresUrl, 1, 0);  // reads of every report: no time limit
  RedisPool redis(o.redisUrl, 1, 5000);
  if (!pg.Exec(kSchema, {})) throw std::runtime_error("cannot reach the game services' tables in PostgreSQL");
  // The periods whose sets are still kept, and each one's best of every player.
  const PeriodKeys today = PeriodsAt(now), lastWeek = PeriodsAt(now - 7 * 86400);
  // Matches SetExpiry: a day's set outlives its day by one day and a week's by one week, so
  // yesterday and last week are still kept.
  const std::string keep[] = {today.daily, PeriodsAt(now - 86400).daily, today.weekly, lastWeek.weekly};
  // The start of last week. Yesterday lies in this week or the last, so this one bound covers all
  // four periods.
  const int64_t since = PeriodEnd(lastWeek.weekly) - 7 * 86400;
  std::map<std::string, std::unordered_map<std::string, int64_t>> sets;
  auto take = [&](PGresult* r, bool alltime) {
    for (int i = 0; i < PQntuples(r); ++i) {
      const std::string board = PQgetvalue(r, i, 0), player = PQgetvalue(r, i, 1);
      const int64_t score = std::strtoll(PQgetvalue(r, i, 2), nullptr, 10), at = std::strtoll(PQgetvalue(r, i, 3), nullptr, 10);
      const int64_t key = RankKey(score, at);
      const PeriodKeys p = PeriodsAt(at);
      for (const std::string& period : alltime ? std::vector<std::string>{"a"} : std::vector<std::string>{p.daily, p.weekly}) {
        // A report of five days ago may count for a kept week while its day's set is already gone.
        if (!alltime && std::find(std::begin(keep), std::end(keep), period) == std::end(keep)) continue;
        // A new player starts at 0, and taking the larger key does here what ZADD GT does for live
        // reports.
        int64_t& best = sets[SetKey(board, period)][player];
        best = std::max(best, key);
      }
    }
  };
  // The first query needs every recent report, as each may be the best of its own day. The second
  // lets PostgreSQL pick one row per board and player: of 50 at 100, 70 at 300 and 70 at 200 it
  // keeps 70 at 200.
  if (!pg.Exec("SELECT board, player, score, at FROM gs_reports WHERE at >= $1", {std::to_string(since)},
               [&](PGresult* r) { take(r, false); }) ||
      !pg.Exec("SELECT DISTINCT ON (board, player) board, player, score, at FROM gs_reports "
               "ORDER BY board, player, score DESC, at ASC",
               {}, [&](PGresult* r) { take(r, true); }))
    throw std::runtime_error("cannot read the score reports from PostgreSQL");
  // Run hands back an error from Redis as an ordinary reply, so each one has to be looked at.
  auto run = [&redis](const std::vector<std::vector<std::string>>& commands) {
    const auto replies = redis.Run(commands);
    if (!replies) throw std::runtime_error("cannot write to Redis");
    for (const RedisReply& r : *replies)
      if (r.kind == RedisReply::Error) throw std::runtime_error("Redis: " + r.text);
  };
  // Each set is written under a name of its own (in the same hash slot) and renamed over the old
  // one at once: a reader sees the old set or the whole new one.
  for (const auto& [key, players] : sets) {
    // Redis Cluster hashes only the text in the braces, so a suffix after them does not move the
    // key.
    const std::string fresh = key + ":rebuild";
    // Clears what a broken-off rebuild may have left, since ZADD would add to it.
    std::vector<std::vector<std::string>> commands{{"DEL", fresh}};
    for (const auto& [player, rank] : players) {
      // Size 1 means that only the DEL is there. A ZADD is full at 2000 arguments, which is its
      // name, the key and 999 players: 2500 players go out as 999, 999 and 502.
      if (commands.size() == 1 || commands.back().size() >= 2000) commands.push_back({"ZADD", fresh});
      commands.back().push_back(std::to_string(rank));
      commands.back().push_back(player);
    }
    commands.push_back({"RENAME", fresh, key});
    // In gs:{b:a} the last colon is at 5 of 8 characters, so one character from 6 is taken: a. The
    // 2 leaves out the colon and the closing brace.
    const std::string period = key.substr(key.rfind(':') + 1, key.size() - key.rfind(':') - 2);
    // Must follow the RENAME, which gives the key the lifetime of the fresh set, and that has
    // none.
    if (const int64_t expiry = SetExpiry(period)) commands.push_back({"EXPIREAT", key, std::to_string(expiry)});
    run(commands);
  }
  std::vector<std::vector<std::string>> revoked;
  // Sessions already past their expiry are left out, as their tokens no longer need a mark.
  if (!pg.Exec("SELECT session, expires FROM gs_revoked WHERE expires > $1", {std::to_string(now)}, [&](PGresult* r) {
        for (int i = 0; i < PQntuples(r); ++i)
          revoked.push_back({"SET", RevokedKey(PQgetvalue(r, i, 0)), "1", "EXAT", PQgetvalue(r, i, 1)});
      }))
    throw std::runtime_error("cannot read the revoked sessions from PostgreSQL");
  if (!revoked.empty()) run(revoked);
  return sets.size();
}
