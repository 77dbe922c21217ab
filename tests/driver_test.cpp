// End to end: the driver as a separate process, commands in, one JSON line out for each.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "app/driver/driver_options.h"
#include "engine/assets.h"
#include "engine/sqlite_store.h"
#include "test_support.h"

namespace {

using nlohmann::json;

class DriverTest : public ::testing::Test {
 protected:
  // Runs the driver with `options` on `commands` (one per line) and returns its answers.
  std::vector<json> Run(const std::string& options, const std::string& commands) {
    dir.Write("in.txt", commands);
    const std::string cmd = std::string(PELMORA_DRIVER) + " " + options + " < " +
                            (dir.path() / "in.txt").string() + " > " + (dir.path() / "out.txt").string() +
                            " 2> " + (dir.path() / "err.txt").string();
    exitCode = std::system(cmd.c_str());
    std::ifstream out(dir.path() / "out.txt");
    std::vector<json> answers;
    std::string line;
    while (std::getline(out, line)) {
      rawOut += line + "\n";
      answers.push_back(json::parse(line));
    }
    return answers;
  }
  std::string store() const { return "--store " + (dir.path() / "store.db").string(); }

  TempDir dir;
  int exitCode = -1;
  std::string rawOut;
};

TEST_F(DriverTest, AnswersEveryCommandWithOneLineAndRefusesBadOnes) {
  const auto a = Run("",
                     "frames 2\nfrobnicate\nframes x\nframes 1 -5\nsend\nsend NoSuchMsg\nsend Pause 1 \"a\"\n"
                     "store get k\nstore set k int nope\nwait\nclock sideways\nlifecycle nap\n\"frames\"\n"
                     "send TextTip \"unterminated\nframes 1\n");
  ASSERT_EQ(a.size(), 15u);
  EXPECT_EQ(a[0], (json{{"ok", true}, {"time_ms", 32}}));
  for (size_t i = 1; i < 14; ++i) {
    EXPECT_EQ(a[i]["ok"], false) << i;
    EXPECT_TRUE(a[i]["error"].is_string()) << i;
  }
  EXPECT_EQ(a[14]["time_ms"], 48);  // refused commands changed nothing
  EXPECT_EQ(exitCode, 0);
}

TEST_F(DriverTest, SendReportsTheResultViewsOrNull) {
  const auto a = Run(
      "", "send GetTableStatus\nsend ShowScoreTip 3\nsend UmengLog \"lvl\" \"第 \\\"1\\\" 关\"\nplayed\n");
  EXPECT_EQ(a[0]["result"], (json{{"int", 1}, {"bool", true}, {"str", "True"}}));
  EXPECT_TRUE(a[1]["result"].is_null());
  EXPECT_EQ(a[3]["events"], (json::array({json::array({"lvl", "第 \"1\" 关"})})));
}

TEST_F(DriverTest, SendBuildsTheKindItsMessageIsSentWithAndRefusesWordsThatDoNotFit) {
  struct Case {
    const char* command;
    const char* error;  // null when the message goes out
  };
  const Case cases[] = {
      {"send TextTip \"tip\"", nullptr},
      {"send TextTip \"{0} coins\" \"5\"", nullptr},  // a tip with its parameter
      {"send OpenSettingWnd 1", nullptr},             // an integer closes the settings
      {"send UmengLog \"a\" \"b\"", nullptr},
      {"send Pause 1", "send: Pause takes no argument (MsgNil)"},
      {"send ShowScoreTip", "send: ShowScoreTip takes one integer (MsgInt)"},
      {"send ShowScoreTip \"3\"", "send: ShowScoreTip takes one integer (MsgInt)"},
      {"send ShowScoreTip 99999999999", "send: ShowScoreTip takes one integer (MsgInt)"},
      {"send SetVibrator 15 x", "send: SetVibrator takes two integers (MsgInt2)"},
      {"send UmengLog \"a\"", "send: UmengLog takes two strings (MsgString2)"},
      {"send TextTip 5", "send: TextTip takes one string (MsgString) or two strings (MsgString2)"},
      {"send OpenSettingWnd \"x\"",
       "send: OpenSettingWnd takes no argument (MsgNil) or one integer (MsgInt)"},
      {"send OpenDadadHeart 1",
       "send: OpenDadadHeart takes no argument (MsgNil)"},  // its callback is not text
      {"send DadadSix", "send: DadadSix carries MsgVec, which send cannot build"},
      {"send CompleteTask 1 2", "send: CompleteTask carries MsgTaskType, which send cannot build"},
  };
  std::string commands;
  for (const Case& c : cases) commands += std::string(c.command) + "\n";
  const auto a = Run("", commands + "played\n");
  ASSERT_EQ(a.size(), std::size(cases) + 1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].command);
    if (cases[i].error)
      EXPECT_EQ(a[i], (json{{"ok", false}, {"error", cases[i].error}}));
    else
      EXPECT_EQ(a[i]["ok"], true);
  }
  // Only the right UmengLog reached the analytics.
  EXPECT_EQ(a.back()["events"], (json::array({json::array({"a", "b"})})));
}

