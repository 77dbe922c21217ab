#!/usr/bin/env python3
"""Generates levels 7 to 5000, calibrates them with the bot, validates all 5000 and writes the report.

  tools/levels/make_levels.py --bot build/bin/pelmora-bot [--jobs N]

1. Draft: every level is designed (level_design.py) with a generous limit of moves or seconds.
2. Calibration: the greedy bot plays each draft CALIBRATION_PLAYS times (its own seeds); the limit
   becomes the moves (or seconds) within which it won the level's target share of those plays, and
   the three-star score follows from the scores it made. A draft that the bot does not win often
   enough, or only with too many moves, or that repeats an earlier level, is designed again with a
   softer attempt.
3. Validation: the greedy and the random bot play every level 1 to 5000 VALIDATION_PLAYS times on
   other seeds. A level that the greedy bot wins less often than its floor gets more moves and is
   played again; a level the reader refuses, or that no play wins, fails the run with its number.
4. The report: docs/levels/report.md (a table per level) and the plots of difficulty.

The same code and the same bot always give the same levels, byte for byte.
"""

import argparse
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import level_design as ld  # noqa: E402
import level_report  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LEVELS_DIR = os.path.join(ROOT, "assets", "cfg", "dadad_levels")
DOCS_DIR = os.path.join(ROOT, "docs", "levels")

CALIBRATION_PLAYS = 30
CALIBRATION_SEED = 7919
VALIDATION_PLAYS = 20
VALIDATION_SEED = 1
DRAFT_MOVES = 70
DRAFT_SECONDS = 200
MOVE_RANGE = (10, 50)
SECOND_RANGE = (25, 150)
ATTEMPTS = 6
REPAIRS = 4


def run_bot(bot, assets, levels, strategies, plays, seed, jobs):
    """The bot's reports, by (level, strategy); the bot's exit status."""
    if not levels:
        return {}, 0
    level_list = ",".join(map(str, sorted(levels)))
    cmd = [bot, "--levels", level_list, "--plays", str(plays), "--strategy", ",".join(strategies),
           "--seed", str(seed), "--jobs", str(jobs), "--json", "--assets", assets]
    proc = subprocess.run(cmd, capture_output=True, text=True)
    if proc.returncode == 2:
        sys.stderr.write(proc.stderr)
    reports = {}
    for line in proc.stdout.splitlines():
        r = json.loads(line)
        reports[(r["level"], r["strategy"])] = r
    return reports, proc.returncode


def write_level(folder, level, text):
    with open(os.path.join(folder, f"{level}.txt"), "w", newline="\n") as f:
        f.write(text)


def likeness(text):
    """What two levels share when they are alike: the text without its limit and its star score."""
    lines = text.split("\n")
    return "\n".join(lines[:2] + lines[3:4] + lines[5:])


