#!/usr/bin/env python3
"""Generates levels 7 to 5000, calibrates them with the bot, validates all 5000 and writes the report.

  tools/levels/make_levels.py --bot build/bin/pelmora-bot [--jobs N]

1. Draft: every level is designed (level_design.py) with a generous limit of moves or seconds; a
   draft that shares its mode, outline and obstacles with another level of the same five hundred
   draws another board. Every text must read back as the same level.
2. Calibration: the greedy bot plays each draft CALIBRATION_PLAYS times (its own seeds) at a
   person's pace (PACE seconds a move on a timed level); the limit becomes the moves (or seconds)
   within which it won the level's target share of those plays, and the three-star score follows
   from the scores it made. A draft that the bot does not win often enough, or only with too many
   moves, or that repeats an earlier level, is designed again with a softer attempt.
3. Validation: the greedy, the planning and the random bot play every level 1 to 5000
   VALIDATION_PLAYS times on other seeds at a person's pace, and the planning bot plays it with
   the easy assistance on. A level that the greedy bot wins less often than its floor, or far more
   often than its target, that the planning bot wins in fewer than PLAN_MARGIN of its plays (up to
   400 of them where the share is near that line: MARGIN_STAGES), or that the assisted player never
   wins gets its limit mended and is played again; a level the reader refuses, or still outside its
   targets, fails the run with its number and why, and so does a stretch of 500 levels that the
   planning bot does not find harder than the stretch before it.
4. The report: docs/levels/report.md (tables by kind and stretch, a table per level) and the plots
   of difficulty, at a person's pace and at the quick pace of OLD_PACE.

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
DRAFT_SECONDS = 400
MOVE_RANGE = (8, 50)
SECOND_RANGE = (25, 300)
ATTEMPTS = 6
REPAIRS = 4
REDESIGNS = 3
PACE = 2.0  # seconds a person takes over a move of a timed level
OLD_PACE = 0.6  # the quick player the levels were once tuned for, for the report
# The planning bot at a person's pace must win at least PLAN_MARGIN of its plays on every level: a
# level won in half of its plays is won at least twice in ten plays on any other seeds 99 times in
# 100 (one won in a fifth of them only 62 times in 100). A level near that line is played again on
# further seeds until its share is sure: each stage plays the levels whose share so far is below
# `below` that many more times, on its own seed, and the margin is checked on all the plays made.
# The last stages keep a level that just passes from being one that was lucky on its plays.
PLAN_MARGIN = 0.5
MARGIN_STAGES = [(0.7, 20, 2), (0.6, 60, 3), (0.55, 100, 4), (0.55, 200, 5)]  # (below, further plays, seed)
ASSIST_PLAYS = 6
# A level the greedy bot wins this much more often than its target is too easy for its place.
CEILING_MARGIN = 0.3


def run_bot(bot, assets, levels, strategies, plays, seed, jobs, pace=PACE, assist=False):
    """The bot's reports, by (level, strategy); the bot's exit status."""
    if not levels:
        return {}, 0
    level_list = ",".join(map(str, sorted(levels)))
    cmd = [bot, "--levels", level_list, "--plays", str(plays), "--strategy", ",".join(strategies),
           "--seed", str(seed), "--jobs", str(jobs), "--json", "--assets", assets, "--pace", str(pace)]
    if assist:
        cmd.append("--assist")
    proc = subprocess.run(cmd, capture_output=True, text=True)
    if proc.returncode == 2:
        sys.stderr.write(proc.stderr)
    reports = {}
    for line in proc.stdout.splitlines():
        r = json.loads(line)
        reports[(r["level"], r["strategy"])] = r
    return reports, proc.returncode


def margin_plays(bot, assets, first, levels, jobs):
    """The planning bot's (wins, plays) on each level: its first reports, and more plays on further
    seeds for the levels whose share so far is near PLAN_MARGIN."""
    tally = {n: (first[(n, "plan")]["wins"], first[(n, "plan")]["plays"]) for n in levels if (n, "plan") in first}
    for below, plays, seed in MARGIN_STAGES:
        near = [n for n, (wins, played) in sorted(tally.items()) if wins < below * played]
        reports, _ = run_bot(bot, assets, near, ["plan"], plays, seed, jobs)
        for n in near:
            r = reports.get((n, "plan"))
            if r is not None:
                wins, played = tally[n]
                tally[n] = (wins + r["wins"], played + r["plays"])
    return tally


def write_level(folder, level, text):
    with open(os.path.join(folder, f"{level}.txt"), "w", newline="\n") as f:
        f.write(text)


def likeness(text):
    """What two levels share when they are alike: the text without its limit and its star score."""
    lines = text.split("\n")
    return "\n".join(lines[:2] + lines[3:4] + lines[5:])


def reads_back(text):
    """Whether a level text reads back as the same level: parsed and written again, it is the
    same text."""
    fields = ld.read_text(text)
    return fields is not None and ld.write_text(fields) == text


def ceiling_win_rate(level):
    """The most a level's greedy plays may win: none for the kinds meant to be won nearly always."""
    ceiling = ld.target_win_rate(level) + CEILING_MARGIN
    return ceiling if ceiling < 0.95 else 1.0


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
        signatures = {}  # level -> what no other level of its five hundred may share
        for n in range(1, ld.FIRST_LEVEL):
            mode, _, _, _, _, types, mask = level_report.read_level(os.path.join(LEVELS_DIR, f"{n}.txt"))
            signatures[n] = (mode, mask, tuple(t for t in types if t != ld.HOLE))
        for round_ in range(ATTEMPTS + 1):
            if not pending:
                break
            for n in pending:
                attempt = ATTEMPTS + 3 if attempts[n] >= ATTEMPTS else attempts[n]  # the softest there is
                block = (n - 1) // 500
                taken = {sig for m, sig in signatures.items() if m != n and (m - 1) // 500 == block}
                for variant in range(40):
                    d = ld.design(n, attempt, variant)
                    if ld.signature(d) not in taken:
                        break
                designs[n] = d
                signatures[n] = ld.signature(d)
                draft = d.text(DRAFT_SECONDS if d.timed else DRAFT_MOVES, d.score_goal or 100)
                if not reads_back(draft):
                    print(f"level {n}: its text does not read back as the same level", file=sys.stderr)
                    return 1
                write_level(drafts_dir, n, draft)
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

        # Validation on other seeds, with more moves where a bot falls below its floor and fewer
        # where the greedy bot is far above its target.
        everything = list(range(1, last + 1))
        todo = everything
        results = {}
        failed = {}
        for redesign in range(REDESIGNS + 1):
            for repair in range(REPAIRS + 1):
                print(f"validating {len(todo)} levels", file=sys.stderr)
                reports, status = run_bot(args.bot, os.path.join(ROOT, "assets"), todo, ["greedy", "plan", "random"],
                                          VALIDATION_PLAYS, VALIDATION_SEED, args.jobs)
                assisted, _ = run_bot(args.bot, os.path.join(ROOT, "assets"), todo, ["plan"], ASSIST_PLAYS,
                                      VALIDATION_SEED, args.jobs, assist=True)
                margin = margin_plays(args.bot, os.path.join(ROOT, "assets"), reports, todo, args.jobs)
                results.update(reports)
                results.update({(n, "assisted"): r for (n, _), r in assisted.items()})
                results.update({(n, "margin"): {"wins": w, "plays": k} for n, (w, k) in margin.items()})
                weak = []
                for n in todo:
                    g, a, m = results.get((n, "greedy")), results.get((n, "assisted")), margin.get(n)
                    if g is None or a is None or m is None:
                        failed[n] = "the reader refuses it"
                        continue
                    why, more = None, True
                    if a["wins"] == 0:
                        why = f"the assisted player never wins it in {a['plays']} plays"
                    elif m[0] < PLAN_MARGIN * m[1]:
                        why = (f"the planning bot wins {m[0]} of {m[1]} plays at {PACE:g} s a move, "
                               f"below its margin of {PLAN_MARGIN:.0%}")
                    elif n >= ld.FIRST_LEVEL and g["win_rate"] < ld.floor_win_rate(n):
                        why = (f"the greedy bot wins {g['wins']} of {g['plays']} plays, "
                               f"below its floor of {ld.floor_win_rate(n):.0%}")
                    elif n >= ld.FIRST_LEVEL and g["win_rate"] > ceiling_win_rate(n):
                        why = (f"the greedy bot wins {g['wins']} of {g['plays']} plays, "
                               f"above its ceiling of {ceiling_win_rate(n):.0%}")
                        more = False
                    elif n < ld.FIRST_LEVEL and g["wins"] == 0:
                        why = "no greedy play wins it"
                    if why is None:
                        failed.pop(n, None)
                        continue
                    if n in final and repair < REPAIRS:
                        d, limit, star3 = final[n]
                        lo, hi = SECOND_RANGE if d.timed else MOVE_RANGE
                        step = max(1, limit // 8)
                        limit = limit + step if more else max(lo, limit - step)
                        final[n] = (d, limit, star3)
                        write_level(LEVELS_DIR, n, d.text(limit, star3))
                        weak.append(n)
                    failed[n] = why
                todo = weak
                if not todo:
                    break
            # A level its limit cannot mend gets another board, calibrated afresh, and is played again.
            stuck = [n for n in sorted(failed) if n in final]
            if not stuck or redesign == REDESIGNS:
                break
            for n in stuck:
                d0 = final[n][0]
                block = (n - 1) // 500
                taken = {sig for m, sig in signatures.items() if m != n and (m - 1) // 500 == block}
                for variant in range(d0.variant + 1, d0.variant + 40):
                    d = ld.design(n, d0.attempt, variant)
                    if ld.signature(d) not in taken:
                        break
                signatures[n] = ld.signature(d)
                designs[n] = d
                write_level(drafts_dir, n, d.text(DRAFT_SECONDS if d.timed else DRAFT_MOVES, d.score_goal or 100))
            print(f"designing {len(stuck)} levels again", file=sys.stderr)
            reports, _ = run_bot(args.bot, work, stuck, ["greedy"], CALIBRATION_PLAYS, CALIBRATION_SEED, args.jobs)
            for n in stuck:
                d = designs[n]
                r = reports.get((n, "greedy"))
                fit = (calibrate(d, r) if r else None) or (DRAFT_SECONDS if d.timed else MOVE_RANGE[1],
                                                            d.score_goal or 1000)
                final[n] = (d, *fit)
                write_level(LEVELS_DIR, n, d.text(*fit))
            todo = stuck
        # The quick player of old on the timed levels, for the report.
        timed = [n for n in everything if results.get((n, "greedy"), {}).get("timed")]
        quick, _ = run_bot(args.bot, os.path.join(ROOT, "assets"), timed, ["greedy"], VALIDATION_PLAYS,
                           VALIDATION_SEED, args.jobs, pace=OLD_PACE)
        results.update({(n, s + "_quick"): r for (n, s), r in quick.items()})

        level_report.write(DOCS_DIR, results, designs={n: f[0] for n, f in final.items()},
                           levels_dir=LEVELS_DIR, last=last, margin=PLAN_MARGIN)
        # Each stretch of the ramp asks more than the one before it, by more than the plays' noise.
        plan = [(n, results[(n, "plan")]["wins"], results[(n, "plan")]["plays"]) for n in everything
                if (n, "plan") in results]
        flat = level_report.ramp_faults(level_report.band_rates(plan, last))
        if failed or flat:
            for n in sorted(failed):
                print(f"level {n}: {failed[n]}", file=sys.stderr)
            for why in flat:
                print(why, file=sys.stderr)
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
