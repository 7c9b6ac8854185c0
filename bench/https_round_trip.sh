#!/usr/bin/env bash
# Whole-process cost of one request over HTTPS to a local stand-in daemon:
# the test build (whose built-in roots are the public set plus the build's
# test root) against `curl -s --cacert BUNDLE` with BUNDLE holding the same
# roots as PEM, sending the same body. Target: at most 0.5x curl's time.
# Needs hyperfine, curl, python3 and openssl.
# Usage: bench/https_round_trip.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-test}
bin=$build/tovarine-cli-testroot
root=$build/test-root
if [ ! -x "$bin" ] || [ ! -f "$root/root.key" ]; then
  echo "no test build in $build; build it first (cmake --preset test && cmake --build --preset test)" >&2
  exit 1
fi
work=$(mktemp -d)
daemon=
trap '[ -n "$daemon" ] && kill "$daemon" 2>/dev/null; rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$HOME"

# A leaf for localhost signed by the test root, and curl's bundle.
openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout "$work/leaf.key" \
  -subj /CN=localhost -out "$work/leaf.csr" 2>/dev/null
printf 'subjectAltName=DNS:localhost\nextendedKeyUsage=serverAuth\n' >"$work/leaf.ext"
openssl x509 -req -in "$work/leaf.csr" -CA "$root/root.pem" -CAkey "$root/root.key" -set_serial 7 -days 2 \
  -extfile "$work/leaf.ext" -out "$work/leaf.pem" 2>/dev/null
cat transport/roots/public_roots.pem "$root/root.pem" >"$work/bundle.pem"

python3 bench/standin_tls_daemon.py "$work/leaf.pem" "$work/leaf.key" >"$work/port" 2>/dev/null </dev/null &
daemon=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
url=https://localhost:$(cat "$work/port")
body='{"jsonrpc":"2.0","method":"state_audio","id":"tovarine-cli"}'
"$bin" --rarodozad "$url" state_audio >/dev/null  # writes the configuration file once
out=$work/result.json
hyperfine -N --warmup 20 --runs 300 --export-json "$out" \
  -n tovarine-cli "$bin --rarodozad $url state_audio" \
  -n curl "curl -s --cacert $work/bundle.pem -X POST -H Content-Type:application/json -d $body $url"
python3 - "$out" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
t, c = r["tovarine-cli"]["mean"], r["curl"]["mean"]
print(f"tovarine-cli {t*1e3:.2f} ms, curl {c*1e3:.2f} ms, ratio {t/c:.2f} (target <= 0.50)")
PY
