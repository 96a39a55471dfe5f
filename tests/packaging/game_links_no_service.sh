#!/usr/bin/env bash
# The game carries the leaderboard core only: no HTTP server, no Redis client, no token signing
# (libcurl is loaded when first needed, so no link names its TLS either). The service's program
# links those, not the game.
set -euo pipefail
game="$1" server="${2:-}"
needed=$(readelf -d "$game" | grep NEEDED || true)
fail=0
for lib in libhiredis libcpp-httplib libcrypto libssl libcurl; do
  if grep -q "$lib" <<<"$needed"; then
    echo "the game links $lib:"
    echo "$needed"
    fail=1
  fi
done
if [[ -n "$server" ]]; then
  server_needed=$(readelf -d "$server" | grep NEEDED || true)
  for lib in libhiredis libcrypto; do
    grep -q "$lib" <<<"$server_needed" || { echo "the server does not link $lib"; fail=1; }
  done
  grep -q libSDL2 <<<"$server_needed" && { echo "the server links SDL"; fail=1; }
fi
exit $fail
