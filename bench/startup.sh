#!/usr/bin/env bash
# Start-up cost of one whole run: `tovarine-cli --methods` (which builds the
# full command-line definition, parses and prints) against /bin/true.
# Target: the program's mean within 1.5 times that of /bin/true.
#   bench/startup.sh [path/to/tovarine-cli]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/tovarine-cli}
if [ ! -x "$bin" ]; then
  echo "no program at $bin; build it first (cmake --build build)" >&2
  exit 1
fi
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# -N: no shell in between; hyperfine discards the programs' output.
hyperfine -N --warmup 50 --runs 1000 --export-json "$out" \
  -n true /bin/true -n methods "$bin --methods"
python3 - "$out" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
t, m = r["true"]["mean"], r["methods"]["mean"]
ratio = m / t
print(f"--methods {m*1e6:.0f} us, /bin/true {t*1e6:.0f} us, ratio {ratio:.2f} (target <= 1.50)")
PY
