#!/usr/bin/env bash
# The game services' faults under load: PostgreSQL, Redis and pelmora-server (--redis --postgres)
# started here on free loopback ports in a temporary folder, then 20 s of pelmora-loadtest (64
# clients, 90 % score reports climbing per player, 10 % top-30 reads, every answer logged) while
# Redis is stopped at 5 s and back at 9 s, and PostgreSQL stopped (fast shutdown) at 12 s and
# started at 15 s. Then checks, printing PASS/FAIL lines and ending non-zero on a failure:
#   - while each is down every answer is 503 within 100 ms (no 200 for a report, no hang);
#   - the time from each restart to the first 200;
#   - every acknowledged report is in PostgreSQL's gs_reports;
#   - after pelmora-server --rebuild-ranks each player's all-time entry in Redis (ZSCORE, the
#     score in the upper bits) is at least their highest acknowledged score.
#   tools/server_faults.sh [BUILD_DIR] [stop|kill] [fast|stop]
#   Redis: stop  hung (SIGSTOP, then SIGCONT); kill  dead (SIGKILL, then a fresh one, empty)
#   PostgreSQL: fast  a fast shutdown, then a start; stop  hung (SIGSTOP of all its processes, then
#               SIGCONT): a report then waits for the statement's time limit (2 s), so its limit
#               here is 3.5 s instead of 100 ms
# Servers run as "nobody" when run as root. Everything is stopped and removed at the end.
set -euo pipefail
build=${1:-build}
variant=${2:-stop}
pg_variant=${3:-fast}
[[ ($variant == stop || $variant == kill) && ($pg_variant == fast || $pg_variant == stop) ]] ||
  { echo "usage: $0 [BUILD_DIR] [stop|kill] [fast|stop]" >&2; exit 2; }
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | tail -1)
[[ -n $pgbin ]] || { echo "PostgreSQL's server is not installed" >&2; exit 1; }
command -v redis-server >/dev/null || { echo "redis-server is not installed" >&2; exit 1; }
data=$(mktemp -d)
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
as=()
[[ $(id -u) -eq 0 ]] && as=(runuser -u nobody --)
server=
load=
redis_pid() { cat "$data/redis.pid" 2>/dev/null || true; }
cleanup() {
  [[ -n $load ]] && { kill "$load" 2>/dev/null || true; wait "$load" 2>/dev/null || true; }
  [[ -n $server ]] && { kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; }
  pg_signal CONT
  "${as[@]}" "$pgbin/pg_ctl" -D "$data/pg" -m fast -w stop >/dev/null 2>&1 || true
  local pid
  pid=$(redis_pid)
  [[ -n $pid ]] && { kill -CONT "$pid" 2>/dev/null || true; kill "$pid" 2>/dev/null || true; }
  rm -rf "$data"
}
trap cleanup EXIT
[[ $(id -u) -eq 0 ]] && chown nobody "$data"
now_ms() { date +%s%3N; }
# A signal to PostgreSQL's postmaster and each of its processes, by their ids.
pg_signal() {
  local pm
  pm=$(head -1 "$data/pg/postmaster.pid" 2>/dev/null) || return 0
  [[ -n $pm ]] || return 0
  kill -"$1" $(ps -o pid= --ppid "$pm") "$pm" 2>/dev/null || true
}

