#!/usr/bin/env bash
# The server's load figure: pelmora-server on its embedded store in a temporary folder on a free
# loopback port, then pelmora-loadtest (50 clients, a fixed count, a time limit) against it; prints
# the load generator's JSON line and how many rows the store holds, then stops the server.
#   tools/server_load.sh [BUILD_DIR] [REQUESTS]
set -euo pipefail
build=${1:-build}
requests=${2:-50000}
data=$(mktemp -d)
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$build/bin/pelmora-server" --listen "127.0.0.1:$port" --data "$data" >/dev/null &
server=$!
trap 'kill $server 2>/dev/null || true; wait $server 2>/dev/null || true; rm -rf "$data"' EXIT
for _ in $(seq 50); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.1
done
status=0
"$build/bin/pelmora-loadtest" --target "127.0.0.1:$port" --clients 50 --requests "$requests" --seconds 60 || status=$?
kill $server; wait $server 2>/dev/null || true
echo "rows stored: $("$build/bin/pelmora-server" --data "$data" --dump launches | wc -l) of $requests"
exit $status
