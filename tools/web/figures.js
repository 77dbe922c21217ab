// The browser build's figures against their budgets: the download (the page's files compressed
// with gzip as a server sends them), the first frame in headless Chromium after the page's load,
// a board frame drawn whole by our own drawing against the native own-drawing frame
// (pelmora-bench's BM_BoardScreenFrame, when build/bin/pelmora-bench exists), and the memory.
// `node figures.js [--root build-web/web] [--bench build/bin/pelmora-bench] [--runs 3]`
"use strict";
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const { execFileSync } = require("child_process");
const { openBrowser } = require("./browser");

const args = process.argv.slice(2);
const opt = (name, fallback) => (args.indexOf(name) >= 0 ? args[args.indexOf(name) + 1] : fallback);
const repo = path.join(__dirname, "..", "..");
const ROOT = path.resolve(opt("--root", path.join(repo, "build-web/web")));
const BENCH = path.resolve(opt("--bench", path.join(repo, "build/bin/pelmora-bench")));
const RUNS = Number(opt("--runs", "3"));
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const MB = 1024 * 1024;

async function firstFrame() {
  const b = await openBrowser(ROOT);
  try {
    const page = b.context.pages()[0] || (await b.context.newPage());
    await page.goto(b.url);
    await page.waitForFunction(() => window.pelmora.firstFrameAt > 0, null, { timeout: 60000, polling: 50 });
    return await page.evaluate(() => ({ sinceLoad: window.pelmora.firstFrameAt - window.pelmora.loadedAt,
                                  sinceStart: window.pelmora.firstFrameAt }));
  } finally {
    await b.close();
  }
}

// The board of level 1 behind the how-to-play window, drawn whole every turn at 720 x 1280, by
// WebGL ("driver": the main thread's share only, the GPU process draws after it) or by our own
// drawing ("own", shown on the canvas by SDL's copy of the pixels).
async function boardFrame(drawing) {
  const b = await openBrowser(ROOT, { viewport: { width: 720, height: 1280 } });
  try {
    const page = b.context.pages()[0] || (await b.context.newPage());
    await page.goto(b.url + (drawing === "own" ? "?drawing=own" : ""));
    await page.waitForFunction(() => window.pelmora.started, null, { timeout: 60000, polling: 100 });
    await page.waitForFunction(() => window.pelmora.probe("windows").windows.some((w) => w.name === "DadadWnd"),
                               null, { timeout: 60000, polling: 200 });
    await page.waitForTimeout(3000);
    await page.evaluate(() => { window.Module.pelmoraRedrawEachTurn = true; window.pelmora.turns = []; });
    await page.waitForTimeout(3000);
    const turns = await page.evaluate(() => window.pelmora.turns.slice());
    const cdp = await b.context.newCDPSession(page);
    await cdp.send("Performance.enable");
    const metrics = (await cdp.send("Performance.getMetrics").catch(() => ({ metrics: [] }))).metrics;
    const js = (metrics.find((m) => m.name === "JSHeapTotalSize") || { value: 0 }).value;
    const wasm = await page.evaluate(() => window.Module.HEAP8.length);
    return { frameMs: median(turns), frames: turns.length, wasm, js };
  } finally {
    await b.close();
  }
}

function nativeFrameMs() {
  if (!fs.existsSync(BENCH)) return null;
  const out = path.join(require("os").tmpdir(), `pelmora-bench-${process.pid}.json`);
  execFileSync(BENCH, ["--benchmark_filter=BM_BoardScreenFrame$", `--benchmark_out=${out}`,
                       "--benchmark_out_format=json"], { stdio: "ignore" });
  const b = JSON.parse(fs.readFileSync(out, "utf8")).benchmarks.find((x) => x.name === "BM_BoardScreenFrame");
  fs.rmSync(out, { force: true });
  return b ? b.real_time * (b.time_unit === "ms" ? 1 : b.time_unit === "us" ? 1e-3 : 1e-6) : null;
}

(async () => {
  const files = ["index.html", "pelmora-page.js", "pelmora.js", "pelmora.wasm", "pelmora.data"];
  let raw = 0, gz = 0;
  for (const f of files) {
    const bytes = fs.readFileSync(path.join(ROOT, f));
    raw += bytes.length;
    gz += zlib.gzipSync(bytes, { level: 9 }).length;
  }
  const starts = [];
  for (let i = 0; i < RUNS; ++i) starts.push(await firstFrame());
  const webgl = await boardFrame("driver");
  const board = await boardFrame("own");
  const native = nativeFrameMs();
  const versus = (ms) => (native ? `; native ${native.toFixed(2)} ms, ${(ms / native).toFixed(2)}x` : "; no native bench");
  const rows = [
    ["download (gzip)", `${(gz / MB).toFixed(2)} MB (${(raw / MB).toFixed(2)} MB raw)`, "<= 15 MB", gz <= 15 * MB],
    ["first frame after load", `${median(starts.map((s) => s.sinceLoad)).toFixed(0)} ms ` +
       `(${median(starts.map((s) => s.sinceStart)).toFixed(0)} ms after navigation)`, "<= 1500 ms",
     median(starts.map((s) => s.sinceLoad)) <= 1500],
    ["board frame, WebGL", `${webgl.frameMs.toFixed(2)} ms (median of ${webgl.frames})` + versus(webgl.frameMs),
     "<= 2x native", native ? webgl.frameMs <= 2 * native : null],
    ["board frame, own drawing", `${board.frameMs.toFixed(2)} ms (median of ${board.frames})` + versus(board.frameMs),
     "<= 2x native", native ? board.frameMs <= 2 * native : null],
    ...[["WebGL", webgl], ["own drawing", board]].map(([name, m]) =>
      [`memory, ${name}`, `${((m.wasm + m.js) / MB).toFixed(0)} MB (wasm ${(m.wasm / MB).toFixed(0)} MB, ` +
         `JS ${(m.js / MB).toFixed(0)} MB)`, "<= 256 MB", m.wasm + m.js <= 256 * MB]),
  ];
  for (const [name, value, budget, ok] of rows)
    console.log(`${name.padEnd(26)} ${value.padEnd(62)} ${budget.padEnd(14)} ${ok === null ? "-" : ok ? "ok" : "OVER"}`);
})().catch((e) => { console.error(e); process.exit(1); });
