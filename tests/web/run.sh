#!/usr/bin/env bash
# Runs the browser test against build-web/site (scripts/web.sh builds it). Puppeteer-core comes
# from npm at the version of package-lock.json, into build-web/web-test; the browser is
# Debian's chromium, never a downloaded one.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
deps="$root/build-web/web-test"
mkdir -p "$deps"
if ! cmp -s "$here/package-lock.json" "$deps/package-lock.json" || [[ ! -d "$deps/node_modules" ]]; then
  cp "$here/package.json" "$here/package-lock.json" "$deps/"
  (cd "$deps" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi
export NODE_PATH="$deps/node_modules"
exec node --test "$here/web_test.js"
