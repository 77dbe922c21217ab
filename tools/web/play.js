// What the page's tests share: the game read through the page's probe, a wait on it, and the
// path a player draws on the board.
"use strict";

const probe = (page, what) => page.evaluate((w) => window.pelmora.probe(w), what);

// Waits until `check` (run in Node on the probe's answers) gives a truthy value; returns it.
async function until(page, check, what, ms = 20000) {
  const end = Date.now() + ms;
  for (;;) {
    const got = await check();
    if (got) return got;
    if (Date.now() > end) throw new Error("timed out waiting for " + what);
    await page.waitForTimeout(100);
  }
}

async function windows(page) {
  return (await probe(page, "windows")).windows.map((w) => w.name);
}

const neighbours = (board, a, b) => {
  const ca = a % board.columns, ra = Math.floor(a / board.columns);
  const cb = b % board.columns, rb = Math.floor(b / board.columns);
  return a !== b && Math.abs(ca - cb) <= 1 && Math.abs(ra - rb) <= 1;
};

// A path of one colour through open cells: during a lesson every open cell, in an order that
// walks from neighbour to neighbour; after it, the longest walk found among dots of one colour.
function choosePath(board) {
  const open = board.cells.map((c, i) => i).filter((i) => board.cells[i].open);
  const walk = (cells, from, used) => {
    let best = [from];
    for (const next of cells)
      if (!used.has(next) && neighbours(board, from, next) &&
          board.cells[next].color === board.cells[from].color) {
        used.add(next);
        const rest = walk(cells, next, used);
        used.delete(next);
        if (rest.length + 1 > best.length) best = [from, ...rest];
        if (best.length >= Math.min(cells.length, 6)) return best;
      }
    return best;
  };
  const dots = open.filter((i) => board.cells[i].color >= 1 && board.cells[i].color <= 6);
  let best = [];
  for (const start of dots) {
    const path = walk(dots, start, new Set([start]));
    if (path.length > best.length) best = path;
    if (open.length < board.cells.length && path.length === open.length) return path;  // the lesson's
  }
  return best;
}

module.exports = { probe, until, windows, neighbours, choosePath };
