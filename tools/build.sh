#!/usr/bin/env bash
# Builds the program alone (the default preset: no tests) into
# build/tovarine-cli and prints its version. Needs only the packages of
# tools/packages-build.txt; as root it installs the missing ones, as another
# user it names them and stops. Installs nothing outside the checkout:
# `cmake --install build --prefix DIR` puts the program into DIR/bin.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh build
cmake --preset default >/dev/null
cmake --build --preset default
./build/tovarine-cli --version
