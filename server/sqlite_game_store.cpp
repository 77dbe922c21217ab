/*
 * Keeps players, revoked sessions, best scores and achievements in an SQLite file, over two
 * connections. Changes are handed as functions to a single writer thread, which commits all that
 * is queued in one transaction and then answers the callers, so that many requests share one sync
 * of the file. Lookups run on the caller's own thread over the second connection, one at a time
 * under a mutex. A prepared statement belongs to one of the two sides and must stay there, because
 * neither connection does any locking of its own. An empty optional means that the database call
 * failed, not that nothing was found.
 */
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "server/game_store.h"
#include "server/gs_rules.h"
#include "server/sqlite_statement.h"

namespace {

// The UNIQUE on device_hash is the conflict that addPlayer_ relies on, and the primary key of
// gs_best keeps one row for a player in each board and period. Read backwards, gs_best_rank gives
// the order of Top, highest rank_key first, with ties going to the greater player id.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS gs_players (id TEXT PRIMARY KEY, device_hash TEXT NOT NULL UNIQUE, "
    "name TEXT NOT NULL, avatar INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS gs_revoked (session TEXT PRIMARY KEY, expires INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS gs_best (board TEXT NOT NULL, period TEXT NOT NULL, player TEXT NOT NULL, "
    "score INTEGER NOT NULL, at INTEGER NOT NULL, rank_key INTEGER NOT NULL, PRIMARY KEY (board, period, player));"
    "CREATE INDEX IF NOT EXISTS gs_best_rank ON gs_best (board, period, rank_key, player);"
    "CREATE TABLE IF NOT EXISTS gs_achievements (player TEXT NOT NULL, id TEXT NOT NULL, percent REAL NOT NULL, "
    "steps INTEGER NOT NULL, PRIMARY KEY (player, id));";

// SQLITE_OPEN_NOMUTEX leaves the locking to the users of the connection: two threads must not be
// inside it at once. The busy timeout makes a call wait up to 5 seconds for another connection's
// lock before it fails.
sqlite3* Open(const std::string& file) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    // The message belongs to the handle, so it is copied before the close. A failed open can still
    // leave a handle that has to be closed; closing a null one does nothing.
    const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw std::runtime_error("cannot open " + file + ": " + why);
  }
  sqlite3_busy_timeout(db, 5000);
  return db;
}

