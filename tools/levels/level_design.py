"""The design of one level: its place on the difficulty ramp, its mode, its board and its goal.

Everything here is drawn from a random generator seeded with the level number and the attempt, so
the same number always gives the same design. The moves (or seconds) and the three-star score are
left open: the calibration in make_levels.py sets them from the bot's plays.
"""

import math
import random
from dataclasses import dataclass, field

# Cell types of the level text.
HOLE, NORMAL, ICE, BOX, BOX2, SUPER_BOX, POISON = 0, 10, 13, 14, 15, 17, 18
CLOUD, CLOUD_BOX, CLOUD_POISON = 20, 25, 28
CLOUD2, CLOUD2_BOX, CLOUD2_BOX2, CLOUD2_POISON = 60, 64, 65, 68

# Modes.
SCORE, FALL, COLLECT, COLLECT_CLOUD, COLLECT_ICE, COLLECT_BOOM = range(6)
MODE_NAMES = ["score", "fall", "collect", "cloud", "ice", "bomb"]

FIRST_LEVEL = 7  # levels 1 to 6 are the lessons, written by hand
LAST_LEVEL = 5000

# Every new element comes alone on a gentle level of its own (an "intro"), one at a time; from its
# level on it may appear anywhere it fits. The lessons brought the six modes, the floor layers (20,
# 60), ice (13, on ice levels) and holes. The first 500 levels bring the obstacles, the fifth and
# sixth colour, the clock with each mode, the shapes of board and the obstacles with each mode;
# rarer combinations follow, something new every 50 to 100 levels up to level 1000 and now and
# then after it.
INTRODUCTIONS = {
    8: "box",
    12: "timed_score",
    16: "box2",
    26: "colors5",
    31: "poison",
    37: "fall_boxes",
    43: "superbox",
    50: "cloud_box",
    57: "shape_asym",
    64: "timed_collect",
    72: "ice_obstacles",
    80: "cloud2_box",
    89: "fall_colour",
    98: "two_obstacles",
    108: "cloud_poison",
    119: "shape_ring",
    131: "bomb_obstacles",
    144: "timed_cloud",
    158: "cloud2_box2",
    173: "colors6",
    189: "shape_islands",
    206: "cloud2_poison",
    224: "timed_fall",
    243: "collect_random",
    263: "shape_diagonal",
    284: "timed_ice",
    306: "cloud_plain",
    330: "timed_bomb",
    356: "fall_two_pieces",
    390: "three_goals",
    430: "ice_poison",
    470: "timed_obstacles",
    520: "bomb_poison",
    590: "two_floor_obstacles",
    660: "fall_shapes",
    740: "timed_shapes",
    820: "wide_boards",
    900: "ice_thick",
    980: "bomb_many",
    1300: "fall_heavy",
    1750: "timed_six_colours",
    2300: "three_goals_six_colours",
    3000: "peak_ice",
    3800: "islands_fall",
}
# The obstacle each obstacle element brings, and the mode an element is shown in.
OBSTACLE_OF = {"box": 14, "box2": 15, "poison": 18, "superbox": 17, "cloud_box": 25, "cloud2_box": 64,
               "cloud_poison": 28, "cloud2_box2": 65, "cloud2_poison": 68}
INTRODUCTION_MODE = {
    "box": 0, "timed_score": 0, "box2": 2, "colors5": 2, "poison": 0, "fall_boxes": 1,
    "superbox": 2, "cloud_box": 3, "shape_asym": 2, "timed_collect": 2, "ice_obstacles": 4, "cloud2_box": 3,
    "fall_colour": 1, "two_obstacles": 0, "cloud_poison": 3, "shape_ring": 4, "bomb_obstacles": 5,
    "timed_cloud": 3, "cloud2_box2": 3, "colors6": 0, "shape_islands": 2, "cloud2_poison": 3,
    "timed_fall": 1, "collect_random": 2, "shape_diagonal": 3, "timed_ice": 4, "cloud_plain": 3,
    "timed_bomb": 5, "fall_two_pieces": 1, "three_goals": 2, "ice_poison": 4, "timed_obstacles": 0,
    "bomb_poison": 5, "two_floor_obstacles": 3, "fall_shapes": 1, "timed_shapes": 2, "wide_boards": 0,
    "ice_thick": 4, "bomb_many": 5, "fall_heavy": 1, "timed_six_colours": 0, "three_goals_six_colours": 2,
    "peak_ice": 4, "islands_fall": 1,
}
INTRODUCED_AT = {what: at for at, what in INTRODUCTIONS.items()}

