#!/usr/bin/env bash
# Uncached leaderboard page reads next to the ceiling Redis sets for them, in the same minutes,
# loopback only: a board of 10,000 named players, one quorvane-server with the page cache off,
#   1. wrk reading page 1 (100 entries, with their names) through the service,
#      and how many ZREVRANGE Redis ran for each page it answered,
#   2. redis-benchmark ZREVRANGE of the same 100 entries with their scores on the same Redis,
# twice each, in turn, and the ratio of the two.
# Usage: bench/server/page_reads.sh [BUILD_DIR] [CONNECTIONS]   (default build/ and 32)
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
connections="${2:-32}"
work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
wait_port() { for _ in $(seq 200); do (exec 3<>/dev/tcp/127.0.0.1/"$1") 2>/dev/null && return 0; sleep 0.05; done; return 1; }

redis_port="$(free_port)"
mkdir -p "$work/redis"
redis-server --port "$redis_port" --bind 127.0.0.1 --dir "$work/redis" --appendonly yes \
  --appendfsync always --save "" >"$work/redis.log" 2>&1 &
pids+=($!)
wait_port "$redis_port"
sleep 0.2
# The board and the names as the service writes them (a score packs the value and the order).
redis-cli -p "$redis_port" EVAL "
for i = 1, 10000 do
  local id = string.format('%016X', i)
  redis.call('ZADD', 'qv:board:High Score', (i % 3000) * 4294967296 + (4294967295 - i), id)
  redis.call('HSET', 'qv:names', id, 'Player number ' .. i)
end
return redis.call('ZCARD', 'qv:board:High Score')" 0 >/dev/null

head -c 40 /dev/urandom | base64 >"$work/secret"
server_port="$(free_port)"
"$build/quorvane-server" --listen "127.0.0.1:$server_port" --store "redis://127.0.0.1:$redis_port" \
  --secret-file "$work/secret" --verifiers 0 --page-cache-ms 0 --rate-limit 0 \
  --log-level warning 2>>"$work/server.log" &
pids+=($!)
wait_port "$server_port"
url="http://127.0.0.1:$server_port/v1/leaderboard?statistic=High%20Score&start=0&max=100"
curl -sf "$url" | grep -q '"display_name":"Player number' || { echo "no names on the page"; exit 1; }

service() {
  redis-cli -p "$redis_port" CONFIG RESETSTAT >/dev/null
  wrk -t4 -c"$connections" -d10s --latency "$url" | tee "$work/wrk.txt" |
    grep -E "Requests/sec|50%|99%" >&2
  # Readers of one page at the same moment share a ZREVRANGE: what Redis did for each page.
  local calls pages
  calls=$(redis-cli -p "$redis_port" INFO commandstats | tr -d '\r' |
    awk -F'[=,:]' '/^cmdstat_zrevrange:/ {print $3}')
  pages=$(awk '/requests in/ {print $1}' "$work/wrk.txt")
  awk -v c="${calls:-0}" -v p="$pages" 'BEGIN {printf "     ZREVRANGE per page: %.3f\n", c / p}' >&2
  awk '/Requests\/sec/ {print $2}' "$work/wrk.txt"
}
ceiling() {
  redis-benchmark -p "$redis_port" -q --csv -n 200000 -c "$connections" \
    ZREVRANGE "qv:board:High Score" 0 99 WITHSCORES | tee "$work/rb.txt" >&2
  tail -1 "$work/rb.txt" | cut -d, -f2 | tr -d '"'
}
ratios=()
for round in 1 2; do
  echo "== round $round: the service, uncached pages of 100, wrk -t4 -c$connections 10 s" >&2
  s=$(service)
  echo "== round $round: redis-benchmark -c $connections ZREVRANGE of the same page" >&2
  r=$(ceiling)
  ratios+=("$(awk -v s="$s" -v r="$r" 'BEGIN {printf "%.2f", s / r}')")
  echo "round $round: service $s/s, ZREVRANGE $r/s, ratio ${ratios[-1]}"
done