bool Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The writes of many requests in one transaction: each request's write runs in a savepoint of
// its own on the writer's thread, and its caller is answered once the whole commit (and the sync
// of the file) is done. A write that fails rolls back alone; a commit that fails fails them all.
class GroupWriter {
 public:
  explicit GroupWriter(sqlite3* db) : db_(db), thread_([this] { Loop(); }) {}
  ~GroupWriter() {
    {
      // The flag changes under the mutex so that the writer cannot miss it between testing its
      // condition and going to sleep.
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  // Runs `write` on the writer's connection; true once it is committed.
  bool Write(std::function<bool(sqlite3*)> write) {
    // The job lives on the caller's stack and the queue holds only its address, which stays good
    // because this method does not return before `done` is set. That is also why a write may
    // capture the caller's locals by reference. A write must not call Write itself: it would wait
    // for the very thread it runs on.
    Job job{std::move(write)};
    std::unique_lock lock(mutex_);
    queue_.push_back(&job);
    wake_.notify_one();
    done_.wait(lock, [&job] { return job.done; });
    return job.ok;
  }
  // Runs after each commit on the writer's thread (outside any transaction).
  std::function<void(sqlite3*)> afterCommit;

 private:
  struct Job {
    std::function<bool(sqlite3*)> write;
    bool done = false, ok = false;
  };
  void Loop() {
    for (;;) {
      std::deque<Job*> batch;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        // Stopping counts only once the queue is empty, so jobs queued before the destructor ran
        // are still written and answered.
        if (queue_.empty()) return;
        // Takes the whole queue at once. Jobs that arrive during this commit gather for the next
        // one: if three come in while one is being synced, those three share a single transaction.
        batch.swap(queue_);
      }
      // IMMEDIATE takes the write lock at the start, so a wait for another connection happens here
      // and not halfway through the jobs.
      bool open = Exec(db_, "BEGIN IMMEDIATE");
      for (Job* j : batch) {
        if (!open) break;
        Exec(db_, "SAVEPOINT job");
        j->ok = j->write(db_);
        // ROLLBACK TO undoes the job's changes but leaves the savepoint open, so the RELEASE below
        // is needed after a failure as well.
        if (!j->ok) Exec(db_, "ROLLBACK TO job");
        Exec(db_, "RELEASE job");
      }
      if (!open || !Exec(db_, "COMMIT")) {
        Exec(db_, "ROLLBACK");
        // A job that succeeded in its savepoint is lost with the transaction, so its earlier true
        // must be taken back.
        for (Job* j : batch) j->ok = false;
      }
      // Runs before the callers are answered, so the time it takes is added to their wait.
      if (afterCommit) afterCommit(db_);
      {
        std::lock_guard lock(mutex_);
        // Once the lock is released after this, a caller may return and its job is gone; the
        // batch's pointers must not be used again.
        for (Job* j : batch) j->done = true;
      }
      done_.notify_all();
    }
  }

  sqlite3* db_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<Job*> queue_;
  bool stop_ = false;
  // Declared last so that it is built last: Loop uses the mutex, the conditions and the queue as
  // soon as the thread starts.
  std::thread thread_;
};

class SqliteGameStore final : public GameStore {
 public:
  explicit SqliteGameStore(const std::string& file) : write_(Open(file)), read_(Open(file)) {
    // The server's other tables are synced less often; an acknowledged report is synced.
    if (!Exec(write_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;") || !Exec(write_, kSchema))
      throw std::runtime_error(std::string("cannot make the game services' tables: ") + sqlite3_errmsg(write_));
    // The statements are prepared here, on the constructing thread, before the writer exists. From
    // then on those made on write_ are used only inside writes, and those made on read_ only under
    // readMutex_.
    addPlayer_ = std::make_unique<Statement>(
        write_, "INSERT INTO gs_players (id, device_hash, name, avatar) VALUES (?, ?, ?, ?) "
                "ON CONFLICT (device_hash) DO NOTHING");
    playerOf_ = std::make_unique<Statement>(write_, "SELECT id, name, avatar FROM gs_players WHERE device_hash = ?");
    setProfile_ = std::make_unique<Statement>(write_, "UPDATE gs_players SET name = ?, avatar = ? WHERE id = ?");
    revoke_ = std::make_unique<Statement>(write_, "INSERT OR IGNORE INTO gs_revoked (session, expires) VALUES (?, ?)");
    // The WHERE keeps the better result: with rank_key 500 stored, a report with 400 or another
    // 500 changes nothing and still succeeds.
    best_ = std::make_unique<Statement>(
        write_,
        "INSERT INTO gs_best (board, period, player, score, at, rank_key) VALUES (?, ?, ?, ?, ?, ?) "
        "ON CONFLICT (board, period, player) DO UPDATE SET score = excluded.score, at = excluded.at, "
        "rank_key = excluded.rank_key WHERE excluded.rank_key > gs_best.rank_key");
    bestOf_ = std::make_unique<Statement>(
        write_, "SELECT score FROM gs_best WHERE board = ? AND period = ? AND player = ?");
    // Percent and steps each keep their own maximum. With 40 percent and 3 steps stored, a call
    // with 25 and 5 leaves 40 and 5.
    achievement_ = std::make_unique<Statement>(
        write_,
        "INSERT INTO gs_achievements (player, id, percent, steps) VALUES (?, ?, ?, ?) ON CONFLICT (player, id) "
        "DO UPDATE SET percent = max(percent, excluded.percent), steps = max(steps, excluded.steps)");
    players_ = std::make_unique<Statement>(read_, "SELECT id, name, avatar FROM gs_players WHERE id = ?");
    revoked_ = std::make_unique<Statement>(read_, "SELECT 1 FROM gs_revoked WHERE session = ?");
    page_ = std::make_unique<Statement>(
        read_,
        "SELECT player, score FROM gs_best WHERE board = ? AND period = ? "
        "ORDER BY rank_key DESC, player DESC LIMIT ? OFFSET ?");
    mine_ = std::make_unique<Statement>(
        read_, "SELECT score, rank_key FROM gs_best WHERE board = ? AND period = ? AND player = ?");
    // Counts the rows that page_ would list before the player, so this condition and the ORDER BY
    // of page_ must change together.
    above_ = std::make_unique<Statement>(
        read_,
        "SELECT count(*) FROM gs_best WHERE board = ? AND period = ? AND "
        "(rank_key > ? OR (rank_key = ? AND player > ?))");
    total_ = std::make_unique<Statement>(read_, "SELECT count(*) FROM gs_best WHERE board = ? AND period = ?");
    achievements_ = std::make_unique<Statement>(
        read_, "SELECT id, percent, steps FROM gs_achievements WHERE player = ? ORDER BY id");
    writer_ = std::make_unique<GroupWriter>(write_);
    // Set before the first Write, since the loop reads it without taking the lock.
    writer_->afterCommit = [this](sqlite3* db) { Expire(db); };
  }
  ~SqliteGameStore() override {
    // The order matters: the writer's thread is joined first because its jobs use the statements,
    // and the statements are finalized next because sqlite3_close refuses a connection that still
    // has some.
    writer_.reset();
    for (auto* s : {&addPlayer_, &playerOf_, &setProfile_, &revoke_, &best_, &bestOf_, &achievement_, &players_,
                    &revoked_, &page_, &mine_, &above_, &total_, &achievements_})
      s->reset();
    sqlite3_close(read_);
    sqlite3_close(write_);
  }

  std::optional<GsProfile> SignIn(const std::string& deviceHash, const GsProfile& fresh,
                                  const std::optional<GsProfile>& profile) override {
    GsProfile got;
    const bool ok = writer_->Write([&](sqlite3*) {
      // For a device already known the insert does nothing and the select below finds the older
      // player, so fresh.player is used only for a new device. An id that is already taken by
      // another device is a different conflict, which fails the whole sign-in.
      if (!addPlayer_->Bind(1, fresh.player).Bind(2, deviceHash).Bind(3, fresh.name).Bind(4, int64_t{fresh.avatar}).Run())
        return false;
      bool found = false;
      playerOf_->Bind(1, deviceHash).Each([&](Statement& s) {
        got = GsProfile{s.Text(0), s.Text(1), static_cast<int>(s.Int(2))};
        found = true;
      });
      if (!found) return false;
      if (profile) {
        got.name = profile->name;
        got.avatar = profile->avatar;
        return setProfile_->Bind(1, got.name).Bind(2, int64_t{got.avatar}).Bind(3, got.player).Run();
      }
      return true;
    });
    if (!ok) return std::nullopt;
    return got;
  }

  std::optional<bool> SetProfile(const GsProfile& p) override {
    bool known = false;
    const bool ok = writer_->Write([&](sqlite3* db) {
      if (!setProfile_->Bind(1, p.name).Bind(2, int64_t{p.avatar}).Bind(3, p.player).Run()) return false;
      // Counts the rows the UPDATE matched, even when the values were the same, so zero means
      // there is no such player.
      known = sqlite3_changes(db) > 0;
      return true;
    });
    if (!ok) return std::nullopt;
    return known;
  }

  std::optional<std::vector<GsProfile>> Players(const std::vector<std::string>& ids) override {
    std::vector<GsProfile> out;
    std::lock_guard lock(readMutex_);
    // Profiles come in the order of `ids`. An unknown id is left out, so the result can be shorter
    // than the list and must not be matched to it by index.
    for (const std::string& id : ids)
      if (!players_->Bind(1, id).Each(
              [&](Statement& s) { out.push_back(GsProfile{s.Text(0), s.Text(1), static_cast<int>(s.Int(2))}); }))
        return std::nullopt;
    return out;
  }

  bool Revoke(const std::string& session, int64_t expires) override {
    // Revoking a session again succeeds and keeps the first expiry.
    return writer_->Write([&](sqlite3*) { return revoke_->Bind(1, session).Bind(2, expires).Run(); });
  }

  std::optional<bool> IsRevoked(const std::string& session) override {
    bool revoked = false;
    std::lock_guard lock(readMutex_);
    if (!revoked_->Bind(1, session).Each([&](Statement&) { revoked = true; })) return std::nullopt;
    return revoked;
  }

  std::optional<GsBest> ReportScore(const GsReport& r) override {
    GsBest best;
    const int64_t key = RankKey(r.score, r.at);
    const bool ok = writer_->Write([&](sqlite3*) {
      const std::pair<const std::string*, int64_t*> periods[] = {
          {&r.daily, &best.daily}, {&r.weekly, &best.weekly}, {&kAllTime, &best.alltime}};
      // The report competes separately for the day, the week and all time. Reading back after each
      // upsert gives the best that now stands, which may be an older score. One failure returns
      // false and undoes all three periods together.
      for (const auto& [period, out] : periods) {
        if (!best_->Bind(1, r.board).Bind(2, *period).Bind(3, r.player).Bind(4, r.score).Bind(5, r.at).Bind(6, key).Run())
          return false;
        if (!bestOf_->Bind(1, r.board).Bind(2, *period).Bind(3, r.player).Each([&](Statement& s) { *out = s.Int(0); }))
          return false;
      }
      // Reports may arrive out of time order, so the clock that Expire goes by only moves forward.
      lastReport_ = std::max(lastReport_, r.at);
      return true;
    });
    if (!ok) return std::nullopt;
    return best;
  }

  std::optional<GsPage> Top(const std::string& board, const std::string& period, int64_t offset, int64_t rows,
                            const std::string& player) override {
    GsPage page;
    std::lock_guard lock(readMutex_);
    // Ranks go on from the offset: with an offset of 20 the first row gets rank 21.
    int64_t rank = offset;
    const bool ok =
        page_->Bind(1, board).Bind(2, period).Bind(3, rows).Bind(4, offset).Each([&](Statement& s) {
          page.rows.push_back(GsRow{s.Text(0), ++rank, s.Int(1)});
        }) &&
        total_->Bind(1, board).Bind(2, period).Each([&](Statement& s) { page.total = s.Int(0); });
    if (!ok) return std::nullopt;
    std::optional<std::pair<int64_t, int64_t>> mine;
    if (!mine_->Bind(1, board).Bind(2, period).Bind(3, player).Each([&](Statement& s) {
          mine.emplace(s.Int(0), s.Int(1));
        }))
      return std::nullopt;
    // Without a score in this period page.me stays unset. Otherwise the rank is one more than the
    // rows above: for keys 90 "b", 90 "a" and 80 "c", player "a" has one row above and is second.
    if (mine) {
      int64_t above = 0;
      if (!above_->Bind(1, board)
               .Bind(2, period)
               .Bind(3, mine->second)
               .Bind(4, mine->second)
               .Bind(5, player)
               .Each([&](Statement& s) { above = s.Int(0); }))
        return std::nullopt;
      page.me = GsRow{player, above + 1, mine->first};
    }
    return page;
  }

  bool SetAchievement(const std::string& player, const std::string& id, std::optional<double> percent,
                      std::optional<int64_t> steps) override {
    return writer_->Write([&](sqlite3*) {
      // A value not given is bound as 0, which cannot lower the stored maximum; in a new row it is
      // stored as 0.
      return achievement_->Bind(1, player).Bind(2, id).Bind(3, percent.value_or(0.0)).Bind(4, steps.value_or(0)).Run();
    });
  }

  std::optional<std::vector<GsAchievement>> Achievements(const std::string& player) override {
    std::vector<GsAchievement> out;
    std::lock_guard lock(readMutex_);
    if (!achievements_->Bind(1, player).Each(
            [&](Statement& s) { out.push_back(GsAchievement{s.Text(0), s.Real(1), s.Int(2)}); }))
      return std::nullopt;
    return out;
  }

  bool Dump(std::string_view table, const std::function<std::string(std::string_view)>& tag,
            std::string& out) override {
    const char* sql = table == "players"        ? "SELECT id, device_hash, name, avatar FROM gs_players ORDER BY rowid"
                      : table == "scores"       ? "SELECT board, period, player, score, at FROM gs_best "
                                                  "ORDER BY board, period, rank_key DESC, player DESC"
                      : table == "achievements" ? "SELECT player, id, percent, steps FROM gs_achievements ORDER BY rowid"
                                                : nullptr;
    if (!sql) return false;
    std::lock_guard lock(readMutex_);
    // Made after the lock, so it is finalized before the lock is released. Other lookups wait
    // until the dump ends.
    Statement s(read_, sql);
    s.Each([&](Statement& row) {
      nlohmann::ordered_json j;
      for (int c = 0; c < sqlite3_column_count(row.get()); ++c) {
        const std::string name = sqlite3_column_name(row.get(), c);
        const int type = sqlite3_column_type(row.get(), c);
        // The stored hash does not go out itself: the caller's `tag` turns it into what is written
        // as "device".
        if (name == "device_hash")
          j["device"] = tag(row.Text(c));
        else if (type == SQLITE_INTEGER)
          j[name] = row.Int(c);
        else if (type == SQLITE_FLOAT)
          j[name] = row.Real(c);
        else
          j[name] = row.Text(c);
      }
      // Bytes that are not valid UTF-8 are replaced, where the default handler would throw.
      out += j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    });
    return true;
  }

 private:
  // Once an hour of reports, the days and weeks no longer asked for go (yesterday's and last
  // week's stay a while), and so do the revoked sessions whose tokens expired anyway.
  void Expire(sqlite3* db) {
    // Time here is the newest report's, not the clock's. Both fields start at 0, so the first
    // report after a start sets off a sweep, and the next one comes with a report at least 3600
    // seconds later.
    if (lastReport_ < expiredAt_ + 3600) return;
    expiredAt_ = lastReport_;
    // Periods are compared as text, so the names from PeriodsAt must sort in time order within
    // their letter. The all-time period "a" matches neither pattern and stays.
    Statement days(db, "DELETE FROM gs_best WHERE period LIKE 'd%' AND period < ?");
    Statement weeks(db, "DELETE FROM gs_best WHERE period LIKE 'w%' AND period < ?");
    Statement sessions(db, "DELETE FROM gs_revoked WHERE expires < ?");
    // The comparison is strict: with the newest report on the 10th the bound is the 8th, and the
    // 8th itself is kept. Each DELETE commits by itself; rows left by a failed one still fall
    // under the bound of a later sweep.
    days.Bind(1, PeriodsAt(lastReport_ - 2 * 86400).daily).Run();
    weeks.Bind(1, PeriodsAt(lastReport_ - 14 * 86400).weekly).Run();
    sessions.Bind(1, lastReport_).Run();
  }

  static inline const std::string kAllTime = "a";
  sqlite3* write_;
  sqlite3* read_;
  std::mutex readMutex_;
  int64_t lastReport_ = 0, expiredAt_ = 0;  // on the writer's thread
  std::unique_ptr<Statement> addPlayer_, playerOf_, setProfile_, revoke_, best_, bestOf_, achievement_;
  std::unique_ptr<Statement> players_, revoked_, page_, mine_, above_, total_, achievements_;
  std::unique_ptr<GroupWriter> writer_;
};

}  // namespace

std::unique_ptr<GameStore> OpenSqliteGameStore(const std::string& file) {
  return std::make_unique<SqliteGameStore>(file);
}
