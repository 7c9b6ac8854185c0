#!/usr/bin/env bash
# Runs one Windows x64 program under Wine, headless and without prompts:
#   tools/windows/wine-run.sh program.exe [arguments...]
# The Wine prefix is $WINEPREFIX, else one kept for this user's test runs
# (never ~/.wine). Its first use creates it, which takes some seconds. To keep
# one wine server for a series of runs (about 0.1 s a run instead of seconds):
#   WINEPREFIX=... wineserver -p   before them,   WINEPREFIX=... wineserver -k   after.
set -euo pipefail
export WINEPREFIX=${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/tovarine-cli/wine-prefix}
# No Wine diagnostics mixed into the program's stderr; no Mono or Gecko
# installer offered while the prefix is made; no window on a desktop.
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$(dirname "$WINEPREFIX")"
# Debian keeps the 64-bit loader off PATH; its `wine` front end takes the
# same one when no 32-bit Wine is installed.
if [ -x /usr/lib/wine/wine64 ]; then
  export WINELOADER=/usr/lib/wine/wine64
  exec /usr/lib/wine/wine64 "$@"
fi
exec wine64 "$@"