TEST_F(DriverTest, ToolArmsATool) {
  const auto a =
      Run("", "tool hammer\nframes 1\nwait 2.5\ntool saw\ntool \"bomb\"\ntool lightning\ntool none\n");
  EXPECT_EQ(a[0], (json{{"ok", false}, {"error", "no board is open"}}));
  EXPECT_EQ(a[3], (json{{"ok", false}, {"error", "tool hammer|bomb|lightning|none"}}));
  EXPECT_EQ(a[4]["ok"], false);
  EXPECT_EQ(a[5], (json{{"ok", true}, {"armed", 3}}));
  EXPECT_EQ(a[6], (json{{"ok", true}, {"armed", 0}}));
}

TEST_F(DriverTest, RelaunchLosesWhatWasNotFlushedAndPauseFlushes) {
  const auto a = Run(store(),
                     "store set flushed int 1\nframes 70\n"
                     "store set unflushed int 2\nrelaunch\n"
                     "store get flushed int\nstore get unflushed int -1\n"
                     "store set paused str \"kept\"\nlifecycle pause\nrelaunch\nstore get paused str\n");
  EXPECT_EQ(a[4]["value"], 1);
  EXPECT_EQ(a[5]["value"], -1);
  EXPECT_EQ(a[9]["value"], "kept");
}

TEST_F(DriverTest, QuitAndTheEndOfInputStoreWhatTheGameHolds) {
  const struct {
    const char* name;
    const char* last;  // what ends the session after a write of the last second
  } cases[] = {{"quit", "quit\nstore get late int\n"}, {"end of input", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir.path() / "store.db");
    const auto a = Run(store(), std::string("frames 1\nstore set late int 7\n") + c.last);
    EXPECT_EQ(a.size(), 2u + (c.last[0] ? 1 : 0));  // nothing is answered after quit
    EXPECT_EQ(exitCode, 0);
    engine::SqliteStore file(dir.path() / "store.db", nullptr);
    EXPECT_EQ(file.GetInt("late"), 7);
  }
}

TEST_F(DriverTest, OutOfRangeValuesAreRefusedWhateverTheirSign) {
  const struct {
    const char* command;
    bool ok;
  } cases[] = {
      {"clock -5", true},      {"clock +1e11", true},     {"clock --9e15", false}, {"clock +-5", false},
      {"clock -1e12", false},  {"clock +1e12", false},    {"clock -inf", false},   {"clock +nan", false},
      {"frames 1 -16", false}, {"frames 1 1e300", false}, {"wait -1", false},      {"frames -1", false},
  };
  std::string commands;
  for (const auto& c : cases) commands += std::string(c.command) + "\n";
  const auto a = Run("", commands + "frames 0\n");
  ASSERT_EQ(a.size(), std::size(cases) + 1);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(a[i]["ok"], cases[i].ok) << cases[i].command;
  EXPECT_EQ(a.back()["time_ms"], 0);
}