# Cell types of the obstacles, by the element that brings each.
PLAIN_OBSTACLES = [BOX, BOX2, SUPER_BOX, POISON]
FLOOR_OBSTACLES = [CLOUD_BOX, CLOUD2_BOX, CLOUD2_BOX2, CLOUD_POISON, CLOUD2_POISON]


def known(level, element):
    """Whether `element` (an element name or an obstacle's cell type) is known by `level`: it was
    introduced on this level or before (the lessons' elements always are)."""
    if isinstance(element, int):
        names = [n for n, t in OBSTACLE_OF.items() if t == element]
        if not names:
            return True
        element = names[0]
    return level >= INTRODUCED_AT.get(element, 0)


def _rhythm():
    """The kind of every level: runs of normal levels with a hard level after three to six of them
    and a rest after every hard one, a peak (followed by two rests) every 35 to 65 levels, in a
    rhythm drawn once so that no fixed period repeats; introductions take their own levels."""
    rng = random.Random(20270102)
    kinds = {}
    n = FIRST_LEVEL
    until_hard = rng.randint(3, 6)
    until_peak = rng.randint(35, 65)
    after = []  # kinds owed after a hard level or a peak
    while n <= LAST_LEVEL:
        if n in INTRODUCTIONS:
            kinds[n] = "intro"
        elif after:
            kinds[n] = after.pop(0)
        elif until_peak <= 0 and n > 40:
            kinds[n] = "peak"
            after = ["rest", "rest"]
            until_peak = rng.randint(35, 65)
            until_hard = rng.randint(3, 6)
        elif until_hard <= 0:
            kinds[n] = "hard"
            after = ["rest"]
            until_hard = rng.randint(3, 6)
        else:
            kinds[n] = "normal"
            until_hard -= 1
        until_peak -= 1
        n += 1
    return kinds


KINDS = _rhythm()


def kind_of(level):
    return KINDS.get(level, "lesson")


def trend(level):
    """How far along the ramp a level is, 0 at the first generated level to 1 at the last: quick at
    first, then rising evenly to the last level so that every stretch asks a little more."""
    early = min(1.0, math.log(level / FIRST_LEVEL) / math.log(LAST_LEVEL / FIRST_LEVEL)) ** 0.85
    even = ((level - FIRST_LEVEL) / (LAST_LEVEL - FIRST_LEVEL)) ** 1.3
    return min(1.0, 0.4 * early + 0.6 * even)


# The share of plays the greedy bot should win at a person's pace, by kind: the calibration sets the
# moves (or seconds) so that it does on its own plays, and the validation checks at least the floor
# on other plays.
# The last stretches ask a little more again (LATE_DROP off every target but an introduction's at the
# last level, from nothing at LATE_FROM): the planning player, who wins more than the greedy bot,
# finds them only a little harder for each step the greedy bot's targets fall.
LATE_FROM = 3250
LATE_DROP = 0.09


def target_win_rate(level):
    t = trend(level)
    late = LATE_DROP * max(0.0, (level - LATE_FROM) / (LAST_LEVEL - LATE_FROM)) ** 1.5
    target = {"intro": 0.97, "rest": 0.97 - 0.15 * t, "normal": 0.95 - 0.44 * t, "hard": 0.82 - 0.42 * t,
              "peak": 0.62 - 0.30 * t}[kind_of(level)]
    return target if kind_of(level) == "intro" else target - late


def floor_win_rate(level):
    return {"intro": 0.6, "rest": 0.5, "normal": 0.4, "hard": 0.25, "peak": 0.2}[kind_of(level)]


# How much a kind asks beyond the trend: its goals and obstacles.
STRAIN = {"intro": -0.3, "rest": -0.25, "normal": 0.0, "hard": 0.15, "peak": 0.25}


