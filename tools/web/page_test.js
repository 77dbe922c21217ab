// The browser build played in headless Chromium: the page loads, the splash and the consent
// question show, the first lesson is played to its win by mouse drags and by touch, the result
// window shows, and a reload keeps the level reached, the coins and the lives; the Arabic and the
// Japanese screens have every glyph; at a phone's pixel ratio the whole screen shows.
// `node page_test.js --root build-web/web`.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const path = require("path");
const { openBrowser } = require("./browser");
const { probe, until, windows, choosePath } = require("./play");
const { readPng } = require("./png");

const rootArg = process.argv.indexOf("--root");
const ROOT = path.resolve(rootArg > 0 ? process.argv[rootArg + 1] : path.join(__dirname, "../../build-web/web"));
const SCREEN = { w: 720, h: 1280 };

// A point of the game's screen (720 x 1280 pixels) in the page's CSS pixels: the screen is
// letterboxed in the canvas as in the desktop window.
async function toPage(page, x, y) {
  const box = await page.evaluate(() => {
    const c = document.getElementById("canvas");
    return { w: c.clientWidth, h: c.clientHeight };
  });
  const scale = Math.min(box.w / SCREEN.w, box.h / SCREEN.h);
  return { x: (box.w - SCREEN.w * scale) / 2 + x * scale, y: (box.h - SCREEN.h * scale) / 2 + y * scale };
}

async function centreOf(page, uiPath) {
  const r = await probe(page, "ui " + uiPath);
  if (!r.ok) return null;
  return toPage(page, r.x + r.w / 2, r.y + r.h / 2);
}

// The player's input: a mouse, or a finger through the browser's touch events.
function mouse(page) {
  return {
    async tap(p) { await page.mouse.click(p.x, p.y); },
    async drag(points) {
      await page.mouse.move(points[0].x, points[0].y);
      await page.mouse.down();
      for (const p of points.slice(1)) await page.mouse.move(p.x, p.y, { steps: 4 });
      await page.mouse.up();
    },
  };
}
function finger(page, cdp) {
  const touch = (type, p) => cdp.send("Input.dispatchTouchEvent",
                                      { type, touchPoints: p ? [{ x: p.x, y: p.y, id: 1 }] : [] });
  return {
    async tap(p) { await touch("touchStart", p); await touch("touchEnd"); },
    async drag(points) {
      await touch("touchStart", points[0]);
      for (let k = 1; k < points.length; ++k) {
        const a = points[k - 1], b = points[k];
        for (let s = 1; s <= 4; ++s) {
          await touch("touchMove", { x: a.x + (b.x - a.x) * s / 4, y: a.y + (b.y - a.y) * s / 4 });
          await page.waitForTimeout(16);
        }
      }
      await touch("touchEnd");
    },
  };
}

// From the page's first load to the lesson's win: returns the windows seen on the way.
async function playFirstLesson(page, input) {
  const seen = new Set();
  await until(page, () => page.evaluate(() => window.pelmora && window.pelmora.started), "the game to start");
  // The consent question comes over the splash; the player takes the non-personalised adverts.
  await until(page, async () => {
    for (const w of await windows(page)) seen.add(w);
    return (await probe(page, "ui /Ads/ConsentDlg")).ok;
  }, "the consent question");
  await page.waitForTimeout(500);
  const sound = () => page.evaluate(() => {
    const ctx = window.Module.SDL2 && window.Module.SDL2.audioContext;
    return ctx ? ctx.state : "none";
  });
  await input.tap(await centreOf(page, "/Ads/ConsentDlg/_NonPersonalized"));
  // The game's sound device is the page's audio context, running once the player has touched the
  // page. (Headless Chromium under Playwright runs it before any touch, so the wait for the first
  // touch is not seen here.)
  await until(page, async () => (await sound()) === "running", "the sound to run");
  await until(page, async () => !(await probe(page, "ui /Ads/ConsentDlg")).ok, "the consent question to close");
  // The how-to-play window demonstrates the lesson; the player closes it.
  await until(page, async () => {
    for (const w of await windows(page)) seen.add(w);
    return seen.has("HowToPlay");
  }, "the how-to-play window");
  await page.waitForTimeout(1000);
  await input.tap(await centreOf(page, "/HowToPlay//_OkBtn"));
  await until(page, async () => !(await windows(page)).includes("HowToPlay"), "the how-to-play window to close");
  for (let move = 0; move < 30; ++move) {
    const board = await until(page, async () => {
      const b = await probe(page, "board");
      return b.ok && (b.start || b.won) ? b : null;
    }, "the board");
    if (board.won) break;
    const path = choosePath(board);
    assert.ok(path.length >= 3, "no path of three on the board");
    const points = [];
    for (const cell of path) points.push(await toPage(page, board.cells[cell].x, board.cells[cell].y));
    await input.drag(points);
    await page.waitForTimeout(1500);  // the dots clear and fall
  }
  await until(page, async () => {
    for (const w of await windows(page)) seen.add(w);
    return seen.has("_DadadOverWnd");
  }, "the result window", 30000);
  // Its stars fly in; then "next" takes the player on to level 2.
  await page.waitForTimeout(4000);
  await input.tap(await centreOf(page, "/_DadadOverWnd/_PlayBtn"));
  await until(page, async () => (await probe(page, "int _DADAD_LEVEL")).value >= 2, "level 2 to be reached");
  return seen;
}

async function stored(page) {
  const get = async (key) => (await probe(page, "int " + key)).value;
  return { level: await get("_DADAD_LEVEL"), coins: await get("QlCoin"), lives: await get("_HeartCount") };
}