pgport=$(free_port)
"${as[@]}" "$pgbin/initdb" -D "$data/pg" -U pelmora --auth=trust -E UTF8 >/dev/null
pg_start() {
  "${as[@]}" "$pgbin/pg_ctl" -D "$data/pg" -l "$data/pg.log" -w -o "-p $pgport -k $data -c listen_addresses=127.0.0.1 -c max_connections=100" start >/dev/null
}
pg_start
pg_url="postgresql://pelmora@127.0.0.1:$pgport/postgres"
redis_port=$(free_port)
redis_start() {
  rm -f "$data/redis.pid"
  "${as[@]}" redis-server --port "$redis_port" --bind 127.0.0.1 --save '' --appendonly no --dir "$data" \
    --daemonize yes --pidfile "$data/redis.pid" --logfile "$data/redis.log"
  for _ in $(seq 200); do
    [[ -s $data/redis.pid ]] && redis-cli -p "$redis_port" ping >/dev/null 2>&1 && return
    sleep 0.01
  done
}
redis_start
redis_url="redis://127.0.0.1:$redis_port"
head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n' >"$data/secret"
chmod 600 "$data/secret"
[[ $(id -u) -eq 0 ]] && chown nobody "$data/secret"
stores=(--redis "$redis_url" --postgres "$pg_url" --token-secret-file "$data/secret")
port=$(free_port)
"$build/bin/pelmora-server" --listen "127.0.0.1:$port" --data "$data" --threads 128 "${stores[@]}" >"$data/server.log" 2>&1 &
server=$!
for _ in $(seq 50); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.1
done

echo "variant: Redis $variant, PostgreSQL $pg_variant; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
"$build/bin/pelmora-loadtest" --target "127.0.0.1:$port" --mode gs --rising --players 5000 --clients 64 \
  --reads 10 --requests 6000000 --seconds 20 --log "$data/answers.log" >"$data/load.json" 2>"$data/load.err" &
load=$!
# The timed load starts once the players have signed in and reported once each (5000 rows).
for _ in $(seq 600); do
  n=$(psql -qtA -h 127.0.0.1 -p "$pgport" -U pelmora -d postgres -c "SELECT count(*) FROM gs_reports" 2>/dev/null || echo 0)
  [[ $n -ge 5000 ]] && break
  sleep 0.1
done
t0=$(now_ms)
events=()
at() { sleep "$(awk -v t="$1" -v s="$(now_ms)" -v b="$t0" 'BEGIN { d = t - (s - b) / 1000; print (d > 0 ? d : 0) }')"; }
at 5
if [[ $variant == stop ]]; then kill -STOP "$(redis_pid)"; else kill -KILL "$(redis_pid)"; fi
events+=("redis_down $(now_ms)")
at 9
events+=("redis_up $(now_ms)")
if [[ $variant == stop ]]; then kill -CONT "$(redis_pid)"; else redis_start; fi
events+=("redis_ready $(now_ms)")
at 12
if [[ $pg_variant == fast ]]; then "${as[@]}" "$pgbin/pg_ctl" -D "$data/pg" -m fast -w stop >/dev/null; else pg_signal STOP; fi
events+=("pg_down $(now_ms)")
at 15
events+=("pg_up $(now_ms)")
if [[ $pg_variant == fast ]]; then pg_start; else pg_signal CONT; fi
events+=("pg_ready $(now_ms)")
load_status=0
wait "$load" || load_status=$?
load=
cat "$data/load.json"
kill "$server"; wait "$server" 2>/dev/null || true; server=

# Every acknowledged report is in PostgreSQL; after the rebuild, Redis has each player's best.
psql -qtA -F ' ' -h 127.0.0.1 -p "$pgport" -U pelmora -d postgres \
  -c "SELECT DISTINCT player, score FROM gs_reports WHERE board = 'level'" >"$data/committed.txt"
redis-cli -p "$redis_port" zrange 'gs:{level:a}' 0 -1 withscores | paste -d ' ' - - >"$data/ranks_before.txt"
"$build/bin/pelmora-server" --rebuild-ranks "${stores[@]}" >"$data/rebuild.log" 2>&1 || { echo "FAIL the rebuild"; cat "$data/rebuild.log"; exit 1; }
redis-cli -p "$redis_port" zrange 'gs:{level:a}' 0 -1 withscores | paste -d ' ' - - >"$data/ranks.txt"
check=0
python3 "$(dirname "$0")/server_faults_check.py" "$data" "${events[@]}" "pg_limit $([[ $pg_variant == fast ]] && echo 100 || echo 3500)" || check=$?
[[ $load_status -ne 0 ]] && echo "(the load generator ended $load_status: some answers were not 200, as expected)"
exit $check