TEST_F(DriverTest, AScreenshotThatCannotBeWrittenIsRefused) {
  const auto a = Run("", "frames 1\nscreenshot \"/dev/full\"\nscreenshot \"" +
                             (dir.path() / "no" / "such" / "folder.png").string() + "\"\nscreenshot \"" +
                             (dir.path() / "shot.png").string() + "\"\n");
  ASSERT_EQ(a.size(), 4u);
  EXPECT_EQ(a[1]["ok"], false);
  EXPECT_NE(a[1]["error"].get<std::string>().find("No space left"), std::string::npos) << a[1];
  EXPECT_EQ(a[2]["ok"], false);
  EXPECT_EQ(a[3]["ok"], true);
  EXPECT_GT(std::filesystem::file_size(dir.path() / "shot.png"), 100u);
}

TEST_F(DriverTest, PrefsGoIntoTheStoreBeforeWakeAndOnlyOnce) {
  const auto a = Run(
      store() + " --pref lv=int:12 --pref lge=str:German",
      "store get lv int\nstore get lge str\nstore set lv int 13\nframes 70\nrelaunch\nstore get lv int\n");
  EXPECT_EQ(a[0]["value"], 12);
  EXPECT_EQ(a[1]["value"], "German");
  EXPECT_EQ(a[5]["value"], 13);
}

TEST_F(DriverTest, TheScreenReachesTheAppParameters) {
  const auto a = Run("--screen 1600x720x80", "frames 1\napp\n");
  const json& app = a[1];
  EXPECT_EQ(app["default_w"], 720);
  EXPECT_EQ(app["default_h"], 1600);
  EXPECT_EQ(app["default_top"], 80);
  EXPECT_EQ(app["screen_h"], 1520);
  EXPECT_EQ(app["offxy"], json::array({360, 840}));  // the inset plus half the usable height
}

// A top inset is a strip of the screen: one beyond half the height (or beyond the screen) is cut to
// half, so that the windows keep a height of their own and nothing gets a negative size.
TEST_F(DriverTest, ATopInsetIsCutToHalfTheScreen) {
  struct Case {
    const char* screen;
    int top;
  };
  for (const Case& c : {Case{"720x1280x2000", 640}, Case{"720x1280x1280", 640}, Case{"720x1280x700", 640},
                        Case{"720x1280x600", 600}}) {
    SCOPED_TRACE(c.screen);
    const auto a = Run(std::string("--screen ") + c.screen, "frames 1\napp\nwait 3\nui /DadadWnd 0\n");
    const json& app = a[1];
    EXPECT_EQ(app["default_top"], c.top);
    EXPECT_EQ(app["screen_h"], 1280 - c.top);
    EXPECT_EQ(app["gui_h"], 1280 - c.top);
    EXPECT_EQ(app["offxy"], json::array({360, c.top + (1280 - c.top) / 2}));
    const json& view = a[3]["node"];
    EXPECT_EQ(view["y"], c.top);
    EXPECT_EQ(view["h"], 1280 - c.top);
  }
}

TEST_F(DriverTest, SameOptionsAndCommandsGiveTheSameBytes) {
  const std::string commands =
      "frames 10\nsend UmengLog \"a\" \"b\"\nwait 2.5\nplayed\napp\nlevel\ndrag 0 1 2\ndrag 6 7 8\nwait "
      "3\nlevel\n"
      "relaunch\nwait 3\nlevel\nplayed\n";
  Run("--seed 7 --now 2026-05-05T08:00:00", commands);
  const std::string first = rawOut;
  rawOut.clear();
  Run("--seed 7 --now 2026-05-05T08:00:00", commands);
  EXPECT_EQ(first, rawOut);
  // Drawing every frame, as a window does, changes nothing the game answers, across a relaunch too.
  rawOut.clear();
  Run("--seed 7 --now 2026-05-05T08:00:00 --draw-frames", commands);
  EXPECT_EQ(first, rawOut);
}

TEST_F(DriverTest, ADamagedStoreIsMovedAsideAndTheGameStartsWithDefaults) {
  dir.Write("store.db", "garbage, not a database");
  const auto a = Run(store(), "store get lv int 1\nplayed\n");
  EXPECT_EQ(a[0]["value"], 1);
  bool reported = false;
  for (const json& line : a[1]["logs"])
    reported |= line[0] == "error" && line[1].get<std::string>().find("damaged") != std::string::npos;
  EXPECT_TRUE(reported);
  int aside = 0;
  for (const auto& f : std::filesystem::directory_iterator(dir.path()))
    aside += f.path().filename().string().find("store.db.damaged-") == 0;
  EXPECT_EQ(aside, 1);
}

