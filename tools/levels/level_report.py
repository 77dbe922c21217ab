"""The level report: docs/levels/report.md, a table per level, and the plots of difficulty."""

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
    for row in lines[grid_at:grid_at + y]:
        for cell in row.split(" "):
            types.add(int(cell.split(",")[0]))
    return mode, timed, x, y, colors, sorted(types - {10})


def kind(n):
    return "lesson" if n < ld.FIRST_LEVEL else ld.kind_of(n)


def rolling(values, width):
    out = []
    for i in range(len(values)):
        lo = max(0, i - width // 2)
        chunk = values[lo:lo + width]
        out.append(sum(chunk) / len(chunk))
    return out


def write(docs_dir, results, designs, levels_dir, last):
    os.makedirs(docs_dir, exist_ok=True)
    rows = []
    for n in range(1, last + 1):
        g, r = results.get((n, "greedy")), results.get((n, "random"))
        if g is None or r is None:
            continue
        mode, timed, x, y, colors, types = read_level(os.path.join(levels_dir, f"{n}.txt"))
        rows.append(dict(level=n, kind=kind(n), mode=ld.MODE_NAMES[mode], timed=timed, size=f"{x}x{y}",
                         colors=colors, obstacles=", ".join(CELL_NAMES.get(t, str(t)) for t in types) or "-",
                         limit=g["limit"], greedy=g["win_rate"], random=r["win_rate"], left=g["median_left"],
                         used=g["median_used"], stars=g["mean_stars"],
                         shape=designs[n].shape if n in designs else "lesson"))
    plots(docs_dir, rows)
    with open(os.path.join(docs_dir, "report.md"), "w") as f:
        f.write(summary(rows))
        f.write("\n## Every level\n\n")
        f.write("Win rates are over 20 seeded plays of each bot; moves left (or seconds, for a timed level) "
                "is the median over the greedy bot's wins.\n\n")
        f.write("| level | kind | mode | size | colours | obstacles | limit | greedy win | random win "
                "| moves left | stars |\n")
        f.write("|---:|---|---|---|---:|---|---:|---:|---:|---:|---:|\n")
        for row in rows:
            limit = f"{row['limit']} s" if row["timed"] else str(row["limit"])
            f.write(f"| {row['level']} | {row['kind']} | {row['mode']} | {row['size']} | {row['colors']} "
                    f"| {row['obstacles']} | {limit} | {row['greedy']:.0%} | {row['random']:.0%} "
                    f"| {row['left']:g} | {row['stars']:.1f} |\n")


def summary(rows):
    out = ["# The levels: how winnable they are\n",
           "Written by `make levels` (tools/levels/make_levels.py); do not edit by hand.\n"]
    never = [r["level"] for r in rows if r["greedy"] == 0]
    out.append(f"{len(rows)} levels played. Levels no play of the greedy bot won: "
               f"{', '.join(map(str, never)) if never else 'none'}.\n")
    out.append("| kind | levels | greedy win (median) | greedy win (lowest) | random win (median) |")
    out.append("|---|---:|---:|---:|---:|")
    for k in ["lesson", "intro", "rest", "normal", "hard", "peak"]:
        sel = [r for r in rows if r["kind"] == k]
        if sel:
            out.append(f"| {k} | {len(sel)} | {statistics.median(r['greedy'] for r in sel):.0%} "
                       f"| {min(r['greedy'] for r in sel):.0%} | {statistics.median(r['random'] for r in sel):.0%} |")
    out.append("")
    out.append("| levels | greedy win | random win | limit (moves levels) | moves left |")
    out.append("|---|---:|---:|---:|---:|")
    for lo in [1, 101, 501, 1001, 2001, 3001, 4001]:
        hi = {1: 100, 101: 500, 501: 1000}.get(lo, lo + 999)
        sel = [r for r in rows if lo <= r["level"] <= hi]
        if not sel:
            continue
        moves = [r for r in sel if not r["timed"]]
        out.append(f"| {lo}-{hi} | {statistics.mean(r['greedy'] for r in sel):.0%} "
                   f"| {statistics.mean(r['random'] for r in sel):.0%} "
                   f"| {statistics.mean(r['limit'] for r in moves):.1f} "
                   f"| {statistics.mean(r['left'] for r in moves):.1f} |")
    out.append("")
    modes = {}
    for r in rows:
        modes[r["mode"]] = modes.get(r["mode"], 0) + 1
    out.append("Modes: " + ", ".join(f"{m} {c}" for m, c in sorted(modes.items())) +
               f"; timed levels: {sum(r['timed'] for r in rows)}.\n")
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
    rand = [1 - r["random"] for r in rows]

    fig, ax = plt.subplots(figsize=(11, 4.5))
    ax.scatter(levels, greedy, s=2, alpha=0.25, color="tab:blue")
    ax.plot(levels, rolling(greedy, 101), color="tab:blue", label="greedy bot: share of plays lost (mean of 101)")
    ax.plot(levels, rolling(rand, 101), color="tab:red", label="random bot: share of plays lost (mean of 101)")
    ax.set_xlabel("level")
    ax.set_ylabel("difficulty: share of plays lost")
    ax.set_ylim(-0.02, 1.02)
    ax.legend(loc="lower right")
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
