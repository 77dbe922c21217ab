// Serves the browser build's folder over HTTP, on 127.0.0.1 unless told otherwise, compressed with
// gzip as a web server would send it. `node serve.js --root DIR [--host H] [--port P]`; the page
// tests start it in-process (serve()).
"use strict";
const fs = require("fs");
const http = require("http");
const path = require("path");
const zlib = require("zlib");

const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm", ".data": "application/octet-stream", ".json": "application/json",
  ".png": "image/png", ".ico": "image/x-icon",
};
const gzipped = new Map();  // file -> {mtimeMs, body}

function serve(root, host = "127.0.0.1", port = 0) {
  root = path.resolve(root);
  const server = http.createServer((req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, "http://x").pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (name.endsWith("/")) name += "index.html";
    // Only files inside the root, never a path that climbs out of it.
    const file = path.resolve(root, "." + path.posix.normalize(name));
    if (!file.startsWith(root + path.sep) || req.method !== "GET" && req.method !== "HEAD") {
      res.writeHead(404).end();
      return;
    }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) {
        res.writeHead(404).end();
        return;
      }
      const headers = { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
                        "Cache-Control": "no-cache", "X-Content-Type-Options": "nosniff" };
      if (/\bgzip\b/.test(req.headers["accept-encoding"] || "")) {
        let cached = gzipped.get(file);
        if (!cached || cached.mtimeMs !== st.mtimeMs) {
          cached = { mtimeMs: st.mtimeMs, body: zlib.gzipSync(fs.readFileSync(file), { level: 9 }) };
          gzipped.set(file, cached);
        }
        headers["Content-Encoding"] = "gzip";
        headers["Content-Length"] = cached.body.length;
        res.writeHead(200, headers);
        res.end(req.method === "HEAD" ? undefined : cached.body);
      } else {
        headers["Content-Length"] = st.size;
        res.writeHead(200, headers);
        if (req.method === "HEAD") res.end();
        else fs.createReadStream(file).pipe(res);
      }
    });
  });
  return new Promise((resolve) => server.listen(port, host, () => resolve(server)));
}

module.exports = { serve };

if (require.main === module) {
  const args = process.argv.slice(2);
  const opt = (name, fallback) => {
    const i = args.indexOf(name);
    return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
  };
  const root = opt("--root", "build-web/web");
  const host = opt("--host", "127.0.0.1");
  const port = Number(opt("--port", "8080"));
  serve(root, host, port).then((server) => {
    const a = server.address();
    console.log(`Pelmora is served from ${root} at http://${a.address}:${a.port}/ (Ctrl-C ends)`);
  });
}
