#!/usr/bin/env python3
"""Plays the game through the driver as a restless player would, and checks that it stays fair.

A player plays level after level: paths on the board (the longest of one colour it can find,
sometimes a random one), and at random moments pauses and replays or goes home, opens the shop
from the coin button, presses the back key, loses focus, taps whatever a window offers, opens the
chests, and is killed (`relaunch`: no orderly shutdown) at random moments, also right after a tap
that pays or rewards. It stops when the player has won `--levels` levels.

What must hold all along, checked after every step:

- never stranded: within 60 s of game time there is always a board that takes a path (or
  reshuffles itself) or a window with a button to press;
- never a window over the wrong level: the win window opens only over a won level, the one that
  was played, and the continue and fail windows only over a lost one;
- nothing lost at a kill: the coins, the tools, the lives, the level reached and the stars read
  after the relaunch as the game held them just before it;
- progress never goes back: the highest level reached and every level's stars only grow, and a
  win recorded (whatever button follows) unlocks the next level.

With `--soak` the player is more restless still, for a given time (`--minutes`) instead of a
number of levels: it also opens the home screen's windows out of turn and leaves them at once
(often while their rewards fly), jumps the wall clock, pauses and resumes the app and relaunches
it. A driver built with the address and undefined-behaviour sanitizers (`make soak`) turns a
sanitizer report, a crash, a hang (no answer within `--answer-timeout` seconds) or a leak at exit
into a problem, and the command stream that led there is written out (`--commands`).

The session follows from the seed (printed first; `--seed` replays it). Prints one line per
problem and a closing line; exits 1 when a problem was found."""

import argparse
import json
import os
import random
import select
import subprocess
import sys
import tempfile
import time

ANSWER_TIMEOUT_S = 20  # --answer-timeout
# In a written command stream, the line where the game ended from its exit window and a new driver
# process started on the same store (with the store and the consent options only).
RESTART = "# restart"
STRANDED_S = 60
# Values that a kill must never lose: what the game held just before it is what the store holds.
# Each with the value the game gives it when the store has none.
KEPT_INT_KEYS = {
    "QlCoin": 100,
    "_DADAD_MAX_LEVEL": 1,
    "_ChuiziCount": 10,
    "_BoomCount": 10,
    "_LightCount": 10,
    "_AddStepCount": 10,
    "_AddTimeCount": 10,
    "_HeartCount": 5,
    "_Lv": 0,  # the level chest, the star chest and the piggy bank
    "_Star": 0,
    "_Pig": 0,
}
# The meters' adds do not cap; the game reads them capped: a kill must keep what the game reads.
METER_CAPS = {"_Lv": 100, "_Star": 100, "_Pig": 800}
KEPT_STR_KEYS = ["DADAD_LEVELS_STAR"]
# Buttons a player presses more readily on each window; anything else touchable is pressed now
# and then too.
LIKED = {
    "_DadadOverWnd": ["_PlayBtn"],
    "_ContinueWnd": ["_CloseBtn", "_FreeBtn", "_AdBtn"],
    "_DadadFailWnd": ["_PlayBtn", "_CloseBtn"],
    "_PauseWnd": ["_Continue", "_Replay", "_Menu"],
    "_MenuWnd": ["_Play"],
}


# Windows a soaking player opens out of turn, and what it taps in them before leaving.
SOAK_WINDOWS = [
    ("send OpenSignWnd", "SignWnd", ["_ClaimBtn", "_LookAdsBtn", "_Btn0", "_Btn1", "_Btn2", "_Btn3"]),
    ("send OpenLvReward", "_GiftWnd", ["_Claim", "_LookAdsBtn"]),
    ("send OpenStarReward", "_GiftWnd", ["_Claim", "_LookAdsBtn"]),
    ("send OpenOnlineGift", "_GiftWnd", ["_Claim", "_LookAdsBtn"]),
    ("send OpenPigWnd", "_PigWnd", ["_LookAdsBtn"]),
    ("send OpenFreeGift", "FreeGiftWnd", ["0", "1", "2", "_LookAdsBtn"]),
    ("send OpenFreeCoins", "FreeCoinsWnd", ["_LookAdsBtn"]),
    ("send OpenShop", "ShopWnd", ["_Btn"]),
    ("send OpenDadadHeart", "_HeartWnd", ["_Buy", "_LookAds"]),
    ("send OpenSettingWnd", None, []),
]
# What in a sanitizer's output is a finding.
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "UndefinedBehaviorSanitizer")


