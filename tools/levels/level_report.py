"""The level report: docs/levels/report.md, a table per level, and the plots of difficulty."""

import math
import os
import statistics

import level_design as ld

CELL_NAMES = {0: "hole", 13: "ice", 14: "box", 15: "box2", 17: "superbox", 18: "poison", 20: "floor",
              25: "floor+box", 28: "floor+poison", 60: "floor2", 64: "floor2+box", 65: "floor2+box2",
              68: "floor2+poison"}


def read_level(path):
    """Mode, timed, size, colours and the cell types of a level text."""
    with open(path) as f:
        lines = f.read().split("\n")
    mode = int(lines[0].split(" ")[1])
    x, y = map(int, lines[1].split(" ")[1].split("/"))
    timed = lines[2].split(" ")[1].split("/")[0] != "0"
    colors = int(lines[3].split(" ")[2])
    grid_at = 7 if mode in (1, 2, 5) else 6
    types = set()
    mask = []
    for row in lines[grid_at:grid_at + y]:
        cells = [int(cell.split(",")[0]) for cell in row.split(" ")]
        types.update(cells)
        mask.append("".join("." if c == 0 else "#" for c in cells))
    return mode, timed, x, y, colors, sorted(types - {10}), "/".join(mask)


BAND = 500  # levels in a stretch of the ramp


def band_rates(entries, last):
    """By stretches of BAND levels, from (level, wins, plays) entries: the first and last level, the
    median and the mean of the levels' win rates and the half width of the mean's 95 % interval.
    The levels are the stretch's own, so the spread comes from the plays alone: each level's rate
    varies as a share of its plays does."""
    out = []
    for lo in range(1, last + 1, BAND):
        hi = min(last, lo + BAND - 1)
        sel = [(w / k, k) for n, w, k in entries if lo <= n <= hi and k > 0]
        if not sel:
            continue
        mean = sum(r for r, _ in sel) / len(sel)
        var = sum(r * (1 - r) / max(1, k - 1) for r, k in sel) / len(sel) ** 2
        out.append(dict(lo=lo, hi=hi, median=statistics.median(r for r, _ in sel), mean=mean,
                        half=1.96 * math.sqrt(var)))
    return out


def ramp_faults(bands):
    """The stretches the player does not find harder than the stretch before: the mean win rate
    does not fall by more than the 95 % interval of the difference."""
    faults = []
    for before, band in zip(bands, bands[1:]):
        step = before["mean"] - band["mean"]
        if step <= math.hypot(before["half"], band["half"]):
            faults.append(f"levels {band['lo']}-{band['hi']} are won in {band['mean']:.1%} of the planning "
                          f"bot's plays, not clearly fewer than the {before['mean']:.1%} of levels "
                          f"{before['lo']}-{before['hi']}")
    return faults


def kind(n):
    return "lesson" if n < ld.FIRST_LEVEL else ld.kind_of(n)