@dataclass
class Design:
    level: int
    attempt: int
    kind: str
    mode: int
    timed: bool
    x: int
    y: int
    colors: int
    grid: list  # y rows of x cell types
    kinds: list = field(default_factory=list)   # FALL and COLLECT goal kinds
    counts: list = field(default_factory=list)  # and their counts
    other: int = 3  # ice melt points, bombs to clear, or the score level's unused parameter
    score_goal: int = 0  # the three-star score of a score level
    shape: str = ""
    layout: str = ""
    family: str = "full"
    variant: int = 0

    def obstacles(self):
        """The cell types on the board other than plain cells and holes, in order."""
        return sorted({c for row in self.grid for c in row} - {HOLE, NORMAL})

    def text(self, limit, star3):
        lines = [f"mode {self.mode}", f"size {self.x}/{self.y}",
                 f"limit {1 if self.timed else 0}/{limit}", f"color x {self.colors}", f"star 0/0/{star3}"]
        if self.mode in (SCORE, COLLECT_ICE):
            lines.append(f"other {self.other}")
        elif self.mode in (FALL, COLLECT):
            lines.append("goal x " + "/".join(map(str, self.kinds)))
            lines.append("count x " + "/".join(map(str, self.counts)))
        elif self.mode == COLLECT_CLOUD:
            lines.append("cloud x")
        elif self.mode == COLLECT_BOOM:
            lines.append("boom x")
            lines.append(f"boom {self.other}/0")
        lines += [" ".join(map(str, row)) for row in self.grid]
        return "\n".join(lines) + "\n"


# --- Board outlines -------------------------------------------------------------------------------
# An outline keeps the board in one piece (diagonal steps join cells), leaves no row or column
# empty and keeps at least half of its cells. Families come as they are introduced: the mirrored
# shapes with a few holes, asymmetric boards with bites taken out, rings round a hollow middle,
# islands joined by narrow paths and diagonal boards.

MIRRORED = ["corners", "notches", "diamond", "hollow", "pillars", "hourglass", "steps", "windows", "arch"]


def families(level, mode):
    out = ["full", "holes"]  # the lessons brought holes
    for family in ("asym", "ring", "islands", "diagonal"):
        if known(level, "shape_" + family):
            out.append(family)
    if mode == FALL and not known(level, "fall_shapes"):
        out = out[:2]  # pieces meet the other shapes later
    if mode == FALL and not known(level, "islands_fall") and "islands" in out:
        out.remove("islands")
    return out


