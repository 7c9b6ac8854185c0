#!/usr/bin/env bash
# Builds the reply reader's libFuzzer target with clang and the address and
# undefined-behaviour sanitizers, then runs it for a bounded time (seconds,
# default 60) on the seed corpus and the JSON parsing test suite. Any crash,
# leak or sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
out=build-fuzz
mkdir -p "$out/corpus"
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I. fuzz/reply_fuzz.cpp messages/json_reader.cpp messages/schema_reader.cpp messages/envelope.cpp \
  messages/shared_objects.cpp support/text.cpp -o "$out/reply_fuzz"
seeds=(fuzz/seeds)
[ -d ../shared/conformance/json/test_parsing ] && seeds+=(../shared/conformance/json/test_parsing)
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$out/reply_fuzz" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -dict=fuzz/reply.dict -print_final_stats=1 "$out/corpus" "${seeds[@]}"
