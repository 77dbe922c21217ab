// The page's screens against the native driver's: both start on a new store from the same seed and
// wall-clock time, run the same frames and get the same touches (the page on its stepped clock,
// `?now=...&seed=...`, its touches by the mouse), and their screenshots are compared pixel by
// pixel: the splash with the consent question, the how-to-play window, the first lesson with its
// HUD, the result window and the menu, by WebGL and by our own drawing. The pictures of both land
// in build-web/page-shots/screens/.
// `node screens_test.js --root build-web/web --driver build/bin/pelmora-driver`.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("fs");
const path = require("path");
const readline = require("readline");
const { spawn } = require("child_process");
const { openBrowser } = require("./browser");
const { probe, until, choosePath } = require("./play");
const { readPng } = require("./png");

const arg = (name, fallback) => (process.argv.indexOf(name) > 0 ? process.argv[process.argv.indexOf(name) + 1] : fallback);
const ROOT = path.resolve(arg("--root", path.join(__dirname, "../../build-web/web")));
const DRIVER = path.resolve(arg("--driver", path.join(__dirname, "../../build/bin/pelmora-driver")));
const SHOTS = path.join(ROOT, "..", "page-shots", "screens");
const NOW = "2026-01-01T12:00:00";
const SEED = 7;
const FRAME_MS = 16;

// What may differ: the share of the screen's pixels with a channel off by more than 2 levels
// ("small") and by more than 48 (an edge or a glyph's pixel drawn elsewhere), and the mean of each
// pixel's largest channel difference. Our own drawing runs the same code on both sides (its rows
// on WebAssembly SIMD give the bytes the native rows give, which the unit tests under Node check),
// and the driver records every frame as the page does (--draw-frames), so the pictures that scale
// are drawn from the same kept sizes: only the fonts differ, cut down to the game's characters for
// the page and shaped and rasterised by builds of FreeType and HarfBuzz of the page's own. Here
// that leaves a handful of pixels off by one level, so nothing may be off by more than 2. WebGL
// samples the pictures and the glyphs' textures and blends in the GPU's arithmetic (SwiftShader's
// in headless Chromium), which rounds otherwise than ours: the edges of text and of scaled
// pictures differ, about 1% of the pixels by more than 48 on a screen full of text, a mean of 1
// to 2.2 levels. A screen in another state (a window missing or moved, other dots) differs in
// several percent of its pixels by more than 48.
const TOLERANCE = {
  own: { small: 0, large: 0, mean: 0.01 },
  webgl: { small: 0.06, large: 0.02, mean: 3 },
};

// The native driver, one command a line; each answer is one line of JSON.
function startDriver() {
  const child = spawn(DRIVER, ["--draw-frames", "--consent", "ask", "--seed", String(SEED), "--now", NOW, "--lang", "English"],
                      { stdio: ["pipe", "pipe", "ignore"] });
  const answers = [];
  const waiting = [];
  readline.createInterface({ input: child.stdout }).on("line", (line) => {
    const answer = JSON.parse(line);
    if (waiting.length) waiting.shift()(answer);
    else answers.push(answer);
  });
  const send = (command) => {
    child.stdin.write(command + "\n");
    return new Promise((resolve) => (answers.length ? resolve(answers.shift()) : waiting.push(resolve)));
  };
  return {
    async do(command) {
      const answer = await send(command);
      assert.ok(answer.ok, `the driver refused "${command}": ${answer.error}`);
      return answer;
    },
    close() { child.stdin.end(); },
  };
}

// The page and the driver, played alike: every step runs on both.
function twins(page, driver) {
  const frames = async (n) => {
    await page.evaluate((k) => window.Module._PelmoraFrames(k, 16), n);
    await driver.do(`frames ${n} ${FRAME_MS}`);
  };
  // A touch lands on whole pixels (the page's mouse gives whole CSS pixels, one to a screen pixel
  // here); each touch is followed by one frame, as the driver's raw touches are.
  const at = (p) => ({ x: Math.round(p.x), y: Math.round(p.y) });
  return {
    frames,
    seconds: (s) => frames(Math.round((s * 1000) / FRAME_MS)),
    async drag(points) {
      const ps = points.map(at);
      await page.mouse.move(ps[0].x, ps[0].y);
      await page.mouse.down();
      await page.evaluate(() => window.Module._PelmoraFrames(1, 16));
      await driver.do(`down ${ps[0].x} ${ps[0].y}`);
      for (const p of ps.slice(1)) {
        await page.mouse.move(p.x, p.y);
        await page.evaluate(() => window.Module._PelmoraFrames(1, 16));
        await driver.do(`move ${p.x} ${p.y}`);
      }
      await page.mouse.up();
      await page.evaluate(() => window.Module._PelmoraFrames(1, 16));
      await driver.do(`up ${ps[ps.length - 1].x} ${ps[ps.length - 1].y}`);
    },
    async tap(uiPath) {
      const r = await probe(page, "ui " + uiPath);
      assert.ok(r.ok && r.shown, `${uiPath} shows on the page: ${JSON.stringify(r)}`);
      await this.drag([{ x: r.x + r.w / 2, y: r.y + r.h / 2 }]);
    },
  };
}