def mirrored(rng, m, x, y):
    shape = rng.choice(MIRRORED)
    half = (x + 1) // 2

    def hole(r, c):
        if 0 <= r < y and 0 <= c < x:
            m[r][c] = 0
            m[r][x - 1 - c] = 0

    if shape == "corners":
        k = rng.choice([1, 1, 2])
        for r in range(k):
            for c in range(k - r):
                hole(r, c)
                hole(y - 1 - r, c)
    elif shape == "notches":
        r = rng.randrange(2, y - 2)
        hole(r, 0)
        if rng.random() < 0.5:
            hole(r + 1, 0)
    elif shape == "diamond":
        k = min(half - 1, y // 2 - 1, rng.choice([2, 3]))
        for r in range(k):
            for c in range(k - r):
                hole(r, c)
                hole(y - 1 - r, c)
    elif shape == "hollow":
        cr, cc = y // 2, x // 2
        hole(cr, cc)
        if y % 2 == 0:
            hole(cr - 1, cc)
        if x % 2 == 0:
            hole(cr, cc - 1)
    elif shape == "pillars":
        c = rng.choice([1, 2]) if x >= 7 else 1
        for r in range(y // 2 - 1, y // 2 + 1):
            hole(r, c)
    elif shape == "hourglass":
        r = y // 2
        hole(r, 0)
        hole(r - 1, 0)
        if x >= 8:
            hole(r, 1)
    elif shape == "steps":
        hole(y - 1, 0)
        hole(y - 2, 0)
        hole(0, 0)
    elif shape == "windows":
        r = rng.randrange(2, y - 3)
        c = rng.choice([1, 2]) if x >= 8 else 1
        hole(r, c)
        hole(r + 1, c)
    elif shape == "arch":
        for r in range(y - 2, y):
            for c in range(x // 2 - (1 if x % 2 == 0 else 0), x // 2 + 1):
                m[r][c] = 0
    return shape


def bites(rng, m, x, y, count):
    """Holes of one to five cells bitten out at random places, edges more often than the middle."""
    for _ in range(count):
        r, c = rng.randrange(y), rng.randrange(x)
        if rng.random() < 0.6:
            if rng.random() < 0.5:
                c = rng.choice([0, x - 1])
            else:
                r = rng.choice([0, y - 1])
        for _ in range(rng.randint(1, 5)):
            if 0 <= r < y and 0 <= c < x:
                m[r][c] = 0
            dr, dc = rng.choice([(0, 1), (1, 0), (0, -1), (-1, 0), (1, 1), (-1, 1)])
            r, c = r + dr, c + dc


def outline(rng, x, y, strain, level, mode, family=None):
    """The shape's family and name, and the mask (1: a cell, 0: a hole)."""
    fams = families(level, mode)
    if family is None:
        weights = [{"full": 3 if strain < 0 else 1, "holes": 3, "asym": 4, "ring": 2, "islands": 2,
                    "diagonal": 2}[f] for f in fams]
        family = rng.choices(fams, weights)[0]
    for _ in range(20):
        m = [[1] * x for _ in range(y)]
        name = family
        if family == "holes":
            name = mirrored(rng, m, x, y)
        elif family == "asym":
            if rng.random() < 0.5:
                name = "asym-" + mirrored(rng, m, x, y)
            bites(rng, m, x, y, rng.randint(2, 5))
        elif family == "ring":
            # A hollow middle, the ring two or three cells wide, sometimes off centre or bitten.
            w = rng.choice([2, 2, 3])
            r0, c0 = w + rng.choice([0, 0, 1]), w + rng.choice([0, 0, 1])
            r1, c1 = y - w - rng.choice([0, 0, 1]), x - w - rng.choice([0, 0, 1])
            for r in range(r0, r1):
                for c in range(c0, c1):
                    m[r][c] = 0
            if rng.random() < 0.5:
                bites(rng, m, x, y, rng.randint(1, 3))
        elif family == "islands":
            # Two or three blocks side by side or one above the other, joined by paths of one or two
            # cells.
            m = [[0] * x for _ in range(y)]
            across = rng.random() < 0.5 if x >= 8 else False
            length = x if across else y
            parts = 3 if length >= 9 and rng.random() < 0.4 else 2
            gap = rng.choice([1, 2])
            size = (length - gap * (parts - 1)) // parts
            starts = [k * (size + gap) for k in range(parts)]
            for k, s0 in enumerate(starts):
                end = length if k == parts - 1 else s0 + size
                for i in range(s0, end):
                    for j in range(y if across else x):
                        r, c = (j, i) if across else (i, j)
                        m[r][c] = 1
                if k + 1 < parts:
                    width = rng.choice([1, 1, 2])
                    at = rng.randrange(0, (y if across else x) - width + 1)
                    for i in range(end, starts[k + 1]):
                        for j in range(at, at + width):
                            r, c = (j, i) if across else (i, j)
                            m[r][c] = 1
            if rng.random() < 0.5:
                bites(rng, m, x, y, rng.randint(1, 2))
        elif family == "diagonal":
            # A band from one corner to the other (or two bands crossing), its width drawn.
            w = rng.choice([2, 3, 3])
            slope = y / x
            down = rng.random() < 0.5
            cross = rng.random() < 0.3
            for r in range(y):
                for c in range(x):
                    cc = c if down else x - 1 - c
                    on = abs(r - cc * slope) <= w
                    if cross:
                        on = on or abs(r - (x - 1 - cc) * slope) <= w
                    m[r][c] = 1 if on else 0
            name = "diagonal-cross" if cross else "diagonal"
        cells = sum(map(sum, m))
        if (connected(m) and cells >= max(24, x * y // 2) and all(any(row) for row in m)
                and all(any(m[r][c] for r in range(y)) for c in range(x))):
            return family, name, m
    return "full", "full", [[1] * x for _ in range(y)]


def connected(m):
    cells = [(r, c) for r, row in enumerate(m) for c, v in enumerate(row) if v]
    if not cells:
        return False
    seen, todo = {cells[0]}, [cells[0]]
    while todo:
        r, c = todo.pop()
        for dr in (-1, 0, 1):
            for dc in (-1, 0, 1):
                n = (r + dr, c + dc)
                if n not in seen and 0 <= n[0] < len(m) and 0 <= n[1] < len(m[0]) and m[n[0]][n[1]]:
                    seen.add(n)
                    todo.append(n)
    return len(seen) == len(cells)


# --- Placing things on the board ------------------------------------------------------------------

def mirrored_spots(rng, m, count, rows=None, layout=None):
    """About `count` cells of the outline in mirrored pairs (a cell of the middle column alone), in
    one of a few pleasing layouts; a list of the pairs."""
    y, x = len(m), len(m[0])
    rows = rows if rows is not None else range(y)
    layout = layout or rng.choice(["scatter", "band", "columns", "ring", "diagonals", "blocks"])
    cells = []
    if layout == "band":
        r0 = rng.choice(list(rows))
        for r in (r0, r0 + 1):
            cells += [(r, c) for c in range(x)]
    elif layout == "columns":
        c0 = rng.randrange(0, (x + 1) // 2)
        cells = [(r, c0) for r in rows] + [(r, x - 1 - c0) for r in rows]
    elif layout == "ring":
        cr, cc = y // 2, x // 2
        cells = [(r, c) for r in rows for c in range(x) if max(abs(r - cr), abs(c - cc)) in (1, 2)]
    elif layout == "diagonals":
        cells = [(r, c) for r in rows for c in range(x) if c == r % x or c == x - 1 - r % x]
    elif layout == "blocks":
        r0 = rng.choice(list(rows))
        cells = [(r, c) for r in (r0, r0 + 1) for c in (0, 1, x - 2, x - 1)]
    else:
        cells = [(r, c) for r in rows for c in range(x)]
    cells = [(r, c) for (r, c) in cells if 0 <= r < y and r in rows and m[r][c]]
    # Pairs: a cell and its mirror image.
    pairs, seen = [], set()
    for r, c in cells:
        key = (r, min(c, x - 1 - c))
        if key not in seen:
            seen.add(key)
            pairs.append(key)
    rng.shuffle(pairs)
    groups, taken = [], 0
    for r, c in pairs:
        if taken >= count:
            break
        group = [(r, c)] if x - 1 - c == c else [(r, c), (r, x - 1 - c)]
        groups.append(group)
        taken += len(group)
    return layout, groups


def mask_of(d):
    """The board's outline as text: the same for two levels whose holes lie in the same cells."""
    return "/".join("".join("." if c == HOLE else "#" for c in row) for row in d.grid)


def signature(d):
    """What no two levels of the same five hundred share: the mode, the outline and the obstacles."""
    return (d.mode, mask_of(d), tuple(d.obstacles()))


def design(level, attempt=0, variant=0):
    """The design of `level`; each further attempt asks a little less, and another `variant` draws
    another board for the same demands."""
    rng = random.Random(level * 1009 + attempt * 7919)
    board_rng = random.Random(level * 1013 + attempt * 7927 + variant * 104729)
    kind = kind_of(level)
    soften = 0.8 ** attempt
    strain = STRAIN[kind] - 0.15 * attempt
    t = max(0.0, min(1.0, trend(level) + strain * 0.5)) * soften
    intro = INTRODUCTIONS.get(level)

    # The mode: each mode in turn over a shuffled round of six, so that none is away for long; an
    # introduction is shown in its own mode. A level is timed now and then once its mode has met
    # the clock.
    block = random.Random(level // 6 * 31 + 5)
    order = [SCORE, FALL, COLLECT, COLLECT_CLOUD, COLLECT_ICE, COLLECT_BOOM]
    block.shuffle(order)
    mode = INTRODUCTION_MODE[intro] if intro else order[level % 6]
    timed_name = "timed_" + MODE_NAMES[mode]
    if intro:
        timed = intro == timed_name
    else:
        timed = (known(level, timed_name) and kind != "peak" and rng.random() < 0.13
                 and (kind != "hard" or known(level, "timed_obstacles")))

    # The board grows from 6 x 7 to 9 x 9 along the ramp (wider and taller once wide boards are in).
    x = rng.choice([6, 7, 7]) if t < 0.15 else rng.choice([7, 7, 8, 8, 9]) if t < 0.6 else rng.choice([7, 8, 8, 9, 9])
    y = max(6, min(10, x + rng.choice([0, 1, 1, 2]) - (1 if x == 9 else 0)))
    if known(level, "wide_boards") and intro != "wide_boards" and rng.random() < 0.15 or intro == "wide_boards":
        x, y = rng.choice([(10, 8), (10, 9), (9, 10), (10, 10)])
    # Colours: four on gentle levels, five and then six once they are in.
    if not known(level, "colors5") or t < 0.12:
        colors = 4
    elif t < 0.45 or not known(level, "colors6"):
        colors = rng.choice([4, 5, 5])
    else:
        colors = rng.choice([5, 5, 5, 6]) if kind in ("hard", "peak") else rng.choice([4, 5, 5, 5])
    if kind in ("rest", "intro"):
        colors = min(colors, 5)
    if timed and colors == 6 and not known(level, "timed_six_colours"):
        colors = 5
    if intro == "colors5":
        colors = 5
    elif intro in ("colors6", "timed_six_colours", "three_goals_six_colours"):
        colors = 6

    # The outline: a plain board for most introductions, the new shape for a shape's.
    if intro and intro.startswith("shape_"):
        family, shape, m = outline(board_rng, x, y, strain, level, mode, intro[len("shape_"):])
    elif intro in ("fall_shapes", "islands_fall"):
        family, shape, m = outline(board_rng, x, y, strain, level, mode,
                                   "islands" if intro == "islands_fall" else "asym")
    elif intro and intro != "timed_shapes" and variant == 0:
        family, shape, m = "full", "full", [[1] * x for _ in range(y)]
    else:
        family, shape, m = outline(board_rng, x, y, strain, level, mode)
        if timed and family not in ("full", "holes") and not known(level, "timed_shapes"):
            family, shape, m = outline(board_rng, x, y, strain, level, mode, "holes")
    grid = [[NORMAL if v else HOLE for v in row] for row in m]
    d = Design(level, attempt, kind, mode, timed, x, y, colors, grid, shape=shape)
    d.family = family
    d.variant = variant
    cells = sum(map(sum, m))

    def count(cell):
        return sum(row.count(cell) for row in grid)

    def place(types, count, rows=None, layout=None):
        # A pair takes one type, so that the obstacles stand mirrored; several types take turns.
        lay, groups = mirrored_spots(board_rng, m, count, rows, layout)
        for k, group in enumerate(groups):
            # On a board that is not mirrored a cell whose mirror image is a hole stands alone.
            group = [(r, c) for r, c in group if grid[r][c] != HOLE]
            if group and all(grid[r][c] == NORMAL for r, c in group):
                for r, c in group:
                    grid[r][c] = types[k % len(types)] if isinstance(types, list) else types
        return lay

    plain = [o for o in PLAIN_OBSTACLES if known(level, o)]
    if mode == COLLECT_ICE:
        plain = [o for o in plain if known(level, "ice_obstacles") and (o != POISON or known(level, "ice_poison"))]
    elif mode == COLLECT_BOOM:
        plain = [o for o in plain if known(level, "bomb_obstacles") and (o != POISON or known(level, "bomb_poison"))]
    elif mode == COLLECT_CLOUD:
        plain = [o for o in plain if known(level, "cloud_plain")]
    if timed and not known(level, "timed_obstacles"):
        plain = []
    two = known(level, "two_obstacles") and t >= 0.3
    gentle = intro is not None
    if gentle:
        t = min(t, 0.1)
    new_obstacle = OBSTACLE_OF.get(intro)

    if new_obstacle is not None:
        # The new obstacle alone, a few of it, on a gentle board (a floor obstacle is a floor too).
        d.layout = place(new_obstacle, 6, rows=range(1, y - 1))
        if mode == COLLECT:
            d.kinds, d.counts = [1, 2], [12, 12]
    elif mode == FALL:
        # Pieces fall straight down and never slide: only boxes, which break, stand in a column.
        boxes = [o for o in (BOX, BOX2) if known(level, o)] if known(level, "fall_boxes") else []
        n = 4 if intro == "fall_boxes" else 0 if gentle else int(round(t * 8))
        if intro == "fall_heavy":
            n = 10
        if n and boxes:
            d.layout = place(board_rng.sample(boxes, k=1), n, rows=range(1, y - 2))
        pieces = 2 if gentle else max(2, int(round(2 + t * 6)))
        if intro == "fall_heavy":
            pieces = 8
        both = known(level, "fall_two_pieces") and (intro == "fall_two_pieces" or (not gentle and rng.random() < 0.5))
        if both:
            d.kinds, d.counts = [0, 1], [pieces - pieces // 2, max(1, pieces // 2)]
        else:
            d.kinds, d.counts = [rng.choice([0, 1])], [pieces]
        if known(level, "fall_colour") and (intro == "fall_colour" or (not gentle and t > 0.3 and rng.random() < 0.5)):
            d.kinds.append(rng.randrange(2, colors + 1))  # kinds 0 and 1 are the pieces here
            d.counts.append(12 if gentle else int(15 + t * 30))
    elif mode == COLLECT_CLOUD:
        floor_types = [CLOUD] + ([CLOUD2] if t > 0.1 or level > 30 else [])
        floor_obst = [o for o in FLOOR_OBSTACLES if known(level, o)]
        k = int(round(8 + t * 26))
        d.layout = place(floor_types, k, rows=range(0, y))
        for _ in range(5):
            if count(CLOUD) + count(CLOUD2) >= max(4, k // 2):
                break
            place(floor_types, k, rows=range(0, y), layout="scatter")  # the layout had no room
        if floor_obst and not gentle and t > 0.05 and (not timed or known(level, "timed_obstacles")):
            many = known(level, "two_floor_obstacles") and t >= 0.4 and rng.random() < 0.6
            place(board_rng.sample(floor_obst, k=min(len(floor_obst), 2 if many else 1)),
                  int(round(2 + t * 8)), rows=range(1, y))
        if intro == "two_floor_obstacles":
            place(board_rng.sample(floor_obst, k=2), 6, rows=range(1, y))
        if plain and (intro == "cloud_plain" or (not gentle and t > 0.35 and rng.random() < 0.5)):
            place(board_rng.sample(plain, k=1), 4 if gentle else int(round(t * 6)), rows=range(1, y))
    else:
        # Obstacles, more of them along the ramp, of one or (later) two kinds.
        n = int(round((2 + t * 14) * max(0.0, 1 + strain)))
        if intro in ("ice_obstacles", "bomb_obstacles", "ice_poison", "bomb_poison", "two_obstacles",
                     "timed_obstacles"):
            n = 6
            if intro in ("ice_poison", "bomb_poison"):
                plain = [POISON]
        elif gentle:
            n = 0
        if plain and n > 0:
            pick = board_rng.sample(plain, k=min(len(plain), 2 if intro == "two_obstacles" or (two and rng.random() < 0.5) and not gentle else 1))
            d.layout = place(pick, n, rows=range(1, y))
        if mode == COLLECT:
            most = 3 if known(level, "three_goals") else 2
            goals = 1 if t < 0.2 else rng.choice([1, 2, 2, 3][:3 if most == 2 else 4])
            if intro in ("three_goals", "three_goals_six_colours"):
                goals = 3
            colours = rng.sample(range(1, colors + 1), k=goals)
            if known(level, "collect_random") and (intro == "collect_random" or (not gentle and rng.random() < 0.15)):
                colours[-1] = 0  # a colour drawn when the level is loaded
            base = 18 + t * 50
            d.kinds = colours
            d.counts = [int(round(base * rng.uniform(0.7, 1.1) / math.sqrt(goals))) for _ in colours]
        elif mode == COLLECT_ICE:
            k = int(round(4 + t * 16))
            d.layout = place(ICE, k, rows=range(1, y))
            for _ in range(5):
                if count(ICE) >= max(3, k // 2):
                    break
                place(ICE, k - count(ICE), rows=range(1, y), layout="scatter")  # the layout had no room
            d.other = max(2, int(round(2 + t * 7 + rng.choice([0, 0, 1]))))
            if known(level, "ice_thick") and (intro == "ice_thick" or (not gentle and rng.random() < 0.2)):
                d.other += 2
            if known(level, "peak_ice") and (intro == "peak_ice" or kind == "peak"):
                place(ICE, 4, rows=range(1, y))
        elif mode == COLLECT_BOOM:
            d.other = int(round(8 + t * 22))
            if known(level, "bomb_many") and (intro == "bomb_many" or (not gentle and rng.random() < 0.2)):
                d.other += 8
    if mode == SCORE:
        # Dots to clear, 100 points each, more of them than the board holds.
        d.score_goal = 100 * int(round(cells * (1.0 + 3.0 * t) * (1 + 0.3 * strain) + 10))
    return d


def read_text(text):
    """The fields of a level text as the generator writes it (bare cells), or None where it is not
    one: the header, the goal lines of its mode and a grid of exactly its size."""
    try:
        lines = text.split("\n")
        if lines[-1] != "":
            return None
        lines = lines[:-1]
        head = [line.split(" ") for line in lines[:5]]
        if [h[0] for h in head] != ["mode", "size", "limit", "color", "star"] or head[3][1] != "x":
            return None
        f = {"mode": int(head[0][1])}
        f["x"], f["y"] = map(int, head[1][1].split("/"))
        timed, f["limit"] = map(int, head[2][1].split("/"))
        f["timed"] = timed == 1
        f["colors"] = int(head[3][2])
        star = head[4][1].split("/")
        if star[:2] != ["0", "0"]:
            return None
        f["star3"] = int(star[2])
        rest = lines[5:]
        mode = f["mode"]
        f["other"], f["kinds"], f["counts"] = 3, [], []
        if mode in (SCORE, COLLECT_ICE):
            key, value = rest.pop(0).split(" ")
            if key != "other":
                return None
            f["other"] = int(value)
        elif mode in (FALL, COLLECT):
            goal, count = rest.pop(0).split(" "), rest.pop(0).split(" ")
            if goal[:2] != ["goal", "x"] or count[:2] != ["count", "x"] or len(goal) != 3 or len(count) != 3:
                return None
            f["kinds"] = list(map(int, goal[2].split("/")))
            f["counts"] = list(map(int, count[2].split("/")))
            if len(f["kinds"]) != len(f["counts"]):
                return None
        elif mode == COLLECT_CLOUD:
            if rest.pop(0) != "cloud x":
                return None
        elif mode == COLLECT_BOOM:
            if rest.pop(0) != "boom x":
                return None
            key, value = rest.pop(0).split(" ")
            bombs, zero = value.split("/")
            if key != "boom" or zero != "0":
                return None
            f["other"] = int(bombs)
        else:
            return None
        grid = [list(map(int, row.split(" "))) for row in rest]
        if len(grid) != f["y"] or any(len(row) != f["x"] for row in grid):
            return None
        f["grid"] = grid
        return f
    except (IndexError, ValueError):
        return None


def write_text(f):
    """The level text of the fields `read_text` gives."""
    d = Design(0, 0, "", f["mode"], f["timed"], f["x"], f["y"], f["colors"], f["grid"], kinds=f["kinds"],
               counts=f["counts"], other=f["other"])
    return d.text(f["limit"], f["star3"])


def slack(level):
    """Moves given beyond the calibrated ones: the first levels are generous, the later ones tight."""
    t = trend(level)
    extra = {"intro": 3, "rest": 2}.get(kind_of(level), 0)
    return int(round(4 * (1 - t) ** 2)) + extra

