#!/usr/bin/env python3
"""Plays the shipped levels with the planning bot at a person's pace on seeds the generator never
used, and says how the ramp and its weakest levels look there.

  tools/levels/check_seeds.py --bot build/bin/pelmora-bot --seeds 424242,777001 [--plays 10]
                              [--least 2] [--levels 1-5000] [--jobs N]

For each seed: the median and the mean of the levels' win rates by stretches of 500 levels (with
the mean's 95 % interval), and every level won in fewer than --least of its plays. The exit status
is 1 when a level was won fewer times than that on a seed, 0 otherwise.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import level_design as ld  # noqa: E402
import level_report  # noqa: E402
import make_levels  # noqa: E402


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bot", required=True)
    ap.add_argument("--seeds", required=True, help="comma-separated seeds")
    ap.add_argument("--plays", type=int, default=10)
    ap.add_argument("--least", type=int, default=2, help="the fewest wins a level may have on a seed")
    ap.add_argument("--levels", default=f"1-{ld.LAST_LEVEL}", help="first-last")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    args = ap.parse_args()
    first, last = map(int, args.levels.split("-"))
    levels = range(first, last + 1)
    assets = os.path.join(make_levels.ROOT, "assets")
    short = 0
    for seed in map(int, args.seeds.split(",")):
        reports, status = make_levels.run_bot(args.bot, assets, levels, ["plan"], args.plays, seed, args.jobs)
        if status == 2:
            return 2
        plan = [(n, reports[(n, "plan")]["wins"], reports[(n, "plan")]["plays"]) for n in levels
                if (n, "plan") in reports]
        print(f"seed {seed}: the planning bot, {args.plays} plays a level at {make_levels.PACE:g} s a move")
        print("  levels      median  mean    95 % interval")
        for b in level_report.band_rates(plan, last):
            print(f"  {b['lo']:>4}-{b['hi']:<5} {b['median']:>6.1%} {b['mean']:>6.1%}  "
                  f"{b['mean'] - b['half']:.1%} to {b['mean'] + b['half']:.1%}")
        weak = [(n, w) for n, w, _ in plan if w < args.least]
        short += len(weak)
        print(f"  won fewer than {args.least} times: " +
              (", ".join(f"{n} ({ld.kind_of(n)}, {w} of {args.plays})" for n, w in weak) if weak else "none"))
    return 1 if short else 0


if __name__ == "__main__":
    sys.exit(main())
