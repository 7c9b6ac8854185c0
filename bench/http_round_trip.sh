#!/usr/bin/env bash
# Whole-process cost of one request over plain HTTP against the stand-in
# daemon in C (bench/standin_daemon.c, which sends pre-built reply bytes),
# in paired runs next to curl sending the same body, with the raw client
# (bench/raw_client.c: connect, send the same request, read to the end) as
# the floor. Reports medians of the paired runs, peak memory, the ratios and
# the load average:
#   - the daemon's own cost per exchange, measured with the raw client;
#   - a small state_audio call against curl and against its floor;
#   - collection_full_songs replies (lists of songs) from 1 KiB to 10 MiB,
#     validated and printed to /dev/null.
# Targets: at every size no slower than curl; the small call at most 1.5x
# its floor; peak memory at most the body plus 4 MiB. Needs curl, python3
# and a C compiler (or the tools of a -DTOVARINE_BENCH=ON build).
# Usage: bench/http_round_trip.sh [path/to/tovarine-cli] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/tovarine-cli}
runs=${2:-100}
work=$(mktemp -d)
daemon_pid=
trap 'stop_daemon; rm -rf "$work"' EXIT
. bench/tools.sh
bench_tools "$work"
bench_home "$work"
curl_post() { echo curl -s -X POST -H Content-Type:application/json -d "{\"jsonrpc\":\"2.0\",\"method\":\"$1\",\"id\":\"tovarine-cli\"}" "http://127.0.0.1:$port"; }

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
start_daemon
"$bin" --rarodozad "http://127.0.0.1:$port" state_audio >/dev/null  # writes the configuration file once
echo "stand-in daemon, one small exchange (raw client): $("$raw_client" "$port" state_audio 2000)"
echo
echo "small call (state_audio): tovarine-cli, curl, the floor (raw client), /bin/true"
# shellcheck disable=SC2046
"$paired_runs" --runs $((runs * 5)) -- "$bin" --rarodozad "http://127.0.0.1:$port" state_audio \
    -- $(curl_post state_audio) -- "$raw_client" "$port" -- /bin/true
stop_daemon

echo
echo "| reply | tovarine-cli | curl | raw client | tovarine-cli / curl | tovarine-cli / raw client | load average |"
echo "|---|---|---|---|---|---|---|"
for size in 1024 10240 102400 1048576 3145728 10485760; do
    make_song_reply "$size" "$work/reply.json"
    start_daemon "$work/reply.json"
    # shellcheck disable=SC2046
    "$paired_runs" --runs "$runs" --label "$size B" -- "$bin" --rarodozad "http://127.0.0.1:$port" collection_full_songs \
        -- $(curl_post collection_full_songs) -- "$raw_client" "$port"
    [ "$size" = 10485760 ] && raw10=$("$raw_client" "$port" collection_full_songs 50)
    stop_daemon
done
echo
echo "stand-in daemon, one 10 MiB exchange (raw client): $raw10"
