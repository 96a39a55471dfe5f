// Serves the browser build on a loopback port as a web server would: compressed (Brotli or
// gzip, as the browser takes them; FILE.br and FILE.gz where the build wrote them, see
// compression.js), with validators (an ETag and Last-Modified; a browser that
// has the file gets 304 Not Modified) and a Cache-Control of its own choosing.
// Usage: node serve.js SITE_DIR [PORT] [--max-age SECONDS] [--log]
// Port 0 picks a free one; the address it listens on is the first line it prints. Without
// --max-age every file is revalidated before use (no-cache); with it, a browser may keep a file
// that long without asking, as many hosts allow. --log prints a JSON line for each answer
// (path, status, bytes of its body as sent).
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const path = require('path');
const { compressible, brotli, gzip } = require('./compression');

const positional = [];
let maxAge = null;
let log = false;
for (let i = 2; i < process.argv.length; ++i) {
  const arg = process.argv[i];
  if (arg === '--max-age') maxAge = Number(process.argv[++i]);
  else if (arg === '--log') log = true;
  else positional.push(arg);
}
const root = path.resolve(positional[0] || '.');
const port = Number(positional[1] || 8016);
const cacheControl = maxAge === null ? 'no-cache' : 'max-age=' + Math.max(0, Math.floor(maxAge));
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
  '.ttf': 'font/ttf', '.otf': 'font/otf', '.ttc': 'font/collection',
};
// path -> { mtimeMs, size, etag, modified, body, gzip, br }, made once per version of a file.
const files = new Map();

function load(file, callback) {
  fs.stat(file, (err, stat) => {
    if (err || !stat.isFile()) return callback(null);
    const known = files.get(file);
    if (known && known.mtimeMs === stat.mtimeMs && known.size === stat.size) return callback(known);
    fs.readFile(file, (readErr, body) => {
      if (readErr) return callback(null);
      const entry = {
        mtimeMs: stat.mtimeMs, size: stat.size, body,
        etag: '"' + crypto.createHash('sha256').update(body).digest('base64url').slice(0, 22) + '"',
        modified: new Date(Math.floor(stat.mtimeMs / 1000) * 1000).toUTCString(),
      };
      files.set(file, entry);
      callback(entry);
    });
  });
}

// The build's compressed copy of a file, when it is at least as new as the file.
function made(sibling, entry) {
  try {
    if (fs.statSync(sibling).mtimeMs >= entry.mtimeMs) return fs.readFileSync(sibling);
  } catch (e) { /* none */ }
  return null;
}

// Whether the browser's copy (its If-None-Match, else If-Modified-Since) is this version.
function unchanged(req, entry) {
  const tags = req.headers['if-none-match'];
  if (tags) return tags.split(',').map((t) => t.trim().replace(/^W\//, '')).includes(entry.etag);
  const since = Date.parse(req.headers['if-modified-since'] || '');
  return Number.isFinite(since) && since >= Date.parse(entry.modified);
}

function answer(req, res, status, headers, body, name) {
  res.writeHead(status, headers).end(req.method === 'HEAD' ? undefined : body);
  if (log) {
    const sent = req.method === 'HEAD' || !body ? 0 : body.length;
    process.stdout.write(JSON.stringify({ path: name, status, bytes: sent }) + '\n');
  }
}

const server = http.createServer((req, res) => {
  let name;
  try {
    name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
  } catch (e) {
    answer(req, res, 400, {}, null, req.url);
    return;
  }
  const asked = name;
  if (name.endsWith('/')) name += 'index.html';
  // Only files inside the site: no "..", no absolute paths out of it.
  const file = path.join(root, path.normalize(name));
  if (!file.startsWith(root + path.sep) || (req.method !== 'GET' && req.method !== 'HEAD')) {
    answer(req, res, 404, {}, null, asked);
    return;
  }
  load(file, (entry) => {
    if (!entry) {
      answer(req, res, 404, {}, null, asked);
      return;
    }
    const headers = {
      'Cache-Control': cacheControl, ETag: entry.etag, 'Last-Modified': entry.modified,
      Vary: 'Accept-Encoding',
    };
    if (unchanged(req, entry)) {
      answer(req, res, 304, headers, null, asked);
      return;
    }
    headers['Content-Type'] = types[path.extname(file)] || 'application/octet-stream';
    let body = entry.body;
    const accepted = req.headers['accept-encoding'] || '';
    for (const [encoding, make] of [['br', brotli], ['gzip', gzip]]) {
      if (!compressible(file) || !new RegExp('\\b' + encoding + '\\b').test(accepted)) continue;
      if (!entry[encoding]) entry[encoding] = made(file + (encoding === 'br' ? '.br' : '.gz'), entry) || make(body);
      body = entry[encoding];
      headers['Content-Encoding'] = encoding;
      break;
    }
    headers['Content-Length'] = body.length;
    answer(req, res, 200, headers, body, asked);
  });
});
server.listen(port, '127.0.0.1', () => {
  console.log('http://127.0.0.1:' + server.address().port + '/');
});
