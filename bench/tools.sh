# Shared by the whole-process measurements (sourced, not run): the C tools,
# a temporary home, and the stand-in daemon.
#   bench_tools WORK    sets $daemon_tool, $raw_client, $paired_runs: taken from
#                       build/bench (cmake -DTOVARINE_BENCH=ON), else built
#                       into WORK with cc
#   bench_home WORK     a home of its own in WORK, where the program writes its
#                       configuration file
#   start_daemon ARGS   starts the stand-in daemon, sets $daemon_pid and $port
#   stop_daemon
bench_tools() {
    local work=$1 built=build/bench
    if [ -x "$built/standin_daemon" ] && [ -x "$built/raw_client" ] && [ -x "$built/paired_runs" ]; then
        daemon_tool=$built/standin_daemon raw_client=$built/raw_client paired_runs=$built/paired_runs
        return
    fi
    cc -O2 -o "$work/standin_daemon" bench/standin_daemon.c -lssl -lcrypto
    cc -O2 -o "$work/raw_client" bench/raw_client.c
    cc -O2 -o "$work/paired_runs" bench/paired_runs.c
    daemon_tool=$work/standin_daemon raw_client=$work/raw_client paired_runs=$work/paired_runs
}

bench_home() {
    export HOME=$1/home XDG_CONFIG_HOME=$1/home/.config XDG_DATA_HOME=$1/home/.local/share
    mkdir -p "$HOME"
}

start_daemon() {
    : >"$work/port"
    "$daemon_tool" "$@" >"$work/port" 2>/dev/null </dev/null &
    daemon_pid=$!
    for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
    port=$(cat "$work/port")
}

stop_daemon() {
    if [ -n "${daemon_pid:-}" ]; then
        kill "$daemon_pid" 2>/dev/null || true
        wait "$daemon_pid" 2>/dev/null || true
        daemon_pid=
    fi
}

# A reply to collection_full_songs of exactly SIZE bytes: a list of songs as
# the daemon writes them (every 16th title with an escape and a multi-byte
# character), blanks at the end to make up the size.
make_song_reply() {
    python3 - "$1" "$2" <<'PY'
import sys
size, path = int(sys.argv[1]), sys.argv[2]
def song(i):
    title = f"Track {i} (Caf\\u00e9 Mix) \u2013 Live" if i % 16 == 0 else f"Track {i} of the Album"
    s = f'{{"title":"{title}","key":{i * 7919 + 13},"album":{i // 11},"runtime":{120 + i % 300},"sample_rate":44100'
    if i % 5:
        s += f',"track":{i % 11 + 1},"disc":1'
    return (s + ',"mime":"audio/flac","extension":"flac"}').encode()
frame = len(b'{"jsonrpc":"2.0","result":{"len":,"songs":[]},"id":"tovarine-cli"}') + 8
songs, used = [], 0
while True:
    e = song(len(songs))
    if frame + used + len(e) + 1 > size:
        break
    songs.append(e)
    used += len(e) + 1
body = (b'{"jsonrpc":"2.0","result":{"len":' + str(len(songs)).encode() + b',"songs":[' + b",".join(songs) +
        b']},"id":"tovarine-cli"}')
open(path, "wb").write(body + b" " * (size - len(body)))
PY
}
