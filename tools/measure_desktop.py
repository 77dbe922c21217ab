#!/usr/bin/env python3
"""The desktop game's figures against their budgets, for one or more builds side by side:

    tools/measure_desktop.py                                  # build/bin/pelmora
    tools/measure_desktop.py --game old/pelmora --game build/bin/pelmora
    tools/measure_desktop.py --runs 5                         # the median of five launches

Each game starts on a fresh data folder (a first launch: it opens the level screen, as a player past
the lessons of the first levels, whose demonstrations would move on it), shows its
window on the X display of DISPLAY (SDL's offscreen window without one) and plays its sound into
SDL's dummy audio device; a second launch of each starts as a player who has played before, on the
menu. Measured:
  - start-up: our own work from the process start to the first frame shown, without the part of the
    renderer's own creation the first frame had to wait for (the game's --report-startup line; a
    build without it shows "-"); the game draws with its own drawing where the machine has no
    graphics device, with the graphics driver otherwise (--drawing);
  - peak memory: the process's peak resident set (VmHWM) after the start and the idle period;
  - idle load: the processor time of every thread of the process while the level screen stands
    still (from --settle seconds after the start, for --seconds: before the board's hint begins to
    pulse after ten seconds without a touch), as a share of one core;
  - the same on the menu standing still (from --settle seconds, for --seconds);
  - the load while the level animates: the board's hint pulsing, from 12 seconds after the start
    for --seconds.
"""
import argparse
import os
import re
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

BUDGETS = [
    ("start-up, ours (ms)", "startup", 60.0),
    ("peak memory (MB)", "rss", 120.0),
    ("still level, a core (%)", "idle", 2.0),
    ("still menu, a core (%)", "menu", 2.0),
    ("animating level (%)", "animating", 12.0),
]
HINT_PULSING = 12.0  # seconds from the start: the hint pulses from ten seconds without a touch


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime of every thread


def peak_rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024.0
    return float("nan")


def past_lessons(data, played_before=False):
    """A store in `data` whose player has passed the lessons of levels 1 to 6 (and, when
    `played_before`, launched the game before: it opens on the menu)."""
    store = sqlite3.connect(os.path.join(data, "store.db"))
    store.executescript(
        "CREATE TABLE IF NOT EXISTS ints(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
        "CREATE TABLE IF NOT EXISTS strs(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);")
    keys = [f"DADAD_GUIDE{lv}" for lv in range(1, 7)] + (["_ONCE_LOAD"] if played_before else [])
    store.executemany("INSERT INTO ints(key, value) VALUES(?, 1)", [(k,) for k in keys])
    store.commit()
    store.close()


def load(pid, seconds):
    """The share of one core the process takes over the next `seconds`."""
    hz = os.sysconf("SC_CLK_TCK")
    t0, c0 = time.monotonic(), cpu_ticks(pid)
    time.sleep(seconds)
    return 100.0 * (cpu_ticks(pid) - c0) / hz / (time.monotonic() - t0)


def game_env():
    """The game's environment: sound into SDL's dummy device, the window on DISPLAY or offscreen."""
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    if not env.get("DISPLAY"):
        env["SDL_VIDEODRIVER"] = "offscreen"
    return env


def stop(proc):
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()


def run_menu(game, settle, seconds):
    """The load of the menu standing still."""
    env = game_env()
    with tempfile.TemporaryDirectory() as data:
        past_lessons(data, played_before=True)
        proc = subprocess.Popen([game, "--data", data], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                env=env)
        time.sleep(settle)
        if proc.poll() is not None:
            sys.exit(f"{game} ended early on the menu")
        menu = load(proc.pid, seconds)
        stop(proc)
        return menu


def run(game, settle, seconds):
    env = game_env()
    with tempfile.TemporaryDirectory() as data, tempfile.TemporaryFile("w+") as err:
        past_lessons(data)
        args = [game, "--data", data, "--report-startup"]
        proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=err, env=env)
        started = time.monotonic()
        time.sleep(0.5)
        if proc.poll() == 2:  # an older build without --report-startup
            proc = subprocess.Popen(args[:-1], stdout=subprocess.DEVNULL, stderr=err, env=env)
            started = time.monotonic()
        time.sleep(max(0.0, started + settle - time.monotonic()))
        if proc.poll() is not None:
            err.seek(0)
            sys.exit(f"{game} ended early:\n{err.read()[-2000:]}")
        idle = load(proc.pid, seconds)
        rss = peak_rss_mb(proc.pid)
        time.sleep(max(0.0, started + HINT_PULSING - time.monotonic()))
        animating = load(proc.pid, seconds)
        stop(proc)
        err.seek(0)
        # Newer builds also say how much of the renderer's creation the first frame waited for (it is
        # made while the first frame is worked out); "ours" leaves out only that.
        m = re.search(r"\[startup\] first frame shown after [\d.]+ ms: ([\d.]+) ms creating the renderer"
                      r"(?: \(([\d.]+) ms waited for\))?, ([\d.]+) ms ours", err.read())
        return {
            "startup": float(m.group(3)) if m else None,
            "renderer": float(m.group(2) or m.group(1)) if m else None,
            "rss": rss,
            "idle": idle,
            "animating": animating,
        }


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--game", action="append", help="a pelmora executable (repeatable)")
    parser.add_argument("--settle", type=float, default=5, help="seconds from the start to the idle period")
    parser.add_argument("--seconds", type=float, default=5, help="length of the idle period")
    parser.add_argument("--runs", type=int, default=3,
                        help="launches of each game, taken in turn; each figure is their median")
    args = parser.parse_args()
    games = args.game or [os.path.join(os.path.dirname(__file__), "..", "build", "bin", "pelmora")]
    launches = [[] for _ in games]
    for _ in range(max(1, args.runs)):
        for i, g in enumerate(games):
            time.sleep(1)  # the last game's exit (and the X server's clean-up after it) done first
            launches[i].append(run(g, args.settle, args.seconds))
            time.sleep(1)
            launches[i][-1]["menu"] = run_menu(g, args.settle, args.seconds)

    def median(values):
        values = sorted(v for v in values if v is not None)
        return values[len(values) // 2] if values else None

    results = [{key: median(r[key] for r in runs) for key in runs[0]} for runs in launches]

    def shown(value):
        return "-" if value is None else f"{value:.1f}"

    width = max(14, *(len(os.path.relpath(g)) for g in games))
    print(f"{'figure':24s} {'budget':>8s} " + " ".join(f"{os.path.relpath(g):>{width}s}" for g in games))
    for name, key, budget in BUDGETS:
        cells = []
        for r in results:
            v = r[key]
            mark = "" if v is None else (" met" if v <= budget else " MISSED")
            cells.append(f"{shown(v) + mark:>{width}s}")
        print(f"{name:24s} {'<= ' + str(budget):>8s} " + " ".join(cells))
    print(f"{'(renderer waited, ms)':24s} {'':>8s} " +
          " ".join(f"{shown(r['renderer']):>{width}s}" for r in results))


if __name__ == "__main__":
    main()
