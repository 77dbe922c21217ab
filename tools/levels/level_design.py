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

# Each obstacle comes alone on a gentle level of its own before it is met among others; from its
# level on it may appear anywhere it fits. The lessons brought the floor layers (20, 60), ice
# (13, on ice levels) and holes.
INTRODUCTIONS = {
    7: BOX,
    9: BOX2,
    11: POISON,
    14: SUPER_BOX,
    16: CLOUD_BOX,
    19: CLOUD2_BOX,
    22: CLOUD_POISON,
    25: CLOUD2_BOX2,
    28: CLOUD2_POISON,
}
# The mode an introduction is shown in: obstacles on a floor level, the others on a score level.
INTRODUCTION_MODE = {BOX: SCORE, BOX2: COLLECT, POISON: SCORE, SUPER_BOX: COLLECT, CLOUD_BOX: COLLECT_CLOUD,
                     CLOUD2_BOX: COLLECT_CLOUD, CLOUD_POISON: COLLECT_CLOUD, CLOUD2_BOX2: COLLECT_CLOUD,
                     CLOUD2_POISON: COLLECT_CLOUD}
# The first timed level, alone with nothing new on its board.
FIRST_TIMED = 13

# Obstacles that keep dots from falling (used apart from the floor levels) and those on a floor.
PLAIN_OBSTACLES = [BOX, BOX2, SUPER_BOX, POISON]
FLOOR_OBSTACLES = [CLOUD_BOX, CLOUD2_BOX, CLOUD2_BOX2, CLOUD_POISON, CLOUD2_POISON]


def known(level, cell):
    """Whether `cell` has been introduced by `level` (the lesson types always are)."""
    for at, what in INTRODUCTIONS.items():
        if what == cell:
            return level >= at
    return True


# The pace of the ramp: within each ten levels a rest after each hard one, a hard level in the
# middle and a harder one at the end; every fiftieth level is a peak.
PACE = {1: "rest", 2: "normal", 3: "normal", 4: "normal", 5: "hard",
        6: "rest", 7: "normal", 8: "normal", 9: "normal", 0: "hard"}


def kind_of(level):
    if level in INTRODUCTIONS or level == FIRST_TIMED:
        return "intro"
    if level % 50 == 0:
        return "peak"
    return PACE[level % 10]


def trend(level):
    """How far along the ramp a level is, 0 at the first generated level to 1 at the last."""
    return min(1.0, math.log(level / FIRST_LEVEL) / math.log(LAST_LEVEL / FIRST_LEVEL)) ** 0.85


# The share of plays the greedy bot should win, by kind: the calibration sets the moves so that it
# does on its own plays, and the validation checks at least the floor on other plays.
def target_win_rate(level):
    t = trend(level)
    return {"intro": 0.97, "rest": 0.97 - 0.07 * t, "normal": 0.95 - 0.25 * t, "hard": 0.82 - 0.27 * t,
            "peak": 0.62 - 0.17 * t}[kind_of(level)]


def floor_win_rate(level):
    return {"intro": 0.6, "rest": 0.6, "normal": 0.5, "hard": 0.3, "peak": 0.2}[kind_of(level)]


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
# Every outline is mirrored left to right, keeps at least four cells in every row and column it
# uses, and stays in one piece.