def calibrate(design, report):
    """The limit and three-star score that give the design its target win rate, or None."""
    wins = sorted(report["used_wins"])
    need = math.ceil(ld.target_win_rate(design.level) * report["plays"])
    if len(wins) < need:
        return None
    used = wins[need - 1]
    lo, hi = SECOND_RANGE if design.timed else MOVE_RANGE
    limit = used + 1 if design.timed else used
    if limit > hi:
        return None
    extra = ld.slack(design.level)
    limit = max(lo, limit + (3 * extra if design.timed else extra))
    if design.mode == ld.SCORE:
        star3 = design.score_goal
    else:
        star3 = max(300, int(round(report["median_score"] * 0.85 / 100)) * 100)
    return limit, star3


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bot", required=True)
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    ap.add_argument("--last", type=int, default=ld.LAST_LEVEL, help="generate up to this level only")
    args = ap.parse_args()
    last = args.last
    generated = range(ld.FIRST_LEVEL, last + 1)

    work = tempfile.mkdtemp(prefix="pelmora-levels-")
    try:
        drafts_dir = os.path.join(work, "cfg", "dadad_levels")
        os.makedirs(drafts_dir)
        attempts = {n: 0 for n in generated}
        designs = {}
        final = {}  # level -> (design, limit, star3)
        seen = set()  # the likeness of the lessons and of the levels done so far: no two alike
        for n in range(1, ld.FIRST_LEVEL):
            with open(os.path.join(LEVELS_DIR, f"{n}.txt")) as f:
                seen.add(likeness(f.read()))
        pending = list(generated)
        for round_ in range(ATTEMPTS + 1):
            if not pending:
                break
            for n in pending:
                if attempts[n] >= ATTEMPTS:
                    designs[n] = ld.design(n, ATTEMPTS + 3)  # the softest there is
                else:
                    designs[n] = ld.design(n, attempts[n])
                d = designs[n]
                write_level(drafts_dir, n, d.text(DRAFT_SECONDS if d.timed else DRAFT_MOVES, d.score_goal or 100))
            print(f"calibrating {len(pending)} levels (round {round_ + 1})", file=sys.stderr)
            reports, _ = run_bot(args.bot, work, pending, ["greedy"], CALIBRATION_PLAYS, CALIBRATION_SEED,
                                 args.jobs)
            again = []
            for n in pending:
                d = designs[n]
                r = reports.get((n, "greedy"))
                fit = calibrate(d, r) if r else None
                if fit is not None and likeness(d.text(*fit)) in seen:
                    fit = None
                if fit is None and attempts[n] < ATTEMPTS + 1:
                    attempts[n] += 1
                    again.append(n)
                    continue
                if fit is None:
                    # Still not calibrated: the softest design with the generous limit stays, and
                    # the validation says what it is worth.
                    fit = (DRAFT_SECONDS if d.timed else MOVE_RANGE[1], d.score_goal or 1000)
                final[n] = (d, *fit)
                seen.add(likeness(d.text(*fit)))
            pending = again

        committed = {}
        for n in generated:
            path = os.path.join(LEVELS_DIR, f"{n}.txt")
            if os.path.exists(path):
                with open(path, newline="\n") as f:
                    committed[n] = f.read()
        for n, (d, limit, star3) in final.items():
            write_level(LEVELS_DIR, n, d.text(limit, star3))

        # Validation on other seeds, with more moves where the greedy bot falls below the floor.
        everything = list(range(1, last + 1))
        todo = everything
        results = {}
        failed = {}
        for repair in range(REPAIRS + 1):
            print(f"validating {len(todo)} levels", file=sys.stderr)
            reports, status = run_bot(args.bot, os.path.join(ROOT, "assets"), todo, ["greedy", "random"],
                                      VALIDATION_PLAYS, VALIDATION_SEED, args.jobs)
            results.update(reports)
            weak = []
            for n in todo:
                g = results.get((n, "greedy"))
                if g is None:
                    failed[n] = "the reader refuses it"
                    continue
                if g["win_rate"] >= ld.floor_win_rate(n) if n >= ld.FIRST_LEVEL else g["wins"] > 0:
                    failed.pop(n, None)
                    continue
                if n in final and repair < REPAIRS:
                    d, limit, star3 = final[n]
                    lo, hi = SECOND_RANGE if d.timed else MOVE_RANGE
                    limit = limit + max(1, limit // 8)
                    final[n] = (d, limit, star3)
                    write_level(LEVELS_DIR, n, d.text(limit, star3))
                    weak.append(n)
                failed[n] = (f"the greedy bot wins {g['wins']} of {g['plays']} plays, "
                             f"below its floor of {ld.floor_win_rate(n):.0%}")
            todo = weak
            if not todo:
                break

        level_report.write(DOCS_DIR, results, designs={n: f[0] for n, f in final.items()},
                           levels_dir=LEVELS_DIR, last=last)
        if failed:
            for n in sorted(failed):
                print(f"level {n}: {failed[n]}", file=sys.stderr)
            return 1
        changed = 0
        for n in generated:
            with open(os.path.join(LEVELS_DIR, f"{n}.txt"), newline="\n") as f:
                changed += committed.get(n) != f.read()
        print(f"{last} levels generated and validated ({changed} level texts differ from the ones there "
              f"before); report in docs/levels/", file=sys.stderr)
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
