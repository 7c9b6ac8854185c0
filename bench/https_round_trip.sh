#!/usr/bin/env bash
# Whole-process cost of one small request over HTTPS to the stand-in daemon
# in C (bench/standin_daemon.c with --tls): the test build (whose built-in
# roots are the public set plus the build's test root) against
# `curl -s --cacert BUNDLE` with BUNDLE holding the same roots as PEM, sending
# the same body, in paired runs. Target: at most 0.5x curl's time. Needs
# curl, openssl and a C compiler (or the tools of a -DTOVARINE_BENCH=ON
# build).
# Usage: bench/https_round_trip.sh [build folder] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-test}
runs=${2:-300}
bin=$build/tovarine-cli-testroot
root=$build/test-root
if [ ! -x "$bin" ] || [ ! -f "$root/root.key" ]; then
  echo "no test build in $build; build it first (cmake --preset test && cmake --build --preset test)" >&2
  exit 1
fi
work=$(mktemp -d)
daemon_pid=
trap 'stop_daemon; rm -rf "$work"' EXIT
. bench/tools.sh
bench_tools "$work"
bench_home "$work"

# A leaf for localhost signed by the test root, and curl's bundle.
openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout "$work/leaf.key" \
  -subj /CN=localhost -out "$work/leaf.csr" 2>/dev/null
printf 'subjectAltName=DNS:localhost\nextendedKeyUsage=serverAuth\n' >"$work/leaf.ext"
openssl x509 -req -in "$work/leaf.csr" -CA "$root/root.pem" -CAkey "$root/root.key" -set_serial 7 -days 2 \
  -extfile "$work/leaf.ext" -out "$work/leaf.pem" 2>/dev/null
cat transport/roots/public_roots.pem "$root/root.pem" >"$work/bundle.pem"

start_daemon --tls "$work/leaf.pem" "$work/leaf.key"
url=https://localhost:$port
body='{"jsonrpc":"2.0","method":"state_audio","id":"tovarine-cli"}'
"$bin" --rarodozad "$url" state_audio >/dev/null  # writes the configuration file once
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "small call (state_audio) over HTTPS: tovarine-cli, curl (target: first / curl <= 0.50)"
"$paired_runs" --runs "$runs" -- "$bin" --rarodozad "$url" state_audio \
  -- curl -s --cacert "$work/bundle.pem" -X POST -H Content-Type:application/json -d "$body" "$url"