def sanitizer_report(errors):
    """The first line of a sanitizer's report in the driver's standard error, or None."""
    try:
        with open(errors, errors="replace") as err:
            for line in err:
                if any(mark in line for mark in SANITIZER_MARKS):
                    return line.strip()
    except OSError:
        pass
    return None


class DriverError(Exception):
    pass


class Driver:
    def __init__(self, binary, args, errors, timeout=ANSWER_TIMEOUT_S):
        self.errors = errors
        self.timeout = timeout
        with open(errors, "ab") as err:
            self.proc = subprocess.Popen([binary] + args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=err)
        self.buffer = b""
        self.log = []

    def ask(self, command, must=True):
        self.log.append(command)
        self.proc.stdin.write((command + "\n").encode())
        self.proc.stdin.flush()
        deadline = time.monotonic() + self.timeout
        fd = self.proc.stdout.fileno()
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                raise DriverError("no answer to %r within %d s (a hang)" % (command, self.timeout))
            chunk = os.read(fd, 1 << 20)
            if not chunk:
                with open(self.errors, errors="replace") as err:
                    last = err.read().splitlines()[-5:]
                raise DriverError(
                    "the driver ended at %r (status %s): %s" % (command, self.proc.wait(), " / ".join(last))
                )
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        reply = json.loads(line)
        if must and not reply.get("ok"):
            raise DriverError("%r refused: %s" % (command, line.decode()[:300]))
        return reply

    def quit(self):
        """Ends the driver; its exit status (None when it had to be killed)."""
        try:
            self.proc.stdin.write(b"quit\n")
            self.proc.stdin.close()
            return self.proc.wait(timeout=self.timeout)
        except (BrokenPipeError, OSError, subprocess.TimeoutExpired):
            self.proc.kill()
            self.proc.wait()
            return None


def neighbours(cell, width, height):
    row, col = divmod(cell, width)
    for dr in (-1, 0, 1):
        for dc in (-1, 0, 1):
            if (dr or dc) and 0 <= row + dr < height and 0 <= col + dc < width:
                yield (row + dr) * width + col + dc


def paths(level, rng, longest):
    """A path of three or more neighbouring dots of one colour, or None."""
    width, height = level["x"], level["y"]
    colours = {int(k): v for k, v in level["colors"].items()}
    dots = {c: v % 10000 for c, v in colours.items() if 1 <= v % 10000 <= 6}
    best = None
    cells = list(dots)
    rng.shuffle(cells)
    for start in cells[:40]:
        path, seen = [start], {start}
        while len(path) < 12:
            nxt = [n for n in neighbours(path[-1], width, height) if n not in seen and dots.get(n) == dots[start]]
            if not nxt:
                break
            step = rng.choice(nxt)
            path.append(step)
            seen.add(step)
        if len(path) >= 3 and (best is None or len(path) > len(best)):
            best = path
            if not longest:
                break
    return best


def touchable_buttons(node, path="", inside_list=False):
    """The paths of the buttons a tap reaches, outside virtual lists."""
    here = path + "/" + node["name"] if path else "/" + node["name"]
    found = []
    if node.get("type") == "list":
        inside_list = True
    if node.get("type") == "button" and node.get("shown") and node.get("touchable") and not inside_list:
        found.append(here)
    for child in node.get("children", []):
        found += touchable_buttons(child, here, inside_list)
    return found


