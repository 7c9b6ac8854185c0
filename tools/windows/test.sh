#!/usr/bin/env bash
# Builds the Windows x64 program and its tests (the `windows` preset, in
# build-windows/) and runs the tests under Wine: the unit tests of the
# Windows platform as a Windows program, and the end-to-end table that runs
# tovarine-cli.exe against the stand-in peers. The third-party libraries come
# from tools/windows/build-deps.sh (built once, then kept in ~/.cache), which
# also installs the cross compiler and Wine when run as root; the host part
# of the build needs the packages of tools/packages-build.txt and
# tools/packages-test.txt. With CI=true, warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tools/install-deps.sh build test
jobs=${TOVARINE_JOBS:-$(nproc)}
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON

prefix=$(TOVARINE_JOBS=$jobs tools/windows/build-deps.sh)
cmake --preset windows -DTOVARINE_MINGW_PREFIX="$prefix" -DTOVARINE_WERROR=$werror >/dev/null
cmake --build --preset windows -j "$jobs"
ctest --preset windows -j "$jobs"