// Bad UI data in the package the game shows first is logged, and the game goes on: it answers every
// command, draws, and ends as usual, without a long stall.
TEST_F(DriverTest, BadUiDataIsLoggedAndTheGameGoesOn) {
  const struct {
    const char* name;
    std::string splash;  // the component file of the first window
    const char* logged;  // a line the log holds once, or null
  } cases[] = {
      {"no object", "[]", "UI包字段类型错误：SplashWnd/SplashWnd 应为对象"},
      {"a kind that is no name", R"({"kind": 1})", "UI包字段类型错误：SplashWnd/SplashWnd kind 应为文字"},
      {"itself twice",
       R"({"children": [{"type": "component", "component": "SplashWnd"},
                        {"type": "component", "component": "SplashWnd"}]})",
       "UI组件循环包含：SplashWnd/SplashWnd > SplashWnd/SplashWnd"},
      {"a list of half a million items",
       R"({"children": [{"type": "list", "item": "ui://UtilsPkg/TipText", "count": 500000}]})",
       "UI包取值超出范围：SplashWnd/SplashWnd/[0] count=500000 应在 0 到 2000 之间"},
      {"an image of 60000 x 60000",
       R"({"children": [{"type": "image", "name": "huge", "image": "bg_deco", "w": 60000, "h": 100}]})",
       "UI包取值超出范围：SplashWnd/SplashWnd/huge w=60000 应在 -16384 到 16384 之间"},
      {"an image as large as may be, scaled as much as may be",
       R"({"children": [{"type": "image", "image": "bg_deco", "w": 16384, "h": 16384, "scale": [100, 100]}]})",
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("overlay/UI/SplashWnd/SplashWnd.json", c.splash);
    const auto start = std::chrono::steady_clock::now();
    const auto a = Run("--overlay " + (dir.path() / "overlay").string(),
                       "frames 5\nscreenshot \"" + (dir.path() / "shot.png").string() + "\"\nplayed\n");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[1]["ok"], true) << a[1];
    int logged = 0;
    for (const json& line : a[2]["logs"]) logged += line[0] == "error" && c.logged && line[1] == c.logged;
    EXPECT_EQ(logged, c.logged ? 1 : 0) << a[2]["logs"];
  }
}

TEST_F(DriverTest, BadOptionsStopTheDriverWithAMessage) {
  for (const char* bad :
       {"--now yesterday", "--screen 10", "--pref nonsense", "--seed -1", "--bogus 1", "--lang"}) {
    Run(bad, "frames 1\n");
    EXPECT_NE(exitCode, 0) << bad;
  }
}

// What is at `path` and below it: each entry's type, a regular file's size and hash, a device's number, a
// link's target. Equal before and after a run means the run touched nothing there.
std::string Describe(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return path.string() + " absent\n";
  std::string out = path.string() + " mode " + std::to_string(st.st_mode);
  if (S_ISREG(st.st_mode)) {
    const std::string bytes = engine::ReadFile(path).value_or("?");
    out +=
        " size " + std::to_string(bytes.size()) + " hash " + std::to_string(std::hash<std::string>{}(bytes));
  }
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) out += " device " + std::to_string(st.st_rdev);
  if (S_ISLNK(st.st_mode)) out += " to " + fs::read_symlink(path).string();
  out += "\n";
  if (S_ISDIR(st.st_mode)) {
    std::vector<fs::path> entries;
    for (const auto& e : fs::directory_iterator(path)) entries.push_back(e.path());
    std::sort(entries.begin(), entries.end());
    for (const fs::path& e : entries) out += Describe(e);
  }
  return out;
}

// What a program that should refuse to start left behind.
struct Refusal {
  int status = -1;  // as std::system returns it
  std::string out, err;
};

