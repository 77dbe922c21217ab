#!/usr/bin/env python3
"""Kills the driver while it writes, and checks the store after every kill.

Each round starts pelmora-driver on a store file (a new one, or the file of the previous round),
streams it random `store set KEY int N` and `frames N` commands, a few always on their way, and
kills it with SIGKILL at a random moment while it works, the cached store front end flushing to
SQLite about once a second of game time. Then:

- the store file (with its write-ahead log) passes SQLite's `PRAGMA integrity_check`;
- every write acknowledged more than 1.1 s of game time before the kill is there: the value read
  back is that write or one sent after it. A write's game time is the `time_ms` of the `frames`
  answer that follows its answer; the kill comes after the last `time_ms` read, so that time
  bounds it from below;
- the keys of earlier rounds on the same file still read as they did after their round.

The commands of every round follow from the seed (printed first; `--seed` replays them); the
moment of the kill is wall-clock time. `--slack-ms 0` shows that the check bites: writes of the
last second before the kill are then due, and some are missing. Prints one line per failed round
and a closing line `N passed, M failed`; exits non-zero on any failure."""

import argparse
import json
import os
import random
import select
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

KEYS_PER_ROUND = 12
FLUSH_SLACK_MS = 1100  # the front end flushes about once a second of game time
ANSWER_TIMEOUT_S = 10


class DriverError(Exception):
    pass


class Driver:
    """One driver process, spoken to a line at a time."""

    def __init__(self, binary, store, options=()):
        self.proc = subprocess.Popen(
            [binary, "--store", store] + list(options),
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
        )
        self.buffer = b""

    def send(self, command):
        self.proc.stdin.write((command + "\n").encode())
        self.proc.stdin.flush()

    def answer(self):
        deadline = time.monotonic() + ANSWER_TIMEOUT_S
        fd = self.proc.stdout.fileno()
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                raise DriverError("no answer within %d s" % ANSWER_TIMEOUT_S)
            chunk = os.read(fd, 65536)
            if not chunk:
                raise DriverError("the driver ended")
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        reply = json.loads(line)
        if not reply.get("ok"):
            raise DriverError("refused: %s" % line.decode())
        return reply

    def ask(self, command):
        self.send(command)
        return self.answer()

    def kill(self):
        self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()
        self.proc.stdin.close()
        self.proc.stdout.close()

    def quit(self):
        self.send("quit")
        self.proc.stdin.close()
        self.proc.wait(timeout=ANSWER_TIMEOUT_S)
        self.proc.stdout.close()


def integrity(store):
    """The answer of PRAGMA integrity_check ("ok" for a sound file)."""
    try:
        db = sqlite3.connect(store)
        try:
            rows = db.execute("PRAGMA integrity_check").fetchall()
        finally:
            db.close()
    except sqlite3.Error as e:
        return "unreadable: %s" % e
    return "; ".join(str(r[0]) for r in rows)


def play_round(binary, store, rng, keys, writes):
    """Writes until the kill; returns the last game time read. `writes[key]` gets [value, time_ms]
    for every write sent, in order; time_ms stays None until a frames answer follows its answer."""
    driver = Driver(binary, store)
    last_time = 0
    try:
        driver.ask("frames 1")
        # A few commands are always on their way, so that the kill finds the driver at work; the
        # answers read so far tell how far it got at least.
        kill_at = time.monotonic() + rng.uniform(0.05, 0.6)
        in_flight = []
        while time.monotonic() < kill_at:
            while len(in_flight) < 8:
                if rng.random() < 0.6:
                    key = rng.choice(keys)
                    write = [rng.randint(1, 2**31 - 1), None]
                    writes.setdefault(key, []).append(write)
                    driver.send("store set %s int %d" % (key, write[0]))
                    in_flight.append(write)
                else:
                    driver.send("frames %d" % rng.randint(1, 30))
                    in_flight.append(None)
            reply = driver.answer()
            done = in_flight.pop(0)
            if done is not None:
                done.append("acknowledged")
            else:
                last_time = reply["time_ms"]
                for key_writes in writes.values():
                    for w in key_writes:
                        if w[1] is None and len(w) == 3:
                            w[1] = last_time
    finally:
        driver.kill()
    return last_time


def read_back(binary, store, keys):
    driver = Driver(binary, store)
    try:
        values = {k: driver.ask("store get %s int -1" % k)["value"] for k in keys}
    finally:
        driver.quit()
    return values


def check_round(store, writes, killed_at, values, kept, slack_ms, stats):
    """The problems found after a kill, as lines."""
    problems = []
    verdict = integrity(store)
    if verdict != "ok":
        problems.append("integrity_check: %s" % verdict)
    for key, key_writes in sorted(writes.items()):
        got = values[key]
        due = [i for i, w in enumerate(key_writes) if w[1] is not None and w[1] <= killed_at - slack_ms]
        if due:
            stats["due"] += 1
            allowed = {w[0] for w in key_writes[due[-1] :]}
            if got not in allowed:
                value, t = key_writes[due[-1]][:2]
                problems.append(
                    "%s reads %s, but %d was written at %d ms, %d ms before the kill"
                    % (key, got, value, t, killed_at - t)
                )
        elif got != -1 and got not in {w[0] for w in key_writes}:
            problems.append("%s reads %s, a value never written" % (key, got))
    for key, value in sorted(kept.items()):
        if values[key] != value:
            problems.append("%s of an earlier round reads %s instead of %s" % (key, values[key], value))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--driver", default="build/bin/pelmora-driver")
    parser.add_argument("--rounds", type=int, default=50)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument(
        "--slack-ms",
        type=int,
        default=FLUSH_SLACK_MS,
        help="game time after which an acknowledged write must be stored (a smaller one shows that the check bites)",
    )
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(2**32)
    print("kill test: %d rounds, seed %d (replay: tools/kill_test.py --seed %d)" % (args.rounds, seed, seed))
    sys.stdout.flush()

    passed = failed = 0
    with tempfile.TemporaryDirectory(prefix="pelmora-killtest-") as folder:
        store = None
        kept = {}  # the keys of earlier rounds on the current file, as they read after their round
        started = time.monotonic()
        stats = {"due": 0}
        for round_ in range(args.rounds):
            rng = random.Random("%d-%d" % (seed, round_))
            if store is None or rng.random() < 0.5:
                store = os.path.join(folder, "store-%d.db" % round_)
                kept = {}
            keys = ["kt%d_%d" % (round_, i) for i in range(KEYS_PER_ROUND)]
            writes = {}
            killed_at = -1
            try:
                killed_at = play_round(args.driver, store, rng, keys, writes)
                values = read_back(args.driver, store, keys + sorted(kept))
                problems = check_round(store, writes, killed_at, values, kept, args.slack_ms, stats)
            except (DriverError, OSError, subprocess.SubprocessError) as e:
                problems = ["driver: %s" % e]
                values = {}
            if problems:
                failed += 1
                print("round %d (%s, killed after %d ms of game time): FAILED" % (round_, os.path.basename(store), killed_at))
                for p in problems:
                    print("  " + p)
            else:
                passed += 1
            kept.update({k: values[k] for k in keys if k in values})
            sys.stdout.flush()
        print("%d keys checked against a write that was due; %.1f s" % (stats["due"], time.monotonic() - started))
    print("%d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
