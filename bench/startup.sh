#!/usr/bin/env bash
# Start-up cost of one whole run: `tovarine-cli --methods` (which builds the
# full command-line definition, parses and prints) against /bin/true, in
# paired runs. Target: at most 1.3 times /bin/true. (The small call against
# its floor is measured by bench/http_round_trip.sh.) Needs a C compiler (or
# the tools of a -DTOVARINE_BENCH=ON build).
#   bench/startup.sh [path/to/tovarine-cli] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/tovarine-cli}
runs=${2:-1000}
if [ ! -x "$bin" ]; then
  echo "no program at $bin; build it first (cmake --build build)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. bench/tools.sh
bench_tools "$work"
echo "--methods against /bin/true (target: first / this <= 1.30)"
"$paired_runs" --runs "$runs" -- "$bin" --methods -- /bin/true
