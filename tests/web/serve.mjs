// A small static file server for the web build: the right types for WebAssembly and the data
// package, nothing outside the site folder, no caching (a rebuilt page is always the one served).
import http from "node:http";
import fs from "node:fs";
import path from "node:path";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".png": "image/png",
  ".json": "application/json",
};

// cors: other pages may read what it serves (a stand-in for a backend on another origin).
export function startServer(site, port, host = "127.0.0.1", { prefix = "", cors = false } = {}) {
  const root = path.resolve(site);
  const server = http.createServer((req, res) => {
    let rel;
    try {
      rel = decodeURIComponent(new URL(req.url, "http://x").pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (prefix) {
      if (!rel.startsWith(prefix + "/")) {
        res.writeHead(404).end();
        return;
      }
      rel = rel.slice(prefix.length);
    }
    if (rel.endsWith("/")) rel += "index.html";
    const file = path.resolve(root, "." + rel);
    if (file !== root && !file.startsWith(root + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) {
        res.writeHead(404, { "Content-Type": "text/plain", ...(cors ? { "Access-Control-Allow-Origin": "*" } : {}) })
          .end("not found");
        return;
      }
      res.writeHead(200, {
        "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
        "Content-Length": st.size,
        "Cache-Control": "no-cache",
        ...(cors ? { "Access-Control-Allow-Origin": "*" } : {}),
      });
      if (req.method === "HEAD") return res.end();
      fs.createReadStream(file).pipe(res);
    });
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, host, () => resolve(server));
  });
}

// node serve.mjs --site DIR [--port N] [--host H]
if (import.meta.url === `file://${process.argv[1]}`) {
  const arg = (name, def) => {
    const i = process.argv.indexOf(name);
    return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : def;
  };
  const site = arg("--site", "build-web/site");
  const server = await startServer(site, Number(arg("--port", "8080")), arg("--host", "0.0.0.0"));
  const { address, port } = server.address();
  console.log(`serving ${site} on http://${address}:${port}/`);
}
