#!/usr/bin/env bash
# Cross-compiles tools/windows/smoke (every third-party library of the
# Windows build, used once) and runs it under Wine in a throwaway prefix:
# start-up times cold and warm, then the tests, among them a Winsock
# connection to a listener on the Linux side's 127.0.0.1. Everything it makes
# is in a temporary folder, removed at the end, its wine server with it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
bash "$repo/tools/install-deps.sh" windows || exit 1

prefix=$("$here/build-deps.sh")
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tovarine-windows-smoke.XXXXXX")
export WINEPREFIX=$tmp/wine
listener_pid=
cleanup() {
  if [ -n "$listener_pid" ]; then kill "$listener_pid" 2>/dev/null || true; fi
  # Ends this prefix's wine server (and the Wine processes it holds), no other.
  if [ -d "$WINEPREFIX" ]; then wineserver -k 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT

echo "== build (prefix $prefix)"
cmake -S "$here/smoke" -B "$tmp/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" -DTOVARINE_MINGW_PREFIX="$prefix" >"$tmp/configure.log" \
  || { cat "$tmp/configure.log"; exit 1; }
cmake --build "$tmp/build" -j "${TOVARINE_JOBS:-$(nproc)}" >"$tmp/build.log" || { cat "$tmp/build.log"; exit 1; }
exe=$tmp/build/smoke.exe

# Only DLLs that Windows itself ships: no C++ runtime, winpthread or zlib
# beside the .exe.
imports=$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ {print tolower($3)}' | sort -u)
echo "imports: $(echo "$imports" | tr '\n' ' ')"
for dll in $imports; do
  case $dll in
    kernel32.dll | msvcrt.dll | ws2_32.dll | crypt32.dll | advapi32.dll | user32.dll | gdi32.dll | bcrypt.dll) ;;
    *) echo "smoke: $dll is not a Windows system DLL" >&2; exit 1 ;;
  esac
done

run() { "$here/wine-run.sh" "$exe" "$@"; }
# Prints the seconds one run of the program takes, to three places.
time_run() {
  local t0 t1
  t0=$(date +%s%N)
  run --gtest_list_tests >/dev/null
  t1=$(date +%s%N)
  printf '%d.%03d' $(((t1 - t0) / 1000000000)) $(((t1 - t0) / 1000000 % 1000))
}

echo "== start-up under Wine"
echo "cold, new prefix (made by this run): $(time_run) s"
wineserver -k
wineserver -w
echo "cold, prefix made, no wine server:   $(time_run) s"
wineserver -k
wineserver -w
# One persistent server for the runs that follow: until `wineserver -k`.
wineserver -p
run --gtest_list_tests >/dev/null
warm=()
for _ in 1 2 3 4 5; do warm+=("$(time_run)"); done
echo "warm (persistent wine server), five runs: ${warm[*]} s"

echo "== tests, with a listener on 127.0.0.1"
# Two connections at most (the direct run's and ctest's), a minute at most.
python3 -c '
import socket, time
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(2)
print(server.getsockname()[1], flush=True)
deadline = time.monotonic() + 60
for _ in range(2):
    server.settimeout(max(0.1, deadline - time.monotonic()))
    try:
        conn, _ = server.accept()
    except OSError:
        break
    conn.settimeout(10)
    data = b""
    while not data.endswith(b"\n"):
        chunk = conn.recv(256)
        if not chunk:
            break
        data += chunk
    if data == b"hello from windows\n":
        conn.sendall(b"hello from linux\n")
    conn.close()
' >"$tmp/port" &
listener_pid=$!
for _ in $(seq 50); do [ -s "$tmp/port" ] && break; sleep 0.1; done
[ -s "$tmp/port" ] || { echo "smoke: the listener did not start" >&2; exit 1; }
TOVARINE_SMOKE_PORT=$(cat "$tmp/port")
export TOVARINE_SMOKE_PORT
run
echo "== the same through ctest (the toolchain file's emulator)"
ctest --test-dir "$tmp/build" --output-on-failure
