#!/usr/bin/env bash
# The Wine session of a series of test runs, in the prefix $WINEPREFIX:
#   tools/windows/wine-session.sh start   makes the prefix when it is missing,
#                                         then keeps one wine server running
#   tools/windows/wine-session.sh stop    ends that server and what it holds
# The Windows build's tests run between the two (ctest runs them as the set-up
# and clean-up of those tests). Making a prefix prints lines on standard error,
# and the first program of a session starts Wine's own services, which would
# inherit its standard streams: both happen here, into a log beside the
# prefix, so that no test sees either.
set -euo pipefail
: "${WINEPREFIX:?names the Wine prefix}"
export WINEPREFIX
. "$(dirname "$0")/wine-env.sh"
log=$WINEPREFIX.log

case ${1:-} in
  start)
    mkdir -p "$(dirname "$WINEPREFIX")"
    # A session left running by an earlier series, whose server may not be
    # a persistent one.
    wineserver -k </dev/null >>"$log" 2>&1 || true
    wineserver -w </dev/null >>"$log" 2>&1 || true
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      echo "making the Wine prefix $WINEPREFIX"
      "$WINELOADER" wineboot --init </dev/null >>"$log" 2>&1
      # The server that making it started ends a few seconds after it.
      wineserver -w
    fi
    # Until `stop`, instead of a cold start (seconds) for every program.
    wineserver -p </dev/null >>"$log" 2>&1
    "$WINELOADER" wineboot </dev/null >>"$log" 2>&1
    ;;
  stop)
    wineserver -k </dev/null >>"$log" 2>&1 || true
    wineserver -w </dev/null >>"$log" 2>&1 || true
    ;;
  *)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