def rolling(values, width):
    out = []
    for i in range(len(values)):
        lo = max(0, i - width // 2)
        chunk = values[lo:lo + width]
        out.append(sum(chunk) / len(chunk))
    return out


def write(docs_dir, results, designs, levels_dir, last, margin):
    os.makedirs(docs_dir, exist_ok=True)
    rows = []
    for n in range(1, last + 1):
        g, r = results.get((n, "greedy")), results.get((n, "random"))
        p, a = results.get((n, "plan")), results.get((n, "assisted"))
        if g is None or r is None or p is None or a is None:
            continue
        m = results.get((n, "margin"), {"wins": p["wins"], "plays": p["plays"]})
        # The quick player differs from the person only on a timed level.
        gq = results.get((n, "greedy_quick"), g)
        mode, timed, x, y, colors, types, mask = read_level(os.path.join(levels_dir, f"{n}.txt"))
        rows.append(dict(level=n, kind=kind(n), mode=ld.MODE_NAMES[mode], timed=timed, size=f"{x}x{y}",
                         colors=colors, obstacles=", ".join(CELL_NAMES.get(t, str(t)) for t in types) or "-",
                         types=tuple(types), mask=mask,
                         limit=g["limit"], greedy=g["win_rate"], random=r["win_rate"], plan=p["win_rate"],
                         plan_wins=p["wins"], plan_plays=p["plays"], margin_wins=m["wins"], margin_plays=m["plays"],
                         assisted=a["win_rate"], greedy_quick=gq["win_rate"],
                         left=g["median_left"], used=g["median_used"], stars=g["mean_stars"],
                         shape=designs[n].shape if n in designs else "lesson"))
    plots(docs_dir, rows)
    with open(os.path.join(docs_dir, "report.md"), "w") as f:
        f.write(summary(rows, margin))
        f.write("\n## Every level\n\n")
        f.write("Win rates are over 20 seeded plays of each bot (6 of the assisted one) at a person's pace "
                "of 2 s a move; \"quick\" is the greedy bot at 0.6 s a move (it differs on timed levels "
                "only). \"plan, all plays\" gives the planning bot's wins over every play it made where "
                "the level was played more for the margin. Moves left (or seconds, for a timed level) is "
                "the median over the greedy bot's wins.\n\n")
        f.write("| level | kind | mode | shape | size | colours | obstacles | limit | plan win | plan, all plays "
                "| greedy win | quick greedy | assisted | random win | moves left | stars |\n")
        f.write("|---:|---|---|---|---|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n")
        for row in rows:
            limit = f"{row['limit']} s" if row["timed"] else str(row["limit"])
            f.write(f"| {row['level']} | {row['kind']} | {row['mode']} | {row['shape']} | {row['size']} "
                    f"| {row['colors']} | {row['obstacles']} | {limit} | {row['plan']:.0%} | {all_plays(row)} "
                    f"| {row['greedy']:.0%} "
                    f"| {row['greedy_quick']:.0%} | {row['assisted']:.0%} | {row['random']:.0%} "
                    f"| {row['left']:g} | {row['stars']:.1f} |\n")


def all_plays(row):
    if row["margin_plays"] == row["plan_plays"]:
        return "-"
    return f"{row['margin_wins']} of {row['margin_plays']}"


def pct(values, how):
    values = list(values)
    return f"{how(values):.0%}" if values else "-"


def summary(rows, margin):
    med, mean = statistics.median, statistics.mean
    out = ["# The levels: how winnable they are\n",
           "Written by `make levels` (tools/levels/make_levels.py); do not edit by hand.\n",
           "Every level is played by the bot at a person's pace: 2 s over each move of a timed level, "
           "besides the settling of the board. `plan` looks one path ahead, `greedy` takes the path "
           "worth most, `random` any path; `assisted` is the planning bot with the easy assistance "
           "on; `quick` is the greedy bot at the old pace of 0.6 s a move.\n"]
    never = [r["level"] for r in rows if r["margin_wins"] == 0]
    unassisted = [r["level"] for r in rows if r["assisted"] == 0]
    more = [r for r in rows if r["margin_plays"] > r["plan_plays"]]
    lowest = min(rows, key=lambda r: r["margin_wins"] / r["margin_plays"])
    short = [r["level"] for r in rows if r["margin_wins"] < margin * r["margin_plays"]]
    out.append(f"{len(rows)} levels played. Levels no play of the planning bot won: "
               f"{', '.join(map(str, never)) if never else 'none'}. The planning bot's margin of {margin:.0%}: "
               f"{len(more)} levels whose share was near that line were played more (up to "
               f"{max((r['margin_plays'] for r in rows), default=0)} plays); levels won in fewer than "
               f"{margin:.0%} of them: {', '.join(map(str, short)) if short else 'none'}; the lowest share is "
               f"level {lowest['level']}'s {lowest['margin_wins']} of {lowest['margin_plays']}. "
               "Levels the assisted player never won: "
               f"{', '.join(map(str, unassisted)) if unassisted else 'none'}.\n")
    out.append("The ramp, measured by the planning bot at 2 s a move: the median and the mean of the "
               "levels' win rates over their first 20 plays, the 95 % interval of the mean (from the "
               "plays' spread; the levels are the stretch's own) and how much harder each stretch is "
               "than the one before it, with the interval of that difference. Over 20 plays a level's rate comes in "
               "steps of 5 %, so two stretches may share a median; the mean shows the step between them. "
               "`make levels` fails when a stretch is not harder by more than that interval.\n")
    out.append("| levels | median | mean | 95 % interval | harder than the stretch before by |")
    out.append("|---|---:|---:|---:|---:|")
    bands = band_rates([(r["level"], r["plan_wins"], r["plan_plays"]) for r in rows], rows[-1]["level"])
    for k, b in enumerate(bands):
        step = "-"
        if k > 0:
            before = bands[k - 1]
            step = (f"{100 * (before['mean'] - b['mean']):.1f} points "
                    f"(± {100 * math.hypot(before['half'], b['half']):.1f})")
        out.append(f"| {b['lo']}-{b['hi']} | {b['median']:.0%} | {b['mean']:.1%} "
                   f"| {b['mean'] - b['half']:.1%} to {b['mean'] + b['half']:.1%} | {step} |")
    out.append("")
    out.append("| kind | levels | plan win (median) | greedy win (median) | greedy win (lowest) "
               "| random win (median) |")
    out.append("|---|---:|---:|---:|---:|---:|")
    for k in ["lesson", "intro", "rest", "normal", "hard", "peak"]:
        sel = [r for r in rows if r["kind"] == k]
        if sel:
            out.append(f"| {k} | {len(sel)} | {pct((r['plan'] for r in sel), med)} "
                       f"| {pct((r['greedy'] for r in sel), med)} | {pct((r['greedy'] for r in sel), min)} "
                       f"| {pct((r['random'] for r in sel), med)} |")
    out.append("")
    out.append("By stretches of 500 levels (medians, then means in brackets):\n")
    out.append("| levels | plan win | greedy win | quick greedy | assisted | timed: plan | timed: quick greedy "
               "| limit (moves levels) | moves left |")
    out.append("|---|---:|---:|---:|---:|---:|---:|---:|---:|")
    for lo in range(1, 5001, 500):
        hi = lo + 499
        sel = [r for r in rows if lo <= r["level"] <= hi]
        if not sel:
            continue
        moves = [r for r in sel if not r["timed"]]
        timed = [r for r in sel if r["timed"]]

        def both(key, chosen=sel):
            return (f"{pct((r[key] for r in chosen), med)} ({pct((r[key] for r in chosen), mean)})"
                    if chosen else "-")

        out.append(f"| {lo}-{hi} | {both('plan')} | {both('greedy')} | {both('greedy_quick')} "
                   f"| {both('assisted')} | {both('plan', timed)} | {both('greedy_quick', timed)} "
                   f"| {mean(r['limit'] for r in moves):.1f} | {mean(r['left'] for r in moves):.1f} |")
    out.append("")
    modes = {}
    for r in rows:
        modes[r["mode"]] = modes.get(r["mode"], 0) + 1
    out.append("Modes: " + ", ".join(f"{m} {c}" for m, c in sorted(modes.items())) +
               f"; timed levels: {sum(r['timed'] for r in rows)} (" +
               ", ".join(f"{m} {sum(r['timed'] and r['mode'] == m for r in rows)}" for m in sorted(modes)) + ").\n")
    masks = {}
    for r in rows:
        masks[r["mask"]] = masks.get(r["mask"], 0) + 1
    symmetric = sum(all(row == row[::-1] for row in r["mask"].split("/")) for r in rows)
    holey = sum(r["mask"].count(".") * 5 >= len(r["mask"].replace("/", "")) for r in rows)
    shared = 0
    seen = set()
    for r in rows:
        key = ((r["level"] - 1) // 500, r["mode"], r["mask"], r["types"])
        shared += key in seen
        seen.add(key)
    families = {}
    for r in rows:
        family = r["shape"].split("-")[0]
        families[family] = families.get(family, 0) + 1
    out.append(f"Boards: {len(masks)} distinct outlines (the most used {max(masks.values())} times); "
               f"{len(rows) - symmetric} boards whose holes are not mirrored left to right; {holey} with a fifth "
               f"or more of the board in holes; {shared} levels share mode, outline and obstacles with an "
               "earlier level of their five hundred. Shapes: " +
               ", ".join(f"{k} {v}" for k, v in sorted(families.items())) + ".\n")
    out.append("New elements, each alone on an easy level of its own (the lessons, levels 1 to 6, bring the "
               "six modes, floor layers, ice and holes):\n")
    out.append("| level | element | mode |")
    out.append("|---:|---|---|")
    for at, what in sorted(ld.INTRODUCTIONS.items()):
        out.append(f"| {at} | {what.replace('_', ' ')} | {ld.MODE_NAMES[ld.INTRODUCTION_MODE[what]]} |")
    out.append("")
    out.append("![Win rates along the levels](difficulty.png)\n")
    out.append("![The first hundred levels: the ramp and its rests](ramp.png)\n")
    out.append("![Moves given and moves left](moves.png)\n")
    return "\n".join(out) + "\n"


def plots(docs_dir, rows):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    levels = [r["level"] for r in rows]
    greedy = [1 - r["greedy"] for r in rows]
    plan = [1 - r["plan"] for r in rows]
    quick = [1 - r["greedy_quick"] for r in rows]
    rand = [1 - r["random"] for r in rows]

    fig, ax = plt.subplots(figsize=(11, 4.5))
    ax.scatter(levels, plan, s=2, alpha=0.25, color="tab:green")
    ax.plot(levels, rolling(plan, 101), color="tab:green", label="planning bot at 2 s a move (mean of 101)")
    ax.plot(levels, rolling(greedy, 101), color="tab:blue", label="greedy bot at 2 s a move")
    ax.plot(levels, rolling(quick, 101), color="tab:blue", ls=":", label="greedy bot at 0.6 s a move")
    ax.plot(levels, rolling(rand, 101), color="tab:red", label="random bot")
    ax.set_xlabel("level")
    ax.set_ylabel("difficulty: share of plays lost")
    ax.set_ylim(-0.02, 1.02)
    ax.legend(loc="center right", fontsize=8)
    ax.set_title("Difficulty against level number")
    fig.tight_layout()
    fig.savefig(os.path.join(docs_dir, "difficulty.png"), dpi=90, metadata={"Software": None})
    plt.close(fig)

    first = [r for r in rows if r["level"] <= 100]
    colours = {"lesson": "tab:gray", "intro": "tab:green", "rest": "tab:olive", "normal": "tab:blue",
               "hard": "tab:orange", "peak": "tab:red"}
    fig, ax = plt.subplots(figsize=(11, 4))
    ax.bar([r["level"] for r in first], [1 - r["greedy"] for r in first],
           color=[colours[r["kind"]] for r in first])
    ax.plot([r["level"] for r in first], [1 - r["random"] for r in first], color="black", lw=1,
            label="random bot")
    for k, c in colours.items():
        ax.bar([0], [0], color=c, label=k)
    ax.set_xlabel("level")
    ax.set_ylabel("share of greedy plays lost")
    ax.set_ylim(0, 1.02)
    ax.set_xlim(0, 101)
    ax.legend(ncol=4, loc="upper left", fontsize=8)
    ax.set_title("The first hundred levels: hard levels followed by rests")
    fig.tight_layout()
    fig.savefig(os.path.join(docs_dir, "ramp.png"), dpi=90, metadata={"Software": None})
    plt.close(fig)

    moves = [r for r in rows if not r["timed"]]
    fig, ax = plt.subplots(figsize=(11, 4))
    ax.plot([r["level"] for r in moves], rolling([r["limit"] for r in moves], 101), label="moves given")
    ax.plot([r["level"] for r in moves], rolling([r["left"] for r in moves], 101),
            label="median moves left at a greedy win")
    ax.plot([r["level"] for r in moves], rolling([r["used"] for r in moves], 101),
            label="median moves used by the greedy bot")
    ax.set_xlabel("level")
    ax.set_ylabel("moves (mean of 101 levels)")
    ax.legend()
    ax.set_title("Moves along the levels (levels limited by moves)")
    fig.tight_layout()
    fig.savefig(os.path.join(docs_dir, "moves.png"), dpi=90, metadata={"Software": None})
    plt.close(fig)
