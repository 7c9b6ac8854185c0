#!/usr/bin/env bash
# Runs one Windows x64 program under Wine, headless and without prompts:
#   tools/windows/wine-run.sh program.exe [arguments...]
# The Wine prefix is $WINEPREFIX, else one kept for this user's test runs
# (never ~/.wine). Its first use creates it, which takes some seconds. To keep
# one wine server for a series of runs (about 0.1 s a run instead of seconds):
#   WINEPREFIX=... wineserver -p   before them,   WINEPREFIX=... wineserver -k   after.
set -euo pipefail
export WINEPREFIX=${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/tovarine-cli/wine-prefix}
. "$(dirname "$0")/wine-env.sh"
mkdir -p "$(dirname "$WINEPREFIX")"
exec "$WINELOADER" "$@"
