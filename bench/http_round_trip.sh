#!/usr/bin/env bash
# Whole-process cost of one request against a local stand-in daemon over
# plain HTTP, next to curl sending the same body: a small state_audio reply,
# then a 10 MiB reply printed to /dev/null. Needs hyperfine and curl.
# Usage: bench/http_round_trip.sh [path/to/tovarine-cli]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/tovarine-cli}
work=$(mktemp -d)
daemon=
trap '[ -n "$daemon" ] && kill "$daemon" 2>/dev/null; rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$HOME"

body='{"jsonrpc":"2.0","method":"state_audio","id":"tovarine-cli"}'
# Sets $daemon and $port.
start_daemon() {
    : >"$work/port"
    python3 bench/standin_daemon.py "$@" >"$work/port" 2>/dev/null </dev/null &
    daemon=$!
    for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
    port=$(cat "$work/port")
}

start_daemon
url=http://127.0.0.1:$port
"$bin" --rarodozad "$url" state_audio >/dev/null  # writes the configuration file once
hyperfine -N --warmup 20 --runs 300 \
    "$bin --rarodozad $url state_audio" \
    "curl -s -X POST -H Content-Type:application/json -d $body $url"
kill "$daemon"; wait "$daemon" 2>/dev/null || true

python3 - "$work/big.json" <<'PY'
import sys
# A valid reply of exactly 10 MiB: the result is one long string.
total = 10 * 1024 * 1024
head, tail = b'{"jsonrpc":"2.0","result":"', b'","id":"tovarine-cli"}'
open(sys.argv[1], "wb").write(head + b"a" * (total - len(head) - len(tail)) + tail)
PY
start_daemon "$work/big.json"
url=http://127.0.0.1:$port
hyperfine --warmup 3 --runs 30 --output=null \
    "$bin --rarodozad $url state_audio" \
    "curl -s -X POST -H Content-Type:application/json -d $body $url"