test("the first lesson is played with the mouse to its win, and a reload keeps the progress", async () => {
  const b = await openBrowser(ROOT);
  try {
    const page = b.context.pages()[0] || (await b.context.newPage());
    const errors = [];
    page.on("pageerror", (e) => errors.push(e.message));
    await page.goto(b.url);
    const seen = await playFirstLesson(page, mouse(page));
    assert.ok(seen.has("SplashWnd"), "the splash showed: " + [...seen]);
    assert.ok(seen.has("DadadWnd"));
    const before = await stored(page);
    assert.ok(before.level >= 2, "level 2 is reached: " + JSON.stringify(before));
    // The page is left and opened again: what was kept comes back from its storage.
    await page.waitForTimeout(1500);  // the store's flush, about once a second
    await page.reload();
    await until(page, () => page.evaluate(() => window.pelmora && window.pelmora.started), "the game to start again");
    await until(page, async () => (await windows(page)).length > 0, "a window");
    assert.deepStrictEqual(await stored(page), before);
    assert.deepStrictEqual(errors, []);
  } finally {
    await b.close();
  }
});

test("the first lesson is played by touch on a phone-sized page", async () => {
  const b = await openBrowser(ROOT, { viewport: { width: 390, height: 844 }, hasTouch: true });
  try {
    const page = b.context.pages()[0] || (await b.context.newPage());
    const cdp = await b.context.newCDPSession(page);
    await page.goto(b.url);
    const seen = await playFirstLesson(page, finger(page, cdp));
    assert.ok(seen.has("_DadadOverWnd"));
    assert.ok((await stored(page)).level >= 2);
  } finally {
    await b.close();
  }
});

// The consent question and the board behind it, in a language of another script: every character
// on the screen has a glyph. A picture of the screen is kept in build-web/page-shots/.
for (const [locale, language] of [["ar-EG", "Arabic"], ["ja-JP", "Japanese"]]) {
  test(`the ${language} screens have every glyph`, async () => {
    const b = await openBrowser(ROOT, { locale });
    try {
      const page = b.context.pages()[0] || (await b.context.newPage());
      await page.goto(b.url);
      await until(page, () => page.evaluate(() => window.pelmora && window.pelmora.started), "the game to start");
      await until(page, async () => (await probe(page, "ui /Ads/ConsentDlg")).ok, "the consent question");
      await page.waitForTimeout(1000);
      const glyphs = await probe(page, "glyphs");
      assert.strictEqual(glyphs.language, language);
      assert.ok(glyphs.texts >= 3, "texts on the screen: " + glyphs.texts);
      assert.deepStrictEqual(glyphs.missing, []);
      await page.screenshot({ path: path.join(ROOT, "..", "page-shots", language + ".png") });
    } finally {
      await b.close();
    }
  });
}

// A phone's screen has two or three device pixels to a CSS pixel: the canvas has the device's
// pixels, and the whole game's screen shows on it, the consent question's lower buttons too.
for (const [drawing, query] of [["WebGL", ""], ["our own drawing", "?drawing=own"]]) {
  test(`at a device pixel ratio of two the whole screen shows, drawn by ${drawing}`, async () => {
    const b = await openBrowser(ROOT, { viewport: { width: 360, height: 640 }, deviceScaleFactor: 2 });
    try {
      const page = b.context.pages()[0] || (await b.context.newPage());
      await page.goto(b.url + query);
      await until(page, () => page.evaluate(() => window.pelmora && window.pelmora.started), "the game to start");
      await until(page, async () => (await probe(page, "ui /Ads/ConsentDlg")).ok, "the consent question");
      await page.waitForTimeout(1000);
      const canvas = await page.evaluate(() => {
        const c = document.getElementById("canvas");
        return { w: c.width, h: c.height };
      });
      assert.deepStrictEqual(canvas, { w: 720, h: 1280 });
      // The white inside of the lower button, left of its text, in the screen's lower right part.
      const r = await probe(page, "ui /Ads/ConsentDlg/_NonPersonalized");
      const p = await toPage(page, r.x + r.w * 0.06, r.y + r.h / 2);
      const shot = await page.screenshot({ clip: { x: Math.floor(p.x), y: Math.floor(p.y), width: 1, height: 1 } });
      const pixel = [...readPng(shot).rgba.subarray(0, 4)];
      assert.ok(pixel.slice(0, 3).every((c) => c >= 200), "the button's white shows: " + pixel);
    } finally {
      await b.close();
    }
  });
}

// The page's server answers only with files inside its folder, compressed when asked.
test("the server serves the page's folder and nothing outside it", async () => {
  const http = require("http");
  const { serve } = require("./serve");
  const server = await serve(ROOT, "127.0.0.1", 0);
  const get = (target, headers = {}) => new Promise((resolve, reject) => {
    const req = http.request({ host: "127.0.0.1", port: server.address().port, path: target, headers }, (res) => {
      res.resume();
      res.on("end", () => resolve({ status: res.statusCode, type: res.headers["content-type"],
                                    encoding: res.headers["content-encoding"] }));
    });
    req.on("error", reject);
    req.end();
  });
  try {
    assert.strictEqual(server.address().address, "127.0.0.1");
    const wasm = await get("/pelmora.wasm", { "Accept-Encoding": "gzip" });
    assert.deepStrictEqual(wasm, { status: 200, type: "application/wasm", encoding: "gzip" });
    assert.strictEqual((await get("/")).status, 200);
    for (const outside of ["/../CMakeCache.txt", "/..%2fCMakeCache.txt", "/%2e%2e/CMakeCache.txt",
                           "/../../README.md", "/nothing-here", "/%zz"])
      assert.ok([400, 404].includes((await get(outside)).status), outside);
  } finally {
    server.close();
  }
});
