// Starts the system's Chromium headless through Playwright, with the page of the browser build
// served on 127.0.0.1: what the page tests and the figures share.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { chromium } = require("playwright-core");
const { serve } = require("./serve");

// The chromium on PATH, or the one PELMORA_CHROMIUM names.
function chromiumPath() {
  if (process.env.PELMORA_CHROMIUM) return process.env.PELMORA_CHROMIUM;
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
      const p = path.join(dir, name);
      try {
        fs.accessSync(p, fs.constants.X_OK);
        return p;
      } catch {}
    }
  }
  throw new Error("no chromium on PATH (scripts/install-deps.sh --web installs it)");
}

// A fresh browser profile (so IndexedDB starts empty) with the page served; close() ends both.
async function openBrowser(root, { viewport = { width: 450, height: 800 }, hasTouch = false, locale = "en-US",
                                   deviceScaleFactor = 1 } = {}) {
  const server = await serve(root, "127.0.0.1", 0);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "pelmora-chromium-"));
  const args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--autoplay-policy=no-user-gesture-required"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(), args, headless: true, viewport, hasTouch, isMobile: hasTouch,
    deviceScaleFactor, locale,
  });
  const url = `http://127.0.0.1:${server.address().port}/`;
  const close = async () => {
    await context.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { context, url, close };
}

module.exports = { openBrowser, chromiumPath };
