#!/usr/bin/env bash
# Builds the game for the browser into build-web/site: the libraries from Debian's source
# packages (once; later runs reuse them), the game with Emscripten, and the installable page
# around it. With --serve it then serves the site on a loopback port (--port N, default 8016).
# --backend URL builds in the leaderboard service the page talks to (kept for later builds;
# --backend "" takes it out again).
set -euo pipefail
cd "$(dirname "$0")/.."
serve=0
port=8016
backend=()
while (($#)); do
  case $1 in
  --serve) serve=1 ;;
  --port) port=$2; shift ;;
  --backend) backend=(-DQV_BACKEND_URL="$2"); shift ;;
  *) echo "usage: scripts/web.sh [--backend URL] [--serve [--port N]]" >&2; exit 2 ;;
  esac
  shift
done

scripts/install-deps.sh scripts/packages.txt scripts/packages-web.txt
# npm comes with some node installs and is its own package in Debian's.
if ! command -v npm > /dev/null; then
  scripts/install-deps.sh <(echo npm)
fi
source scripts/web/env.sh
scripts/web/libs.sh

game="$web_dir/game"
# The game's own code is built for speed (built for size it starts far slower on a phone's
# CPU, see docs/web.md); the libraries that do little in a frame are built for size (libs.sh).
emcmake cmake -S . -B "$game" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF \
  -DCMAKE_CXX_FLAGS_RELEASE="-O3 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O3 -DNDEBUG" \
  -DQV_BUILD_BENCH=OFF -DQV_WEB_PREFIX="$web_prefix" -DCMAKE_PREFIX_PATH="$web_prefix" \
  -DCMAKE_FIND_ROOT_PATH="$web_prefix" "${backend[@]}" > "$web_dir/game-configure.log" 2>&1 ||
  { tail -30 "$web_dir/game-configure.log"; exit 1; }
cmake --build "$game" -j "$web_jobs" --target quorvane qv_song_module qv_synth_preview bare_loop \
  display_name_check

# The site: the page and its scripts, the game, its icons, its fonts (each language's cut to
# its texts, and whole faces fetched when a text needs them) and a service worker that keeps
# all of the first download for offline play.
site="$web_dir/site"
rm -rf "$site"
mkdir -p "$site"
cp "$game/quorvane.js" "$game/quorvane.wasm" "$game/quorvane.data" "$game/song.wasm" "$site/"
python3 scripts/web/make_icons.py "$site"
python3 scripts/web/make_fonts.py . "$site" > "$web_dir/fonts.json"
python3 scripts/web/make_page.py . "$site" "$web_dir/fonts.json"
# Hosts that serve precompressed files (and serve.js) send these.
node scripts/web/precompress.js "$site"
echo "web: site in $site"

# The bare SDL loop the game's CPU per frame is compared with (bench/web/measure.js).
bench="$web_dir/bench-site"
rm -rf "$bench" && mkdir -p "$bench"
cp bench/web/index.html "$game/bench/web/bare_loop.js" "$game/bench/web/bare_loop.wasm" "$bench/"

if ((serve)); then
  exec node scripts/web/serve.js "$site" "$port"
fi
