#!/usr/bin/env python3
"""Checks a run of tools/server_faults.sh: its answers' log against the fault times, PostgreSQL's
reports and Redis's rebuilt all-time set. Prints PASS/FAIL lines; ends 1 on a failure.
  server_faults_check.py FOLDER "EVENT WALL_MS"...
EVENT: redis_down (after the signal), redis_up (before the restart), redis_ready (it answers),
pg_down (the fast shutdown done), pg_up (before the start), pg_ready (pg_ctl start done);
pg_limit, the milliseconds an answer may take while PostgreSQL is down (100; more when it is hung)."""
import statistics
import sys

folder = sys.argv[1]
events = {name: int(ms) for name, ms in (e.split() for e in sys.argv[2:])}
limits = {"redis": 100, "pg": events.pop("pg_limit", 100)}
answers = []  # (sent wall ms, kind, player, score, status, latency ms)
with open(f"{folder}/answers.log") as f:
    for line in f:
        wall, kind, player, score, status, ms = line.split()
        answers.append((int(wall), kind, player, int(score), int(status), float(ms)))
answers.sort()
failed = False


def verdict(ok, text):
    global failed
    failed |= not ok
    print(("PASS " if ok else "FAIL ") + text)


def window(store, allowed_reports, allowed_reads):
    down, up, ready = events[f"{store}_down"], events[f"{store}_up"], events[f"{store}_ready"]
    # The times: every answer in flight at some moment of the fault; the statuses: those sent and
    # answered within it.
    during = [a for a in answers if a[0] + a[5] >= down and a[0] <= up]
    inside = [a for a in answers if down <= a[0] and a[0] + a[5] <= up]
    slowest = max((a[5] for a in during), default=0)
    statuses = sorted({(a[1], a[4]) for a in inside})
    verdict(bool(inside) and slowest < limits[store],
            f"{store} down {(up - down) / 1000:.1f} s: {len(during)} answers, the slowest {slowest:.1f} ms (limit {limits[store]}) "
            f"(median {statistics.median([a[5] for a in during]) if during else 0:.2f} ms)")
    bad = [s for s in statuses if s[1] not in (allowed_reports if s[0] == "r" else allowed_reads)]
    verdict(not bad, f"{store} down: statuses (r report, t read) {statuses}")
    first = next((a for a in answers if a[0] >= ready and a[1] == "r" and a[4] == 200), None)
    verdict(first is not None,
            f"{store} back: the first acknowledged report sent {first[0] - ready if first else -1} ms after it "
            f"was ready, answered {first[0] + first[5] - ready if first else -1:.0f} ms after")


print(f"{len(answers)} answers; statuses {sorted({a[4] for a in answers})}; "
      f"the slowest of all {max(a[5] for a in answers):.1f} ms")
slow = max(answers, key=lambda a: a[5])
print(f"the slowest answer ({slow[1]} {slow[4]}) was sent " +
      ", ".join(f"{(slow[0] - ms) / 1000:+.3f} s from {name}" for name, ms in sorted(events.items(), key=lambda e: e[1])))
verdict(all(a[4] in (200, 503) for a in answers), "every answer is 200 or 503 (none lost, none refused otherwise)")
window("redis", {503}, {503})
window("pg", {503}, {200, 503})

acked = [(a[2], a[3]) for a in answers if a[1] == "r" and a[4] == 200]
with open(f"{folder}/committed.txt") as f:
    committed = {tuple(line.split()) for line in f if line.strip()}
committed = {(p, int(s)) for p, s in committed}
missing = [r for r in acked if r not in committed]
verdict(not missing, f"{len(acked)} acknowledged reports, {len(missing)} not in PostgreSQL {missing[:5]}")

best = {}
for p, s in acked:
    best[p] = max(best.get(p, 0), s)


def ranks_of(name):
    with open(f"{folder}/{name}") as f:
        return {p: int(float(z)) >> 32 for p, z in (line.split() for line in f if line.strip())}


before = ranks_of("ranks_before.txt")
print(f"before the rebuild {sum(1 for p, s in best.items() if before.get(p, 0) < s)} players were short in Redis")
ranks = ranks_of("ranks.txt")
short = [(p, s, ranks.get(p)) for p, s in best.items() if ranks.get(p, 0) < s]
verdict(not short, f"after the rebuild, {len(best)} players' best in Redis at least their highest acknowledged "
        f"score; {len(short)} short {short[:5]}")
sys.exit(1 if failed else 0)
