// The browser build's figures against their budgets: the download (the page's files compressed
// with gzip as a server sends them), the first frame in headless Chromium after the page's load,
// a board frame drawn whole by our own drawing and by WebGL against the native own-drawing frame
// of the same screen (pelmora-bench's BM_FirstLaunchScreenFrame, when build/bin/pelmora-bench
// exists; its board at rest, BM_BoardScreenFrame, beside it), and the memory.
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

// The first launch's screen, the board of level 1 behind the how-to-play window (the consent
// question answered, as the native driver has none), drawn whole every turn at 720 x 1280, by
// WebGL ("driver": the main thread's share only, the GPU process draws after it) or by our own
// drawing ("own", its pixels put on the canvas).
async function boardFrame(drawing) {
  const b = await openBrowser(ROOT, { viewport: { width: 720, height: 1280 } });
  try {
    const page = b.context.pages()[0] || (await b.context.newPage());
    await page.goto(b.url + (drawing === "own" ? "?drawing=own" : ""));
    await page.waitForFunction(() => window.pelmora.started, null, { timeout: 60000, polling: 100 });
    await page.waitForFunction(() => window.pelmora.probe("ui /Ads/ConsentDlg").ok, null,
                               { timeout: 60000, polling: 200 });
    await page.waitForTimeout(500);
    // The viewport is the game's screen, so its pixels are the page's.
    const choice = await page.evaluate(() => window.pelmora.probe("ui /Ads/ConsentDlg/_NonPersonalized"));
    await page.mouse.click(choice.x + choice.w / 2, choice.y + choice.h / 2);
    await page.waitForFunction(() => !window.pelmora.probe("ui /Ads/ConsentDlg").ok &&
                                 window.pelmora.probe("windows").windows.some((w) => w.name === "HowToPlay"),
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

// The native own-drawing frames, in milliseconds by benchmark; empty without the benchmarks.
function nativeFrameMs() {
  if (!fs.existsSync(BENCH)) return {};
  const out = path.join(require("os").tmpdir(), `pelmora-bench-${process.pid}.json`);
  execFileSync(BENCH, ["--benchmark_filter=^(BM_FirstLaunchScreenFrame|BM_BoardScreenFrame)$",
                       `--benchmark_out=${out}`, "--benchmark_out_format=json"], { stdio: "ignore" });
  const ms = {};
  for (const b of JSON.parse(fs.readFileSync(out, "utf8")).benchmarks)
    ms[b.name] = b.real_time * (b.time_unit === "ms" ? 1 : b.time_unit === "us" ? 1e-3 : 1e-6);
  fs.rmSync(out, { force: true });
  return ms;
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
  const natives = nativeFrameMs();
  const native = natives.BM_FirstLaunchScreenFrame || null;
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
    ...(natives.BM_BoardScreenFrame ? [["native board at rest", `${natives.BM_BoardScreenFrame.toFixed(2)} ms ` +
       "(the board alone, no window over it)", "", null]] : []),
    ...[["WebGL", webgl], ["own drawing", board]].map(([name, m]) =>
      [`memory, ${name}`, `${((m.wasm + m.js) / MB).toFixed(0)} MB (wasm ${(m.wasm / MB).toFixed(0)} MB, ` +
         `JS ${(m.js / MB).toFixed(0)} MB)`, "<= 256 MB", m.wasm + m.js <= 256 * MB]),
  ];
  for (const [name, value, budget, ok] of rows)
    console.log(`${name.padEnd(26)} ${value.padEnd(62)} ${budget.padEnd(14)} ${ok === null ? "-" : ok ? "ok" : "OVER"}`);
})().catch((e) => { console.error(e); process.exit(1); });
