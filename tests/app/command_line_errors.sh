#!/usr/bin/env bash
# Bad flags and bad values stop with a clear message and status 2; --help works.
set -uo pipefail
game="$1"
fail=0
expect() {
  local want="$1" text="$2"
  shift 2
  out=$("$game" "$@" 2>&1)
  got=$?
  if [[ $got -ne $want ]] || ! grep -q -- "$text" <<<"$out"; then
    echo "quorvane $*: status $got (wanted $want), output: $out"
    fail=1
  fi
}
expect 0 "--headless" --help
expect 2 "--bogus" --headless --bogus
expect 2 "WIDTHxHEIGHT" --headless --screen 12
expect 2 "--fps" --headless --fps 0
expect 2 "no scene is named" --headless --scene nowhere
expect 2 "exclude" --headless --online --offline
exit $fail