// A store or assets path that the program cannot use stops it at start: one line on standard error
// that names the file, an exit status of 1 (not a signal, not an abort), nothing on standard output.
class StartFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("plain", "a regular file, no folder");
    dir.Write("partial/settings.json", "{}");
    std::filesystem::create_directories(dir.path() / "empty");
  }
  Refusal Run(const std::string& program, const std::string& args) {
    dir.Write("in.txt", "frames 1\nquit\n");
    const std::string cmd = program + " " + args + " < " + (dir.path() / "in.txt").string() + " > " +
                            (dir.path() / "out.txt").string() + " 2> " + (dir.path() / "err.txt").string();
    Refusal r;
    r.status = std::system(cmd.c_str());
    r.out = engine::ReadFile(dir.path() / "out.txt").value_or("");
    r.err = engine::ReadFile(dir.path() / "err.txt").value_or("");
    return r;
  }
  void ExpectRefused(const std::string& program, const std::string& args, const std::string& named) {
    SCOPED_TRACE(program + " " + args);
    const Refusal r = Run(program, args);
    ASSERT_TRUE(WIFEXITED(r.status)) << "ended by a signal";
    EXPECT_EQ(WEXITSTATUS(r.status), 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(named), std::string::npos) << r.err;
  }
  std::string At(const std::string& relative) const { return (dir.path() / relative).string(); }
  // What the test folder holds apart from the files of the last run's input and output.
  std::string Folder() const {
    for (const char* f : {"in.txt", "out.txt", "err.txt"}) std::filesystem::remove(At(f));
    return Describe(dir.path());
  }

  TempDir dir;
};

TEST_F(StartFailureTest, TheDriverRefusesAStoreOrAssetsItCannotUse) {
  const std::string longName(300, 'x');
  const struct {
    std::string args, named;
  } cases[] = {
      {"--store " + At("plain/store.db"), At("plain/store.db")},
      {"--store " + At("plain/deeper/store.db"), At("plain/deeper/store.db")},
      {"--store " + At(longName + "/store.db"), At(longName + "/store.db")},
      {"--store " + At(longName + ".db"), At(longName + ".db")},
      {"--store /proc/pelmora-no-such-folder/store.db", "/proc/pelmora-no-such-folder/store.db"},
      {"--pref lv=int:3 --store " + At("plain/store.db"), At("plain/store.db")},
      {"--assets " + At("missing"), At("missing")},
      {"--assets " + At("plain"), At("plain")},
      {"--assets " + At("empty"), At("empty")},
      {"--assets " + At("partial"), At("partial")},
      {"--assets " + At("missing") + " --store " + At("store.db"), At("missing")},
  };
  for (const auto& c : cases) ExpectRefused(PELMORA_DRIVER, c.args, c.named);
  EXPECT_FALSE(std::filesystem::exists(At("store.db")));  // a wrong assets folder opens no store
}

// Anything beside /dev/null that a run made of it (moved it aside, or put a file in its place).
std::vector<std::string> BesideDevNull() {
  std::vector<std::string> found;
  for (const auto& e : std::filesystem::directory_iterator("/dev"))
    if (e.path().filename().string().rfind("null.", 0) == 0) found.push_back(e.path().string());
  return found;
}

// Only a regular file is ever opened as the store: a device, a pipe, a folder, a link to one of
// them or a path below a file is refused, and nothing there is moved, replaced or added to.
TEST_F(StartFailureTest, APathThatHoldsNoFileIsRefusedAndLeftAsItWas) {
  ASSERT_TRUE(std::filesystem::is_character_file("/dev/null"));
  ASSERT_EQ(mkfifo(At("pipe").c_str(), 0644), 0);
  dir.Write("folder/keep.txt", "the folder's own file");
  std::filesystem::create_symlink(At("folder"), At("link-to-folder"));
  std::filesystem::create_symlink("/dev/null", At("link-to-null"));
  dir.Write("data/store.db/keep.txt", "a folder where the desktop game's store would be");
  const struct {
    const char* program;
    std::string args, named;
  } cases[] = {
      {PELMORA_DRIVER, "--store /dev/null", "/dev/null"},
      {PELMORA_DRIVER, "--store " + At("pipe"), At("pipe")},
      {PELMORA_DRIVER, "--store " + At("folder"), At("folder")},
      {PELMORA_DRIVER, "--store " + At("link-to-folder"), At("link-to-folder")},
      {PELMORA_DRIVER, "--store " + At("link-to-null"), At("link-to-null")},
      {PELMORA_DRIVER, "--store " + At("plain/store.db"), At("plain/store.db")},
      {PELMORA_GAME, "--data " + At("data"), At("data/store.db")},
  };
  for (const auto& c : cases) {
    const std::string before = Folder() + Describe("/dev/null");
    ExpectRefused(c.program, c.args, c.named);
    EXPECT_EQ(Folder() + Describe("/dev/null"), before) << c.args;
  }
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  EXPECT_EQ(BesideDevNull(), std::vector<std::string>{});
}

