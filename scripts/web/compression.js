// How the site's files are compressed, the same at build time (precompress.js writes FILE.br
// and FILE.gz beside each, as hosts that serve precompressed files want them) and in serve.js
// for a file that has none.
'use strict';
const path = require('path');
const zlib = require('zlib');

const compressible = new Set(['.html', '.js', '.json', '.webmanifest', '.wasm', '.data', '.ttf', '.otf', '.ttc']);

function brotli(body) {
  // The best compression, but for the whole faces of CJK fonts, where it would take a minute
  // each (they are fetched only when a name on the leaderboard needs one).
  const quality = body.length > 8 << 20 ? 5 : 11;
  return zlib.brotliCompressSync(body, { params: {
    [zlib.constants.BROTLI_PARAM_QUALITY]: quality, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: body.length } });
}

function gzip(body) {
  return zlib.gzipSync(body, { level: 9 });
}

module.exports = { compressible: (file) => compressible.has(path.extname(file)), brotli, gzip };
