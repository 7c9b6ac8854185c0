#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset: clang with the address and
# undefined-behaviour sanitizers) and runs each for SECONDS (default 60), or
# only TARGET (reply, config, command_line, markdown, zip, http_reply, url):
#   bash tools/fuzz.sh SECONDS [TARGET]
# Each target starts from its seeds in fuzz/seeds/NAME (and the test data
# named below); what it finds beyond them stays in build-fuzz/corpus/NAME,
# so a later run goes on from there. A crash, a leak, a sanitizer report or
# a broken property fails the run; the input that did it is kept in
# build-fuzz/artifacts/ and the log in build-fuzz/logs/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
only=${2:-}
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON

targets=()
for f in fuzz/*_fuzz.cpp; do
  name=$(basename "$f" _fuzz.cpp)
  if [ -z "$only" ] || [ "$only" = "$name" ]; then targets+=("$name"); fi
done
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz target named $only" >&2; exit 2; }

cmake --preset fuzz -DTOVARINE_WERROR=$werror >/dev/null
cmake --build --preset fuzz --target "${targets[@]/#/fuzz_}"

# Seeds kept elsewhere in the repository, and inputs longer than the
# fuzzer's default limit.
extra_seeds() {
  case $1 in
    reply) echo tests/conformance/json/test_parsing ;;
    config) echo tests/conformance/toml/valid tests/conformance/toml/invalid ;;
    markdown) echo catalogue/help ;;
  esac
}
max_len() {
  case $1 in
    reply | markdown) echo 65536 ;;
    # A chunk-size line beyond the head-line limit, among the seeds.
    http_reply) echo 131072 ;;
    *) echo 8192 ;;
  esac
}

out=build-fuzz
failed=()
for name in "${targets[@]}"; do
  mkdir -p "$out/corpus/$name" "$out/artifacts" "$out/logs"
  args=(-max_total_time="$seconds" -max_len="$(max_len "$name")" -timeout=10 -rss_limit_mb=2048
        -artifact_prefix="$out/artifacts/$name-" -print_final_stats=1)
  [ -f "fuzz/$name.dict" ] && args+=(-dict="fuzz/$name.dict")
  # shellcheck disable=SC2046
  if ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
     "$out/fuzz/fuzz_$name" "${args[@]}" "$out/corpus/$name" "fuzz/seeds/$name" $(extra_seeds "$name") \
     >"$out/logs/$name.log" 2>&1; then
    echo "fuzz $name: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$out/logs/$name.log" || echo done)"
  else
    echo "fuzz $name: FAILED (log: $out/logs/$name.log)"
    tail -n 40 "$out/logs/$name.log"
    failed+=("$name")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz targets that failed: ${failed[*]}" >&2
  exit 1
fi