// Each pixel's largest channel difference, summed up over the screen.
function difference(a, b) {
  assert.deepStrictEqual([a.width, a.height], [b.width, b.height]);
  let small = 0, large = 0, total = 0;
  for (let i = 0; i < a.rgba.length; i += 4) {
    const m = Math.max(Math.abs(a.rgba[i] - b.rgba[i]), Math.abs(a.rgba[i + 1] - b.rgba[i + 1]),
                       Math.abs(a.rgba[i + 2] - b.rgba[i + 2]));
    small += m > 2;
    large += m > 48;
    total += m;
  }
  const n = a.width * a.height;
  return { small: small / n, large: large / n, mean: total / n };
}

for (const [drawing, query] of [["webgl", ""], ["own", "&drawing=own"]]) {
  test(`the page's screens match the driver's, drawn by ${drawing === "own" ? "our own drawing" : "WebGL"}`, async () => {
    fs.mkdirSync(SHOTS, { recursive: true });
    const b = await openBrowser(ROOT, { viewport: { width: 720, height: 1280 } });
    const driver = startDriver();
    try {
      const page = b.context.pages()[0] || (await b.context.newPage());
      const errors = [];
      page.on("pageerror", (e) => errors.push(e.message));
      await page.goto(`${b.url}?now=${NOW}&seed=${SEED}${query}`);
      await until(page, () => page.evaluate(() => window.pelmora.started && window.Module._PelmoraFrames(0, 16)),
                  "the stepped game to start", 60000);
      const play = twins(page, driver);
      const compared = [];
      const shot = async (name) => {
        // The same windows open on both sides, then the same pixels.
        const names = (list) => list.map((w) => w.name).join(", ");
        assert.strictEqual(names((await probe(page, "windows")).windows), names((await driver.do("windows")).windows),
                           `the windows open at the ${name} screen`);
        const driverFile = path.join(SHOTS, `${name}-driver.png`);
        await driver.do(`screenshot ${JSON.stringify(driverFile)}`);
        const pagePng = await page.screenshot({ clip: { x: 0, y: 0, width: 720, height: 1280 } });
        fs.writeFileSync(path.join(SHOTS, `${name}-${drawing}.png`), pagePng);
        const d = difference(readPng(pagePng), readPng(fs.readFileSync(driverFile)));
        compared.push({ name, ...d });
        console.log(`# ${drawing} ${name.padEnd(14)} differ > 2: ${(100 * d.small).toFixed(2)}%, ` +
                    `> 48: ${(100 * d.large).toFixed(3)}%, mean ${d.mean.toFixed(3)}`);
      };

      await play.seconds(3);
      await shot("consent");
      await play.tap("/Ads/ConsentDlg/_NonPersonalized");
      await play.seconds(4);
      await shot("how-to-play");
      await play.tap("/HowToPlay//_OkBtn");
      await play.seconds(2);
      await shot("lesson");
      for (let move = 0; move < 30; ++move) {
        const board = await probe(page, "board");
        assert.ok(board.ok, "a board is open");
        // The same board on both sides: the same seed gave the same dots.
        const level = await driver.do("level");
        assert.deepStrictEqual(board.cells.map((c, i) => c.color), board.cells.map((c, i) => level.colors[i] || 0),
                               "the page's board is the driver's");
        if (board.won) break;
        await play.drag(choosePath(board).map((cell) => board.cells[cell]));
        await play.seconds(1.5);
      }
      // The level's end plays its bonus, then the result window comes and its stars fly in.
      const result = async () => (await probe(page, "windows")).windows.some((w) => w.name === "_DadadOverWnd");
      for (let s = 0; s < 40 && !(await result()); ++s) await play.seconds(0.5);
      assert.ok(await result(), "the result window opened");
      await play.seconds(4);
      await shot("result");
      // The result window's home button leads to the menu with its level map.
      await play.tap("/_DadadOverWnd/_Home");
      await play.seconds(4);
      await shot("menu");

      const limit = TOLERANCE[drawing];
      for (const c of compared) {
        assert.ok(c.small <= limit.small, `${c.name}: ${(100 * c.small).toFixed(3)}% of the pixels differ by more than 2`);
        assert.ok(c.large <= limit.large, `${c.name}: ${(100 * c.large).toFixed(3)}% of the pixels differ by more than 48`);
        assert.ok(c.mean <= limit.mean, `${c.name}: the mean difference is ${c.mean.toFixed(3)}`);
      }
      assert.deepStrictEqual(errors, []);
    } finally {
      driver.close();
      await b.close();
    }
  });
}
