#!/usr/bin/env bash
# Lighthouse (from npm, the version in bench/web/lighthouse/package-lock.json, installed into
# build-web/lighthouse) judges the site in build-web/site, served by scripts/web/serve.js on a
# loopback port, in Debian's Chromium: mobile and desktop, three runs each. The medians go into
# docs/web.md between its lighthouse marks (--no-docs leaves the file alone); every run's report
# stays in build-web/lighthouse/reports.
# Usage: bench/web/lighthouse.sh [--runs N] [--no-docs]   (CHROMIUM overrides the browser;
# QV_SITE=DIR judges another build of the site, and leaves the docs alone)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
runs=3
docs=1
while (($#)); do
  case $1 in
  --runs) runs=$2; shift ;;
  --no-docs) docs=0 ;;
  *) echo "usage: bench/web/lighthouse.sh [--runs N] [--no-docs]" >&2; exit 2 ;;
  esac
  shift
done
site="${QV_SITE:-$root/build-web/site}"
[[ -n ${QV_SITE:-} ]] && docs=0
[[ -f "$site/quorvane.wasm" ]] || { echo "no site in $site: run scripts/web.sh" >&2; exit 1; }
deps="$root/build-web/lighthouse"
reports="$deps/reports${QV_SITE:+-other}"
mkdir -p "$reports"
if ! cmp -s "$root/bench/web/lighthouse/package-lock.json" "$deps/package-lock.json" || [[ ! -d "$deps/node_modules" ]]; then
  cp "$root/bench/web/lighthouse/package.json" "$root/bench/web/lighthouse/package-lock.json" "$deps/"
  (cd "$deps" && npm ci --no-audit --no-fund --loglevel=error)
fi
export CHROME_PATH="${CHROMIUM:-/usr/bin/chromium}"

coproc SERVER { exec node "$root/scripts/web/serve.js" "$site" 0; }
trap 'kill "$SERVER_PID" 2> /dev/null || true' EXIT
read -r url <&"${SERVER[0]}"

flags=(--headless=new --disable-gpu --disable-quic --no-first-run --disable-background-networking
  --disable-component-update --disable-sync --use-angle=swiftshader --enable-unsafe-swiftshader)
if [[ $(id -u) -eq 0 ]]; then flags+=(--no-sandbox); fi
for form in mobile desktop; do
  preset=()
  [[ $form == desktop ]] && preset=(--preset=desktop)
  for ((i = 1; i <= runs; ++i)); do
    echo "lighthouse: $form run $i of $runs"
    # Each run in a fresh profile, as a first visit.
    "$deps/node_modules/.bin/lighthouse" "$url" "${preset[@]}" --quiet --output=json \
      --output-path="$reports/$form-$i.json" --chrome-flags="${flags[*]}" \
      --only-categories=performance,accessibility,best-practices
  done
done

node "$root/bench/web/lighthouse_medians.js" "$reports" "$runs" "$( ((docs)) && echo "$root/docs/web.md")"
