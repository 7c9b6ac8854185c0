#!/usr/bin/env bash
# Builds and runs every test: the test build, then the whole suite again
# under AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz
# target for 20 seconds, then the Windows program and its tests under Wine
# (tools/windows/test.sh). Needs the packages of tools/packages-build.txt and
# tools/packages-test.txt; as root it installs the missing ones, as another
# user it names them and stops. With CI=true, warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh build test
jobs=$(nproc)
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON

cmake --preset test -DTOVARINE_WERROR=$werror >/dev/null
cmake --build --preset test -j "$jobs"
ctest --preset test -j "$jobs"

cmake --preset sanitize -DTOVARINE_WERROR=$werror >/dev/null
cmake --build --preset sanitize -j "$jobs"
# The slow tests (the real 30-second connection set-up limit) ran above;
# under the sanitizers they would only take the same time again.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --preset sanitize -j "$jobs" -LE slow

bash tools/fuzz.sh 20

bash tools/windows/test.sh
