#!/usr/bin/env bash
# The server's load figure: pelmora-server on a store of its own (the embedded SQLite one, or with
# "postgres" a PostgreSQL server started here in a temporary folder, as "nobody" when run as
# root) on a free loopback port, then pelmora-loadtest (50 clients, a fixed count, a time limit)
# against it; prints the load generator's JSON line and how many rows the store holds, then stops
# what it started.
#   tools/server_load.sh [BUILD_DIR] [REQUESTS] [sqlite|postgres]
set -euo pipefail
build=${1:-build}
requests=${2:-50000}
kind=${3:-sqlite}
data=$(mktemp -d)
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
port=$(free_port)
as=()
[[ $(id -u) -eq 0 ]] && as=(runuser -u nobody --)
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | tail -1)
server=
cleanup() {
  [[ -n $server ]] && { kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; }
  [[ $kind == postgres && -d $data/pg ]] && "${as[@]}" "$pgbin/pg_ctl" -D "$data/pg" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$data"
}
trap cleanup EXIT
store=(--data "$data")
if [[ $kind == postgres ]]; then
  [[ -n $pgbin ]] || { echo "PostgreSQL's server is not installed" >&2; exit 1; }
  [[ $(id -u) -eq 0 ]] && chown nobody "$data"
  pgport=$(free_port)
  "${as[@]}" "$pgbin/initdb" -D "$data/pg" -U pelmora --auth=trust -E UTF8 >/dev/null
  "${as[@]}" "$pgbin/pg_ctl" -D "$data/pg" -l "$data/pg.log" -w -o "-p $pgport -k $data -c listen_addresses=127.0.0.1 -c max_connections=100" start >/dev/null
  store=(--postgres "postgresql://pelmora@127.0.0.1:$pgport/postgres")
fi
"$build/bin/pelmora-server" --listen "127.0.0.1:$port" "${store[@]}" >/dev/null &
server=$!
for _ in $(seq 50); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.1
done
status=0
"$build/bin/pelmora-loadtest" --target "127.0.0.1:$port" --clients 50 --requests "$requests" --seconds 60 || status=$?
kill "$server"; wait "$server" 2>/dev/null || true; server=
echo "rows stored: $("$build/bin/pelmora-server" "${store[@]}" --dump launches | wc -l) of $requests"
exit $status
