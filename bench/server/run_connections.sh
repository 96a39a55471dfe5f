#!/usr/bin/env bash
# Connection figures of the leaderboard service on this machine, loopback only: Redis with its
# append-only file, one quorvane-server with the page cache on (100 ms) and the rate limit off,
# a board of 600 verified scores, and
#   1. cached page reads (pages of 100) with wrk at 64 and at 1,000 connections, next to
#      redis-benchmark ZREVRANGE of the same page in the same minutes,
#   2. one request's time on a new connection, alone and with 10,000 idle connections open
#      from other loopback addresses (idle_connections_probe).
# Usage: bench/server/run_connections.sh [--server-cpus LIST --load-cpus LIST] [BUILD_DIR]
#   (default build/; needs redis-server, wrk). With both CPU lists (taskset's form, "0-5"), the
#   server and Redis run on the first and the load (wrk, redis-benchmark, the clients) on the
#   second, as if it came from another machine; wrk then runs a thread per load CPU.
set -euo pipefail
server_cpus="" load_cpus=""
while [[ $# -gt 0 && "$1" == --* ]]; do
  case "$1" in
    --server-cpus) server_cpus="$2"; shift 2 ;;
    --load-cpus) load_cpus="$2"; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
if [[ -n "$server_cpus$load_cpus" && (-z "$server_cpus" || -z "$load_cpus") ]]; then
  echo "give both --server-cpus and --load-cpus" >&2
  exit 2
fi
on_server=() on_load=()
if [[ -n "$server_cpus" ]]; then
  on_server=(taskset -c "$server_cpus")
  on_load=(taskset -c "$load_cpus")
fi
build="$(cd "${1:-build}" && pwd)"
work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
ulimit -n "$(ulimit -Hn)"

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
wait_port() { for _ in $(seq 200); do (exec 3<>/dev/tcp/127.0.0.1/"$1") 2>/dev/null && return 0; sleep 0.05; done; return 1; }

redis_port="$(free_port)"
mkdir -p "$work/redis"
"${on_server[@]}" redis-server --port "$redis_port" --bind 127.0.0.1 --dir "$work/redis" --appendonly yes \
  --appendfsync always --save "" --maxclients 20000 >"$work/redis.log" 2>&1 &
pids+=($!)
wait_port "$redis_port"
sleep 0.2
head -c 40 /dev/urandom | base64 >"$work/secret"

start_server() {  # verifiers, then any flags
  local verifiers="$1"
  shift
  server_port="$(free_port)"
  "${on_server[@]}" "$build/quorvane-server" --listen "127.0.0.1:$server_port" --store "redis://127.0.0.1:$redis_port" \
    --secret-file "$work/secret" --verifiers "$verifiers" --rate-limit 0 --log-level warning \
    --allow-fast-games --max-queued 100000 "$@" 2>>"$work/server.log" &
  server_pid=$!
  pids+=($server_pid)
  wait_port "$server_port"
}
stop_server() { kill "$server_pid"; wait "$server_pid" 2>/dev/null || true; }

echo "== a board of 600 verified scores"
start_server "$(nproc)"
"${on_load[@]}" "$build/bench/server/score_write_client" --port "$server_port" --game "$build/quorvane" \
  --players 600 --concurrency 16 --offset 0 --wait-verified | tail -n 2
stop_server

page="/v1/leaderboard?statistic=High%20Score&start=0&max=100"
# wrk's 1,000 connections come from one address: the per-address share is lifted for it.
start_server 0 --page-cache-ms 100 --max-connections-per-address 0
for c in 64 1000; do
  threads=$((c < 100 ? 4 : 8))
  if [[ -n "$load_cpus" ]]; then threads=$("${on_load[@]}" nproc); fi
  echo "== cached page reads, wrk -t$threads -c$c -d10s"
  "${on_load[@]}" wrk -t"$threads" -c"$c" -d10s --latency "http://127.0.0.1:$server_port$page" |
    grep -E "Requests/sec|50%|99%|Socket errors|requests in"
  echo "== redis-benchmark ZREVRANGE of the same page, -c $c"
  "${on_load[@]}" redis-benchmark -p "$redis_port" -q --csv -n 200000 -c "$c" \
    ZREVRANGE "qv:board:High Score" 0 99 WITHSCORES
done
stop_server

echo "== one request with 10,000 idle connections open from 100 other addresses"
start_server 0 --page-cache-ms 100
"${on_load[@]}" "$build/bench/server/idle_connections_probe" --port "$server_port" --idle 10000 \
  --per-address 100 --probes 200 --target "$page"
grep -E "^(VmRSS|VmHWM)" "/proc/$server_pid/status"
stop_server
