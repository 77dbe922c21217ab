#!/usr/bin/env bash
# The server's load figures: pelmora-server on a store of its own on a free loopback port, then
# pelmora-loadtest against it; prints the load generator's JSON line (and the machine's load
# average beside it), then stops what it started.
#   tools/server_load.sh [BUILD_DIR] [REQUESTS] [sqlite|postgres|gs|gs-redis]
#   sqlite     launch-log requests, 50 clients, on the embedded SQLite store
#   postgres   the same on a PostgreSQL server started here in a temporary folder
#   gs         the game services on the embedded store: 200 clients, 9 score reports to 1 top-30
#              read of a player's board with the player's rank
#   gs-redis   the same with the ranks in a Redis server and the reports committed in PostgreSQL
#              (both started here, PostgreSQL with its fsync on); the board is filled with
#              1,000,000 players first, and the top-30 reads are timed at the server too
#   (with gs and gs-redis a second load of top-30 reads alone follows, from 8 clients)
# Servers run as "nobody" when run as root. RUNS=N repeats the load N times on the same servers.
set -euo pipefail
build=${1:-build}
requests=${2:-50000}
kind=${3:-sqlite}
runs=${RUNS:-1}
data=$(mktemp -d)
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
port=$(free_port)
as=()
[[ $(id -u) -eq 0 ]] && as=(runuser -u nobody --)
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | tail -1)
server=
redis_port=
cleanup() {
  [[ -n $server ]] && { kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; }
  [[ -d $data/pg ]] && "${as[@]}" "$pgbin/pg_ctl" -D "$data/pg" -m fast -w stop >/dev/null 2>&1 || true
  [[ -f $data/redis.pid ]] && kill "$(cat "$data/redis.pid")" 2>/dev/null || true
  rm -rf "$data"
}
trap cleanup EXIT
[[ $(id -u) -eq 0 ]] && chown nobody "$data"
store=(--data "$data")
load=(--clients 50)
if [[ $kind == postgres || $kind == gs-redis ]]; then
  [[ -n $pgbin ]] || { echo "PostgreSQL's server is not installed" >&2; exit 1; }
  pgport=$(free_port)
  "${as[@]}" "$pgbin/initdb" -D "$data/pg" -U pelmora --auth=trust -E UTF8 >/dev/null
  "${as[@]}" "$pgbin/pg_ctl" -D "$data/pg" -l "$data/pg.log" -w -o "-p $pgport -k $data -c listen_addresses=127.0.0.1 -c max_connections=100" start >/dev/null
  store=(--postgres "postgresql://pelmora@127.0.0.1:$pgport/postgres")
fi
if [[ $kind == gs || $kind == gs-redis ]]; then
  load=(--clients 200 --mode gs --players 10000)
  store+=(--threads 256)
fi
if [[ $kind == gs-redis ]]; then
  command -v redis-server >/dev/null || { echo "redis-server is not installed" >&2; exit 1; }
  redis_port=$(free_port)
  "${as[@]}" redis-server --port "$redis_port" --bind 127.0.0.1 --save '' --appendonly no --dir "$data" \
    --daemonize yes --pidfile "$data/redis.pid" --logfile "$data/redis.log"
  for _ in $(seq 100); do redis-cli -p "$redis_port" ping >/dev/null 2>&1 && break; sleep 0.05; done
  # 1,000,000 players on the all-time board (the key the server reads), scores 1-5000.
  redis-cli -p "$redis_port" eval "for i = 1, 1000000 do redis.call('ZADD', KEYS[1], (i % 5000 + 1) * 4294967296 + i, 'filler' .. i) end return redis.call('ZCARD', KEYS[1])" 1 'gs:{level:a}' >/dev/null
  head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n' >"$data/secret"
  chmod 600 "$data/secret"
  store+=(--redis "redis://127.0.0.1:$redis_port" --token-secret-file "$data/secret")
fi
"$build/bin/pelmora-server" --listen "127.0.0.1:$port" "${store[@]}" >/dev/null &
server=$!
for _ in $(seq 50); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.1
done
status=0
for run in $(seq "$runs"); do
  echo "load average before run $run: $(cut -d' ' -f1-3 /proc/loadavg)"
  "$build/bin/pelmora-loadtest" --target "127.0.0.1:$port" "${load[@]}" --requests "$requests" --seconds 60 || status=$?
  if [[ $kind == gs || $kind == gs-redis ]]; then
    # The top-30 read alone, 8 clients: the server's own time for it with little else running.
    echo "top-30 reads alone:"
    "$build/bin/pelmora-loadtest" --target "127.0.0.1:$port" --mode gs --players 2000 --reads 100 --clients 8 \
      --requests 20000 --seconds 60 || status=$?
  fi
done
# The CPU seconds the server (and Redis) used in all, user and system, beside the runs' wall time.
cpu() { awk -v t="$(getconf CLK_TCK)" '{printf "%.1f user + %.1f system", $14 / t, $15 / t}' "/proc/$1/stat"; }
echo "pelmora-server CPU: $(cpu "$server") s"
[[ -f $data/redis.pid ]] && echo "redis-server CPU: $(cpu "$(cat "$data/redis.pid")") s"
kill "$server"; wait "$server" 2>/dev/null || true; server=
if [[ $kind == sqlite || $kind == postgres ]]; then
  echo "rows stored: $("$build/bin/pelmora-server" "${store[@]}" --dump launches | wc -l) of $((requests * runs))"
fi
exit $status
