#!/usr/bin/env bash
# The data folder: one game at a time (a second one exits with status 3), and a folder that can
# only be read still gives the stored best time, medals and plays, with one line saying changes
# will not be kept.
set -uo pipefail
game="$1"
tmp="$(mktemp -d)"
chmod 755 "$tmp"
holder=""
cleanup() {
  [[ -n "$holder" ]] && kill "$holder" 2>/dev/null
  chmod -R u+w "$tmp" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
fail=0
say() {
  echo "$*"
  fail=1
}

# A first game holds the folder; a second one with the same folder says so and stops.
"$game" --headless --data-dir "$tmp/data" --seconds 1000000 >/dev/null 2>&1 &
holder=$!
for _ in $(seq 50); do
  [[ -e "$tmp/data/quorvane.lock" ]] && break
  sleep 0.1
done
sleep 0.2
out=$(timeout 30 "$game" --headless --data-dir "$tmp/data" --frames 1 2>&1)
status=$?
[[ $status -eq 3 ]] || say "second headless run: status $status (wanted 3)"
[[ $(wc -l <<<"$out") -eq 1 ]] && grep -q "already running with the data folder" <<<"$out" ||
  say "second headless run said: $out"
if command -v xvfb-run >/dev/null; then
  out=$(timeout 60 xvfb-run -a "$game" --data-dir "$tmp/data" --software-renderer 2>&1)
  status=$?
  [[ $status -eq 3 ]] || say "second window: status $status (wanted 3), output: $out"
  [[ $(wc -l <<<"$out") -eq 1 ]] && grep -q "already running with the data folder" <<<"$out" ||
    say "second window said: $out"
fi
kill "$holder"
wait "$holder" 2>/dev/null
holder=""
# The lock goes with the process that held it.
timeout 30 "$game" --headless --data-dir "$tmp/data" --frames 1 >/dev/null 2>&1 ||
  say "the folder stayed locked after its game ended"

# A folder that can only be read. As root every file is writable, so the game runs as nobody.
timeout 60 "$game" --headless --autoplay --data-dir "$tmp/ro" --seconds 600 >/dev/null 2>&1
# A folder from before the install had an id: none can be made now, and nothing more is said.
rm "$tmp/ro/device-id"
mkdir -p "$tmp/out"
chmod 777 "$tmp/out"
as=()
if [[ $(id -u) -eq 0 ]]; then
  chown -R nobody "$tmp/ro"
  as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
chmod -R a-w "$tmp/ro"
before=$(cat "$tmp/ro/prefs.sqlite" | md5sum)
out=$(timeout 60 "${as[@]}" "$game" --headless --autoplay --data-dir "$tmp/ro" --seconds 600 \
  --record "$tmp/out/run.qvreplay" 2>&1)
status=$?
[[ $status -eq 0 ]] || say "read-only folder: status $status, output: $out"
# The leaderboard's sign-in logs its own info line; the folder's state is said once, and nothing
# fails.
[[ $(grep -c "can only be read" <<<"$out") -eq 1 ]] && grep -q "changes will not be kept" \
  <<<"$out" && ! grep -qE "warning: (Something|cannot)|error:" <<<"$out" ||
  say "read-only folder: wanted one line saying changes will not be kept, got: $out"
grep -q "^pref int plays 1$" "$tmp/out/run.qvreplay" && grep -q "^pref text bestTime " \
  "$tmp/out/run.qvreplay" && grep -q "^pref int earnedBronze 1$" "$tmp/out/run.qvreplay" ||
  say "read-only folder: the stored plays, best time and medals were not loaded"
[[ $(cat "$tmp/ro/prefs.sqlite" | md5sum) == "$before" ]] || say "read-only folder: prefs changed"

# Someone else's folder, left by a game that was killed, so its new best is still in SQLite's
# write-ahead log, and copied without the logs' index files: the best is read all the same.
echo "1 tap 960 247" >"$tmp/tutorial-tap.txt"  # the tutorial, then a shape reaches the dot
"$game" --headless --data-dir "$tmp/other" --scene game --script "$tmp/tutorial-tap.txt" \
  --seconds 1000000 --trace "$tmp/other.jsonl" >/dev/null 2>&1 &
holder=$!
for _ in $(seq 100); do
  grep -q '"name":"home"' "$tmp/other.jsonl" 2>/dev/null && break
  sleep 0.1
done
kill -9 "$holder"
wait "$holder" 2>/dev/null
holder=""
best=$(grep -o '"event":"game_over","clock":"[0-9]*"' "$tmp/other.jsonl" | grep -o '[0-9]*"$' | tr -d '"')
rm -f "$tmp/other/"*-shm
# As root the folder stays root's, someone else's to nobody; otherwise it is made read-only.
if [[ $(id -u) -eq 0 ]]; then chmod -R a+rX,go-w "$tmp/other"; else chmod -R a-w "$tmp/other"; fi
if [[ -z "$best" || ! -s "$tmp/other/prefs.sqlite-wal" ]]; then
  say "the killed game left no best in its log: best '$best', $(ls "$tmp/other")"
else
  out=$(timeout 60 "${as[@]}" "$game" --headless --data-dir "$tmp/other" --scene home --frames 2 \
    --dump-scene "$tmp/out/other-home.jsonl" 2>&1)
  grep -q '"name":"BestNum".*"text":"'"$best"'"' "$tmp/out/other-home.jsonl" ||
    say "someone else's folder: home does not show the best $best; output: $out"
fi
exit $fail