// A connection of this process that holds a rollback-journal store (lv = 41) locked against every
// reader. The lock is the process's: it ends when any descriptor of the file in this process closes,
// so the file is not read while the lock is held.
class ExclusiveLock {
 public:
  explicit ExclusiveLock(const std::filesystem::path& file) {
    sqlite3_open(file.c_str(), &db_);
    sqlite3_exec(db_,
                 "PRAGMA journal_mode=DELETE;"
                 "CREATE TABLE IF NOT EXISTS ints(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
                 "INSERT OR REPLACE INTO ints VALUES('lv', 41);",
                 nullptr, nullptr, nullptr);
  }
  ~ExclusiveLock() {
    Release();
    sqlite3_close(db_);
  }
  bool Lock() { return sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK; }
  void Release() { sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); }

 private:
  sqlite3* db_ = nullptr;
};

// A store another process holds is waited for a while and then refused: it is never taken for a
// damaged file, and the progress in it stays.
TEST_F(StartFailureTest, AStoreHeldByAnotherProcessIsRefusedAndKept) {
  const std::string file = At("held.db");
  ExclusiveLock lock(file);
  const std::string before = Folder();
  ASSERT_TRUE(lock.Lock());
  ExpectRefused(PELMORA_DRIVER, "--store " + file, file);
  lock.Release();
  EXPECT_NE(engine::ReadFile(At("err.txt")).value_or("").find("locked"), std::string::npos);
  EXPECT_EQ(Folder(), before);
  engine::SqliteStore store(file, nullptr);
  EXPECT_EQ(store.GetInt("lv"), 41);
  EXPECT_TRUE(store.movedAside().empty());
}

// Whether some process holds the advisory lock a running game keeps on its store file.
bool LockHeld(const std::string& file) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
  close(fd);
  return held;
}

