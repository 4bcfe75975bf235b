#!/usr/bin/env bash
# The two programs together: the demo server starts on a free loopback port and the
# app reaches it, deciphering the server's envelope with the shared pass phrase.
set -euo pipefail
server=$1 app=$2
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
"$server" --port 0 --data "$work/server" --port-file "$work/port" &
pid=$!
for _ in $(seq 1 400); do
  [ -s "$work/port" ] && break
  kill -0 "$pid" 2>/dev/null || { echo "the demo server did not start"; exit 1; }
  sleep 0.05
done
[ -s "$work/port" ] || { echo "the demo server wrote no port"; exit 1; }
out=$("$app" --data "$work/app" --server "http://127.0.0.1:$(cat "$work/port")" --network wifi)
echo "$out"
grep -q "reached the book server" <<<"$out"