def outline(rng, x, y, strain):
    shapes = ["full", "corners", "notches", "diamond", "ring", "pillars", "hourglass", "steps",
              "windows", "arch"]
    weights = [6, 4, 3, 2, 2, 2, 2, 2, 2, 2] if strain < 0 else [3, 3, 3, 3, 3, 3, 3, 2, 3, 3]
    shape = rng.choices(shapes, weights)[0]
    m = [[1] * x for _ in range(y)]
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
    elif shape == "ring":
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
        for r in range(min(3, y - 4)):
            hole(y - 1 - r, 0) if r < 2 else None
            hole(r, 0) if r < 1 else None
    elif shape == "windows":
        r = rng.randrange(2, y - 3)
        c = rng.choice([1, 2]) if x >= 8 else 1
        hole(r, c)
        hole(r + 1, c)
    elif shape == "arch":
        # The middle of the bottom rows is open: the board stands on two legs.
        for r in range(y - 2, y):
            for c in range(x // 2 - (1 if x % 2 == 0 else 0), x // 2 + 1):
                m[r][c] = 0
    if not connected(m) or any(sum(row) == 0 for row in m):
        return "full", [[1] * x for _ in range(y)]
    return shape, m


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


def design(level, attempt=0):
    rng = random.Random(level * 1009 + attempt * 7919)
    kind = kind_of(level)
    # Each further attempt asks a little less than the one before.
    soften = 0.8 ** attempt
    strain = STRAIN[kind] - 0.15 * attempt
    t = max(0.0, min(1.0, trend(level) + strain * 0.5)) * soften
    intro = INTRODUCTIONS.get(level)

    # The mode: each mode in turn over a shuffled round of six, so that none is away for long;
    # a score level now and then is timed.
    if intro is not None:
        mode = INTRODUCTION_MODE[intro]
    elif level == FIRST_TIMED:
        mode = SCORE
    else:
        block = random.Random(level // 6 * 31 + 5)
        order = [SCORE, FALL, COLLECT, COLLECT_CLOUD, COLLECT_ICE, COLLECT_BOOM]
        block.shuffle(order)
        mode = order[level % 6]
    timed = level == FIRST_TIMED or (
        intro is None and level > FIRST_TIMED + 5 and mode in (SCORE, COLLECT, COLLECT_CLOUD)
        and rng.random() < 0.22)

    # The board grows from 6 x 7 to 9 x 9 along the ramp.
    x = rng.choice([6, 7, 7]) if t < 0.15 else rng.choice([7, 7, 8, 8, 9]) if t < 0.6 else rng.choice([7, 8, 8, 9, 9])
    y = max(6, min(10, x + rng.choice([0, 1, 1, 2]) - (1 if x == 9 else 0)))
    # Colours: four on gentle levels, five soon, six on the hardest.
    if level < 40 or t < 0.12:
        colors = 4
    elif t < 0.45:
        colors = rng.choice([4, 5, 5])
    else:
        colors = rng.choice([5, 5, 5, 6]) if kind in ("hard", "peak") else rng.choice([4, 5, 5, 5])
    if kind in ("rest", "intro"):
        colors = min(colors, 5)

    if intro is not None or level == FIRST_TIMED:
        shape, m = "full", [[1] * x for _ in range(y)]
    else:
        shape, m = outline(rng, x, y, strain)
    grid = [[NORMAL if v else HOLE for v in row] for row in m]
    d = Design(level, attempt, kind, mode, timed, x, y, colors, grid, shape=shape)
    cells = sum(map(sum, m))

    def place(types, count, rows=None, layout=None):
        # A pair takes one type, so that the board stays mirrored; several types take turns.
        lay, groups = mirrored_spots(rng, m, count, rows, layout)
        for k, group in enumerate(groups):
            if all(grid[r][c] == NORMAL for r, c in group):
                for r, c in group:
                    grid[r][c] = types[k % len(types)] if isinstance(types, list) else types
        return lay

    avail = [o for o in PLAIN_OBSTACLES if known(level, o)]
    if intro is not None:
        # The new obstacle alone, a few of it, on a gentle board.
        if intro in FLOOR_OBSTACLES:
            d.layout = place(intro, 6, rows=range(1, y - 1))
        else:
            d.layout = place(intro, 6, rows=range(1, y - 1))
        if mode == COLLECT:
            d.kinds, d.counts = [1, 2], [12, 12]
    elif mode == FALL:
        # Pieces fall straight down and never slide: only boxes, which break, stand in a column.
        boxes = [o for o in (BOX, BOX2) if known(level, o)]
        n = int(round(t * 8)) if level > 20 else 0
        if n and boxes:
            d.layout = place(rng.sample(boxes, k=1), n, rows=range(1, y - 2))
        pieces = max(2, int(round(2 + t * 6)))
        if rng.random() < 0.5:
            d.kinds, d.counts = [0, 1], [pieces - pieces // 2, max(1, pieces // 2)]
        else:
            d.kinds, d.counts = [rng.choice([0, 1])], [pieces]
        if t > 0.3 and rng.random() < 0.5:
            d.kinds.append(rng.randrange(2, colors + 1))  # kinds 0 and 1 are the pieces here
            d.counts.append(int(15 + t * 30))
    else:
        # Obstacles, more of them along the ramp, of one or (later) two kinds.
        n = int(round((2 + t * 14) * max(0.0, 1 + strain)))
        if avail and n > 0 and level > 8 and level != FIRST_TIMED and mode != COLLECT_CLOUD:
            pick = rng.sample(avail, k=min(len(avail), 1 if t < 0.3 else rng.choice([1, 2])))
            d.layout = place(pick, n, rows=range(1, y))
        if mode == COLLECT:
            goals = 1 if t < 0.2 else rng.choice([1, 2, 2, 3])
            colours = rng.sample(range(1, colors + 1), k=goals)
            if rng.random() < 0.15:
                colours[-1] = 0  # a colour drawn when the level is loaded
            base = 18 + t * 50
            d.kinds = colours
            d.counts = [int(round(base * rng.uniform(0.7, 1.1) / math.sqrt(goals))) for _ in colours]
        elif mode == COLLECT_CLOUD:
            floor_types = [CLOUD] + ([CLOUD2] if t > 0.1 else [])
            floor_obst = [o for o in FLOOR_OBSTACLES if known(level, o)]
            k = int(round(8 + t * 26))
            d.layout = place(floor_types, k, rows=range(0, y))
            if floor_obst and t > 0.05:
                place(rng.sample(floor_obst, k=1 if t < 0.4 else 2), int(round(2 + t * 8)), rows=range(1, y))
            if avail and t > 0.35 and rng.random() < 0.5:
                place(rng.sample(avail, k=1), int(round(t * 6)), rows=range(1, y))
        elif mode == COLLECT_ICE:
            k = int(round(4 + t * 10))
            d.layout = place(ICE, k, rows=range(1, y))
            d.other = max(2, int(round(2 + t * 5 + rng.choice([0, 0, 1]))))
        elif mode == COLLECT_BOOM:
            d.other = int(round(8 + t * 22))
    if mode == SCORE:
        # Dots to clear, 100 points each, more of them than the board holds.
        d.score_goal = 100 * int(round(cells * (1.0 + 3.0 * t) * (1 + 0.3 * strain) + 10))
    return d


def slack(level):
    """Moves given beyond the calibrated ones: the first levels are generous, the later ones tight."""
    t = trend(level)
    extra = {"intro": 3, "rest": 2}.get(kind_of(level), 0)
    return int(round(4 * (1 - t) ** 2)) + extra