// One game owns its store: while a driver runs on a file, a second driver or the desktop game on it
// is refused at once (not after the busy wait) with one line that names the file, and the running
// game's values stay. A killed game leaves nothing held: the next start takes the store.
TEST_F(StartFailureTest, AStoreAnotherGameRunsOnIsRefusedUntilThatGameEnds) {
  std::filesystem::create_directories(At("data"));
  const std::string file = At("data/store.db");
  // The running game waits for commands on a pipe that this test keeps open.
  ASSERT_EQ(mkfifo(At("holder.in").c_str(), 0600), 0);
  const int commands = open(At("holder.in").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(commands, 0);
  const std::string holder = std::string(PELMORA_DRIVER) + " --store " + file + " --pref QlCoin=int:777 < " +
                             At("holder.in") + " > /dev/null 2>&1 & echo $! > " + At("holder.pid");
  ASSERT_EQ(std::system(("(" + holder + ")").c_str()), 0);
  for (int i = 0; i < 500 && !LockHeld(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(LockHeld(file));
  const pid_t pid = std::stoi(engine::ReadFile(At("holder.pid")).value());
  const auto start = std::chrono::steady_clock::now();
  ExpectRefused(PELMORA_DRIVER, "--store " + file, file);
  EXPECT_NE(engine::ReadFile(At("err.txt")).value_or("").find("another game holds it"), std::string::npos);
  ExpectRefused(PELMORA_DRIVER, "--store " + file + " --pref QlCoin=int:1", file);
  ExpectRefused(PELMORA_GAME, "--data " + At("data"), file);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  kill(pid, SIGKILL);
  close(commands);
  for (int i = 0; i < 500 && LockHeld(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(LockHeld(file));
  const Refusal next = Run(PELMORA_DRIVER, "--store " + file);
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(engine::SqliteStore(file, nullptr).GetInt("QlCoin"), 777);
}

// `program` run as a user without root's right to write anything, or "" when that cannot be had.
std::string Unprivileged(const std::string& program) {
  if (geteuid() != 0) return program;
  if (access("/usr/bin/setpriv", X_OK) != 0) return "";
  return "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups " + program;
}

// A sound store that may not be written (a read-only file, a folder that is not writable) is
// refused as it is: it is not moved aside, nor is a fresh store put in its place.
TEST_F(StartFailureTest, AStoreThatMayNotBeWrittenIsRefusedAndKept) {
  namespace fs = std::filesystem;
  // The unprivileged driver runs from the test's folder, with the assets its start checks: the
  // build tree may lie in a folder that other users cannot enter.
  fs::copy_file(PELMORA_DRIVER, At("pelmora-driver"));
  fs::permissions(At("pelmora-driver"), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                            fs::perms::others_read | fs::perms::others_exec);
  const fs::path shipped = PELMORA_ASSETS_DIR;
  for (const char* file : {"settings.json", "cfg/dadad_levels/1.txt", "UI/Dadad/package.json"}) {
    fs::create_directories((dir.path() / "assets" / file).parent_path());
    fs::copy_file(shipped / file, dir.path() / "assets" / file);
  }
  const std::string driver = Unprivileged(At("pelmora-driver") + " --assets " + At("assets"));
  if (driver.empty()) GTEST_SKIP() << "no way to run the driver without root";
  const auto MakeStore = [](const std::string& file, fs::perms perms) {
    {
      engine::SqliteStore store(file, nullptr);
      store.SetInt("lv", 41);
    }
    fs::permissions(file, perms);
  };
  fs::create_directories(At("open"));
  fs::permissions(At("open"), fs::perms::all);  // anyone may rename or create files here
  MakeStore(At("open/readonly.db"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::create_directories(At("shut"));
  MakeStore(At("shut/store.db"),
            fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec));
  fs::permissions(At("shut"), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  for (const std::string& file : {At("open/readonly.db"), At("shut/store.db"), At("shut/fresh.db")}) {
    const std::string before = Folder();
    ExpectRefused(driver, "--store " + file, file);
    EXPECT_EQ(Folder(), before) << file;
  }
  for (const std::string& file : {At("open/readonly.db"), At("shut/store.db")})
    EXPECT_EQ(engine::SqliteStore(file, nullptr).GetInt("lv"), 41) << file;
}

// The desktop game checks the same before it opens a window or a sound device.
TEST_F(StartFailureTest, TheDesktopGameRefusesAStoreOrAssetsItCannotUse) {
  ExpectRefused(PELMORA_GAME, "--assets " + At("partial"), At("partial"));
  ExpectRefused(PELMORA_GAME, "--data " + At("plain"), At("plain/store.db"));
}

// --help (or -h) prints the usage on standard output and ends with status 0; an option that is
// unknown, lacks its value or has a bad one prints the usage's first line and one line naming it on
// standard error and ends with status 2.
class CommandLineTest : public StartFailureTest {
 protected:
  // The option names a usage lists, one a line ("  --name ..." or "  -h, --help ...").
  static std::vector<std::string> Listed(const std::string& usage) {
    std::vector<std::string> names;
    std::istringstream lines(usage);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("  -", 0) != 0) continue;
      std::istringstream words(line);
      std::string name;
      words >> name;
      if (name.back() == ',') words >> name;  // "-h, --help"
      names.push_back(name);
    }
    return names;
  }
};

TEST_F(CommandLineTest, HelpPrintsTheUsageAndABadOptionItsFirstLineAndWhatIsWrong) {
  const struct {
    std::string program, args;
    int status;
    std::string named;  // what the error line names
  } cases[] = {
      {PELMORA_GAME, "--help", 0, ""},
      {PELMORA_GAME, "-h", 0, ""},
      {PELMORA_GAME, "--data /tmp --help", 0, ""},
      {PELMORA_GAME, "--bogus", 2, "--bogus"},
      {PELMORA_GAME, "--drawing sideways", 2, "--drawing"},
      {PELMORA_GAME, "--data", 2, "--data"},
      {PELMORA_GAME, "stray", 2, "stray"},
      {PELMORA_DRIVER, "--help", 0, ""},
      {PELMORA_DRIVER, "-h", 0, ""},
      {PELMORA_DRIVER, "--seed 4 -h", 0, ""},
      {PELMORA_DRIVER, "--bogus", 2, "--bogus"},
      {PELMORA_DRIVER, "--bogus 1", 2, "--bogus"},
      {PELMORA_DRIVER, "--seed x", 2, "--seed"},
      {PELMORA_DRIVER, "--screen", 2, "--screen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program + " " + c.args);
    const Refusal r = Run(c.program, c.args);
    ASSERT_TRUE(WIFEXITED(r.status)) << "ended by a signal";
    EXPECT_EQ(WEXITSTATUS(r.status), c.status);
    const std::string usage = Run(c.program, "--help").out;
    const std::string firstLine = usage.substr(0, usage.find('\n') + 1);
    EXPECT_EQ(firstLine.rfind("usage: " + std::filesystem::path(c.program).filename().string() + " ", 0), 0u)
        << usage;
    if (c.status == 0) {
      EXPECT_EQ(r.out, usage);
      EXPECT_GE(Listed(r.out).size(), 5u) << r.out;
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
      EXPECT_EQ(r.err.rfind(firstLine, 0), 0u) << r.err;
      EXPECT_NE(r.err.find(c.named, firstLine.size()), std::string::npos) << r.err;
    }
  }
}

// Every option the usage lists is one the program takes, and the other way round.
TEST_F(CommandLineTest, TheUsageListsEveryOptionAndOnlyThose) {
  const std::map<std::string, std::string> driver = {
      {"--assets", PELMORA_ASSETS_DIR},
      {"--overlay", At("overlay")},
      {"--store", At("store.db")},
      {"--pref", "lv=int:3"},
      {"--seed", "7"},
      {"--now", "2026-02-03T04:05:06"},
      {"--utc-offset", "+02:00"},
      {"--lang", "German"},
      {"--screen", "360x640x20"},
      {"--consent", "ask"},
      {"--web", "live"},
      {"--server", "http://127.0.0.1:1"},
      {"--verbose", ""},
      {"--draw-frames", ""},
      {"--help", ""},
  };
  std::vector<std::string> listed = Listed(DriverUsage());
  std::vector<std::string> taken;
  for (const auto& [name, value] : driver) {
    taken.push_back(name);
    if (name == "--help") continue;
    std::vector<std::string> args{name};
    if (!value.empty()) args.push_back(value);
    std::string error;
    EXPECT_TRUE(ParseDriverOptions(args, error)) << name << ": " << error;
  }
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, taken);

  // The game: each option with a folder of no assets after it ends at the assets (status 1), not
  // at the option (status 2).
  const std::map<std::string, std::string> game = {
      {"--assets", At("missing")},
      {"--overlay", At("overlay")},
      {"--data", At("data")},
      {"--drawing", "own"},
      {"--server", "http://127.0.0.1:1"},
      {"--report-startup", ""},
      {"--verbose", ""},
      {"--help", ""},
  };
  listed = Listed(Run(PELMORA_GAME, "--help").out);
  taken.clear();
  for (const auto& [name, value] : game) {
    taken.push_back(name);
    if (name == "--help") continue;
    const Refusal r = Run(PELMORA_GAME, name + " " + value + " --assets " + At("missing"));
    ASSERT_TRUE(WIFEXITED(r.status)) << name;
    EXPECT_EQ(WEXITSTATUS(r.status), 1) << name << ": " << r.err;
  }
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, taken);
}

// A normal start of the driver says nothing on standard error; with --verbose its routine lines
// (the screen it fitted) show too.
TEST_F(CommandLineTest, TheDriverStartsQuietlyUnlessVerbose) {
  const Refusal quiet = Run(PELMORA_DRIVER, "");
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(std::count(quiet.out.begin(), quiet.out.end(), '\n'), 2) << quiet.out;
  const Refusal verbose = Run(PELMORA_DRIVER, "--verbose");
  EXPECT_EQ(verbose.status, 0);
  EXPECT_NE(verbose.err.find("[log] "), std::string::npos) << verbose.err;
  EXPECT_EQ(verbose.out, quiet.out);
}

}  // namespace
