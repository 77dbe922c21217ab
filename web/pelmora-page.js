// The page around the game: the module's settings, the back gesture, the page being left, the
// sound started by the first touch, and what the tests read (window.pelmora).
"use strict";
(function () {
  const status = document.getElementById("status");
  const canvas = document.getElementById("canvas");
  const page = (window.pelmora = { loadedAt: 0, firstFrameAt: 0, started: false, failed: "", ended: false, log: [], turns: [] });

  window.Module = {
    canvas: canvas,
    print: (text) => { page.log.push(text); console.log(text); },
    printErr: (text) => { page.log.push(text); console.warn(text); },
    setStatus: (text) => { status.textContent = text; },
    pelmoraFailed: (why) => { page.failed = why; status.textContent = "The game cannot start: " + why; },
    pelmoraEnded: () => { page.ended = true; status.textContent = "Pelmora has ended. Reload the page to play again."; },
    onRuntimeInitialized: () => {
      page.started = true;
      status.textContent = "";
    },
    // Each turn of the game (its frame run and drawn) with the milliseconds it took; the last
    // few hundred are kept for the figures.
    pelmoraTurned: (ms) => {
      if (!page.firstFrameAt) page.firstFrameAt = performance.now();
      page.turns.push(ms);
      if (page.turns.length > 600) page.turns.shift();
    },
  };
  window.addEventListener("load", () => { page.loadedAt = performance.now(); });
  // What the game shows, read through its probe: "windows", "ui /Window/child", "int KEY".
  page.probe = (what) => JSON.parse(window.Module.ccall("PelmoraProbe", "string", ["string"], [what]));

  // The browser's back gesture (or button) is the game's back key: the page keeps one entry of
  // its own in the history and puts it back after each back.
  history.replaceState({ pelmora: "base" }, "");
  history.pushState({ pelmora: "game" }, "");
  window.addEventListener("popstate", () => {
    if (window.Module._PelmoraBackKey) window.Module._PelmoraBackKey();
    history.pushState({ pelmora: "game" }, "");
  });

  // A page that is left or hidden writes everything to the store; the store asks for the copy to
  // the page's storage itself.
  window.addEventListener("pagehide", () => {
    if (window.Module._PelmoraPageHidden) window.Module._PelmoraPageHidden();
  });

  // Browsers start sound only after the player has touched the page: the first touch, click or
  // key resumes the audio context SDL made.
  const resume = () => {
    const ctx = window.Module.SDL2 && window.Module.SDL2.audioContext;
    if (ctx && ctx.state === "suspended") ctx.resume();
    if (!ctx || ctx.state === "running") {
      for (const kind of ["pointerdown", "touchend", "keydown"]) window.removeEventListener(kind, resume, true);
    }
  };
  for (const kind of ["pointerdown", "touchend", "keydown"]) window.addEventListener(kind, resume, true);
  canvas.addEventListener("pointerdown", () => canvas.focus());
})();
