#!/usr/bin/env bash
# Installs what is missing, builds the program and runs it once.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
./build/tovarine-cli --dry-run state_audio