class Player:
    def __init__(self, binary, seed, levels, report, soak=False, minutes=None, timeout=ANSWER_TIMEOUT_S):
        self.binary = binary
        self.soak = soak
        self.deadline = time.monotonic() + minutes * 60 if minutes else None
        self.timeout = timeout
        self.rng = random.Random(seed)
        self.levels = levels
        self.report = report
        self.folder = tempfile.TemporaryDirectory(prefix="pelmora-playthrough-")
        self.store = os.path.join(self.folder.name, "store.db")
        args = ["--store", self.store, "--seed", str(seed), "--consent", "non-personalized"]
        for lv in range(1, 7):
            args += ["--pref", "DADAD_GUIDE%d=int:1" % lv]
        self.args = args  # the store first: a start after quitting passes only the store
        self.driver = Driver(binary, args, os.path.join(self.folder.name, "driver.log"), timeout)
        self.wins = 0
        self.kills = 0
        self.steps = 0
        self.problems = 0
        self.notes = 0
        self.best_stars = {}
        self.max_level = 1
        self.won_level = None  # the level whose win the player saw, until its window shows
        self.last_progress = 0.0
        self.time_ms = 0
        self.last_window = None
        self.seen = {}  # how often each window came to the front
        self.clock_jumped = False

    def problem(self, text, fatal=False):
        """A problem found. In a soak only what ends or breaks the driver (a sanitizer report, a
        crash, a hang, a leak, an unclean exit) counts; what the fair-play checks find is noted."""
        if self.soak and not fatal:
            self.notes += 1
            self.report("note: %s (step %d, game time %.1f s)" % (text, self.steps, self.time_ms / 1000))
            return
        self.problems += 1
        self.report("problem: %s (step %d, game time %.1f s)" % (text, self.steps, self.time_ms / 1000))

    def do(self, command, must=True):
        reply = self.driver.ask(command, must)
        if "time_ms" in reply:
            self.time_ms = reply["time_ms"]
        return reply

    def top(self):
        shown = [w["name"] for w in self.do("windows")["windows"] if w["visible"]]
        return shown[-1] if shown else None

    def stored(self):
        values = {k: self.do("store get %s int %d" % (k, d))["value"] for k, d in KEPT_INT_KEYS.items()}
        for key, cap in METER_CAPS.items():
            values[key] = min(values[key], cap)
        values.update({k: self.do("store get %s str" % k)["value"] for k in KEPT_STR_KEYS})
        return values

    def kill(self):
        before = self.stored()
        self.do("relaunch")
        self.kills += 1
        self.last_window = None
        self.won_level = None
        after = self.stored()
        for key in before:
            if self.lost(key, before[key], after[key]):
                self.problem("after a kill %s reads %r, the game held %r" % (key, after[key], before[key]))
        self.do("wait 3")

    def quit_and_start_again(self, quit_button):
        """The player ends the app from the exit window and starts it again on the same store."""
        before = self.stored()
        if not self.do("tap " + quit_button, must=False).get("ok"):
            return False  # the window is still coming in
        self.driver.proc.stdin.close()
        if self.driver.proc.wait(timeout=self.timeout) != 0:
            self.problem("the game did not end cleanly from the exit window", fatal=True)
        log = self.driver.log
        self.driver = Driver(
            self.binary, self.args[:2] + ["--consent", "non-personalized"], self.driver.errors, self.timeout
        )
        self.driver.log = log + [RESTART]
        self.kills += 1
        self.last_window = self.won_level = None
        self.do("frames 1")
        after = self.stored()
        for key in before:
            if self.lost(key, before[key], after[key]):
                self.problem("after quitting %s reads %r, the game held %r" % (key, after[key], before[key]))
        self.do("wait 3")
        return True

    def lost(self, key, before, after):
        """Whether a value read after a restart differs from what the game held. Once the wall
        clock has jumped, lives may come back at the restart: only fewer is a loss then."""
        if key == "_HeartCount" and self.clock_jumped:
            return after < before
        return before != after

    def check_progress(self):
        max_level = self.do("store get _DADAD_MAX_LEVEL int 1")["value"]
        if max_level < self.max_level:
            self.problem("the highest level went back from %d to %d" % (self.max_level, max_level))
        self.max_level = max(self.max_level, max_level)
        text = self.do("store get DADAD_LEVELS_STAR str")["value"]
        try:
            table = json.loads(text) if text else {"keys": [], "values": []}
            stars = dict(zip(table.get("keys", []), table.get("values", [])))
        except ValueError:
            self.problem("the star table is not JSON: %r" % text[:80])
            return
        for lv, best in self.best_stars.items():
            if stars.get(lv, 0) < best:
                self.problem("level %d's stars went back from %d to %d" % (lv, best, stars.get(lv, 0)))
        for lv, s in stars.items():
            self.best_stars[lv] = max(self.best_stars.get(lv, 0), s)

    def on_board(self):
        level = self.do("level")
        if level.get("level", 1) is None or not level.get("start"):
            self.do("wait 0.5")
            return False
        if level.get("is_win"):
            if self.won_level != level["lv"]:
                self.won_level = level["lv"]
            self.do("wait 0.5")
            return True
        roll = self.rng.random()
        if roll < 0.03:
            self.do("key back")
            return True
        if roll < 0.05:
            self.do("lifecycle focus-lost")
            self.do("wait %.1f" % self.rng.uniform(0.5, 5))
            self.do("lifecycle focus-gained")
            return True
        if roll < 0.07:
            return self.tap_any("DadadWnd", ["_CoinBtn"])
        if roll < 0.09:
            self.kill()
            return True
        path = paths(level, self.rng, longest=self.rng.random() < 0.8)
        if path is None:
            self.do("wait 1")  # a board without a path reshuffles itself
            return False
        before = (level["cur_step"], level["cur_score"], level["cur_time"])
        self.do("drag " + " ".join(map(str, path)))
        self.do("wait %.1f" % self.rng.uniform(0.3, 2.5))
        after = self.do("level")
        if after.get("is_win") and self.won_level is None:
            self.won_level = after["lv"]
        return (after.get("cur_step"), after.get("cur_score"), after.get("cur_time")) != before

    def tap_any(self, window, liked):
        node = self.do("ui /%s" % window, must=False)
        if not node.get("ok"):
            return False
        buttons = touchable_buttons(node["node"])
        if not buttons:
            return False
        preferred = [b for b in buttons if b.rsplit("/", 1)[-1] in liked]
        choice = self.rng.choice(preferred if preferred and self.rng.random() < 0.8 else buttons)
        if window == "_ExitWnd" and choice.endswith("/OKBtn"):
            return self.quit_and_start_again(choice)
        tapped = self.do("tap " + choice, must=False).get("ok", False)
        if tapped and self.rng.random() < 0.08:
            self.kill()  # right after a tap, maybe one that pays or rewards
        return tapped

    def on_window(self, window, opened):
        level = self.do("level")
        if window == "_DadadOverWnd" and opened:
            if not level.get("is_win") or self.won_level not in (None, level.get("lv")):
                self.problem(
                    "the win window opened over level %s (won: %s), the level won was %s"
                    % (level.get("lv"), level.get("is_win"), self.won_level)
                )
            else:
                self.wins += 1
                self.report("won level %d (%d of %d)" % (level["lv"], self.wins, self.levels))
                self.won_level = None
                self.check_won_level_unlocked(level["lv"])
        if window in ("_ContinueWnd", "_DadadFailWnd") and opened and level.get("is_win"):
            self.problem("%s opened over a won level %s" % (window, level.get("lv")))
        tapped = self.tap_any(window, LIKED.get(window, ["_CloseBtn"]))
        if not tapped:
            self.do("wait 0.5")
        return tapped

    def check_won_level_unlocked(self, lv):
        max_level = self.do("store get _DADAD_MAX_LEVEL int 1")["value"]
        if max_level < lv + 1:
            self.problem("level %d was won but the highest level reached is %d" % (lv, max_level))

    def play(self):
        self.do("frames 1")
        self.do("wait 3")
        while not self.done():
            self.steps += 1
            if self.soak and self.restless():
                continue
            window = self.top()
            opened, self.last_window = window != self.last_window, window
            if opened and window:
                self.seen[window] = self.seen.get(window, 0) + 1
            progressed = self.on_board() if window == "DadadWnd" else self.on_window(window, opened)
            if progressed:
                self.last_progress = self.time_ms
            elif self.time_ms - self.last_progress > STRANDED_S * 1000:
                self.problem("stranded on %s: nothing to do for %d s" % (window, STRANDED_S), fatal=True)
                self.report("windows: %s" % json.dumps(self.do("windows")["windows"]))
                self.report("last commands: %s" % " | ".join(self.driver.log[-40:]))
                return
            if self.steps % 25 == 0:
                self.check_progress()
                self.check_sanitizers()
        self.check_progress()

    def done(self):
        if self.deadline is not None:
            return time.monotonic() >= self.deadline
        return self.wins >= self.levels

    def check_sanitizers(self):
        report = sanitizer_report(self.driver.errors)
        if report:
            raise DriverError("sanitizer: " + report)

    def restless(self):
        """Now and then something out of turn; true when it did something."""
        roll = self.rng.random()
        if roll < 0.05:
            self.visit_window()
        elif roll < 0.065:
            jump = self.rng.choice(["+%d" % self.rng.randint(30, 90000), "-%d" % self.rng.randint(1, 3600)])
            self.do("clock " + jump)
            self.clock_jumped = True
            self.do("frames 2")
        elif roll < 0.08:
            self.do("lifecycle pause")
            self.do("wait %.1f" % self.rng.uniform(0.1, 2))
            self.do("lifecycle resume")
        elif roll < 0.085:
            self.kill()
        elif roll < 0.1:
            self.do("key back")
            self.do("wait %.2f" % self.rng.uniform(0, 0.5))
        else:
            return False
        self.last_progress = self.time_ms
        return True

    def visit_window(self):
        """Opens a window of the home screen, taps in it and leaves it, often before its reward
        has landed."""
        send, name, liked = self.rng.choice(SOAK_WINDOWS)
        self.do(send)
        self.do("wait %.2f" % self.rng.uniform(0, 1.2))
        window = name or self.top()
        if window is None:
            return
        node = self.do("ui /%s" % window, must=False)
        if node.get("ok"):
            buttons = touchable_buttons(node["node"])
            preferred = [b for b in buttons if b.rsplit("/", 1)[-1] in liked]
            for _ in range(self.rng.randint(0, 2)):
                pool = preferred if preferred and self.rng.random() < 0.7 else buttons
                if pool:
                    choice = self.rng.choice(pool)
                    if not choice.endswith("/OKBtn"):
                        self.do("tap " + choice, must=False)
                self.do("frames %d" % self.rng.randint(0, 20))
        leave = self.rng.random()
        if leave < 0.4:
            self.do("tap /%s/_BtmPanel/_CloseBtn" % window, must=False)
        elif leave < 0.7:
            self.do("key back")
        elif leave < 0.85:
            self.do(self.rng.choice(SOAK_WINDOWS)[0])  # another window over it
        self.do("wait %.2f" % self.rng.uniform(0, 3))

    def close(self):
        status = self.driver.quit()
        if self.soak:
            # A leak is reported as the driver exits.
            report = sanitizer_report(self.driver.errors)
            if report:
                self.problem("sanitizer: " + report, fatal=True)
            elif status not in (0, None):
                self.problem("the driver exited with status %s at the end" % status, fatal=True)
        self.folder.cleanup()


