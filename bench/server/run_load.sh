#!/usr/bin/env bash
# Load figures of the leaderboard service on this machine, loopback only: Redis with its
# append-only file fsynced on every write, one quorvane-server, and
#   1. score writes with verification (every game re-played before it counts),
#   2. score writes without verification (answered as queued; the server's verifiers off),
#   3. leaderboard reads with wrk (pages of 100),
#   4. redis-benchmark ZADD and ZREVRANGE on the same Redis, the ceiling of the above.
# Usage: bench/server/run_load.sh [BUILD_DIR]   (default build/; needs redis-server and wrk)
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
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

head -c 40 /dev/urandom | base64 >"$work/secret"

start_server() {  # verifiers [page cache ms]
  server_port="$(free_port)"
  "$build/quorvane-server" --listen "127.0.0.1:$server_port" --store "redis://127.0.0.1:$redis_port" \
    --secret-file "$work/secret" --verifiers "$1" --page-cache-ms "${2:-100}" --rate-limit 0 --log-level warning \
    --allow-fast-games --max-queued 100000 2>>"$work/server.log" &
  server_pid=$!
  pids+=($server_pid)
  wait_port "$server_port"
}

echo "== score writes with verification ($(nproc) verifiers), autoplay games from their tickets"
start_server "$(nproc)"
"$build/bench/server/score_write_client" --port "$server_port" --game "$build/quorvane" \
  --players 600 --concurrency 16 --offset 0 --wait-verified
kill "$server_pid"; wait "$server_pid" 2>/dev/null || true

echo "== score writes without verification (answered as queued)"
start_server 0
"$build/bench/server/score_write_client" --port "$server_port" --game "$build/quorvane" \
  --players 4000 --concurrency 16 --offset 100000

read_board() {
  wrk -t4 -c32 -d10s --latency \
    "http://127.0.0.1:$server_port/v1/leaderboard?statistic=High%20Score&start=0&max=100" |
    grep -E "Requests/sec|50%|99%|Latency  |requests in"
}
kill "$server_pid"; wait "$server_pid" 2>/dev/null || true
echo "== leaderboard reads, pages of 100 of 600 entries, wrk 10 s, every read from Redis"
start_server 0 0
read_board
kill "$server_pid"; wait "$server_pid" 2>/dev/null || true
echo "== the same reads with the page cache of 100 ms"
start_server 0 100
read_board
kill "$server_pid"; wait "$server_pid" 2>/dev/null || true

echo "== redis-benchmark on the same Redis (appendfsync always)"
redis-benchmark -p "$redis_port" -q --csv -n 100000 -c 32 -r 100000 \
  ZADD qv:bench:zadd GT __rand_int__ member:__rand_int__
redis-benchmark -p "$redis_port" -q --csv -n 100000 -c 32 \
  ZREVRANGE "qv:board:High Score" 0 99 WITHSCORES
