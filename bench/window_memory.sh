#!/usr/bin/env bash
# Resident memory of the game's window in play at 1920 x 1080 next to a bare SDL window of the
# same size, both up at once: the game from its boot scene with the autopilot playing (a game
# starts about ten seconds in), read SECONDS after the start (default 25), then where the
# game's resident pages lie (its /proc/PID/smaps, summed by mapping).
# Run it under xvfb-run -a -s "-screen 0 1920x1080x24", from the build folder:
#   SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1920x1080x24" \
#     ../bench/window_memory.sh ./quorvane bench/bare_window
set -euo pipefail
game="$1" bare="$2" at="${3:-25}"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$bare" 1920 1080 $((at + 2)) 2>/dev/null &
bare_pid=$!
"$game" --screen 1920x1080 --autoplay --mute --data-dir "$data" --seconds $((at + 2)) 2>/dev/null &
game_pid=$!
sleep "$at"
for who in bare:$bare_pid game:$game_pid; do
  pid=${who#*:}
  printf '%-5s' "${who%%:*}"
  awk '/^(VmHWM|VmRSS|RssAnon|RssFile|RssShmem):/ { printf "  %s %.1f MB", $1, $2 / 1024 }' \
    "/proc/$pid/status"
  echo
done
# The game's resident kilobytes by mapping, largest first.
awk '/^[0-9a-f]+-[0-9a-f]+ / { name = NF >= 6 ? $6 : "[anonymous]" }
     /^Rss:/ { rss[name] += $2 }
     END { for (n in rss) if (rss[n] >= 256) printf "%8d kB  %s\n", rss[n], n }' \
  "/proc/$game_pid/smaps" | sort -rn
wait