def replay(binary, seed, path):
    """Sends a written command stream to the driver again, a process per segment, on one store."""
    with open(path) as f:
        segments = f.read().rstrip("\n").split("\n" + RESTART + "\n")
    with tempfile.TemporaryDirectory(prefix="pelmora-replay-") as folder:
        store = os.path.join(folder, "store.db")
        args = ["--store", store, "--seed", str(seed), "--consent", "non-personalized"]
        for lv in range(1, 7):
            args += ["--pref", "DADAD_GUIDE%d=int:1" % lv]
        answers = []
        for k, segment in enumerate(segments):
            run = args if k == 0 else args[:2] + ["--consent", "non-personalized"]
            done = subprocess.run([binary] + run, input=segment + "\n", capture_output=True, text=True)
            answers += done.stdout.splitlines()
            if done.returncode != 0:
                print("the driver ended with status %d; its last lines:" % done.returncode)
                print("\n".join(done.stderr.splitlines()[-10:]))
    print("\n".join(answers[-10:]))
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--driver", default="build/bin/pelmora-driver")
    parser.add_argument("--levels", type=int, default=60, help="levels to win")
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--commands", help="write every command sent to this file (a replay for the driver)")
    parser.add_argument(
        "--replay", metavar="FILE", help="play a written command stream again (with the same --seed) and print its last answers"
    )
    parser.add_argument("--quiet", action="store_true", help="print only problems and the closing line")
    parser.add_argument("--soak", action="store_true", help="a still more restless player (see above)")
    parser.add_argument("--minutes", type=float, default=None, help="play this long instead of --levels")
    parser.add_argument(
        "--answer-timeout", type=float, default=ANSWER_TIMEOUT_S, help="seconds without an answer that are a hang"
    )
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(2**31)
    if args.replay:
        return replay(args.driver, seed, args.replay)
    what = "%.1f minutes" % args.minutes if args.minutes else "%d levels" % args.levels
    print("play-through%s: %s, seed %d (replay: --seed %d)" % (" (soak)" if args.soak else "", what, seed, seed), flush=True)

    def report(line):
        if not args.quiet or line.startswith(("problem", "note")):
            print(line, flush=True)

    player = Player(args.driver, seed, args.levels, report, args.soak, args.minutes, args.answer_timeout)
    started = time.monotonic()
    try:
        player.play()
    except DriverError as e:
        player.problem(str(e), fatal=True)
    finally:
        log = player.driver.log
        player.close()
        if args.commands:
            with open(args.commands, "w") as out:
                out.write("\n".join(log) + "\n")
            if player.problems:
                print("the commands that lead there: %s" % args.commands, flush=True)
    print("windows met: " + ", ".join("%s %d" % kv for kv in sorted(player.seen.items())))
    print(
        "%d levels won, %d steps, %d kills, %d problems%s, %.0f s"
        % (
            player.wins,
            player.steps,
            player.kills,
            player.problems,
            " (%d notes)" % player.notes if args.soak else "",
            time.monotonic() - started,
        )
    )
    return 1 if player.problems else 0


if __name__ == "__main__":
    sys.exit(main())
