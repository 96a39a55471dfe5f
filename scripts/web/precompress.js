// Writes FILE.br and FILE.gz beside every compressible file of the site (see compression.js).
// Usage: node precompress.js SITE_DIR
'use strict';
const fs = require('fs');
const path = require('path');
const { compressible, brotli, gzip } = require('./compression');

function walk(folder) {
  for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
    const file = path.join(folder, entry.name);
    if (entry.isDirectory()) walk(file);
    else if (compressible(file)) {
      const body = fs.readFileSync(file);
      fs.writeFileSync(file + '.br', brotli(body));
      fs.writeFileSync(file + '.gz', gzip(body));
    }
  }
}
walk(path.resolve(process.argv[2]));
