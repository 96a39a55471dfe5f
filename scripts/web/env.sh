# Sourced by the browser build's scripts: where things go and how Debian's Emscripten runs.
web_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
web_dir="${QV_WEB_DIR:-$web_root/build-web}"
web_prefix="$web_dir/prefix"
web_jobs="${QV_WEB_JOBS:-$(($(nproc) < 8 ? $(nproc) : 8))}"

# Debian's Emscripten finds its acorn module among Debian's node modules, and node's own fetch
# must stay off: the generated loader would take it for a browser's.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
mkdir -p "$web_dir"
cat > "$web_dir/emscripten.cfg" <<EOF
exec(open('/usr/share/emscripten/.emscripten').read())
NODE_JS = ['$(command -v node)', '--no-experimental-fetch']
EOF
export EM_CONFIG="$web_dir/emscripten.cfg"

# Only the web prefix is searched: a host header or library found by accident would not link.
export PKG_CONFIG_LIBDIR="$web_prefix/lib/pkgconfig:$web_prefix/share/pkgconfig"
unset PKG_CONFIG_PATH
