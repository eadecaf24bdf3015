#!/usr/bin/env bash
# One virtual display for every Wine test of a run. Wine's server starts its
# desktop on the display of the first program that needs one and keeps it, so
# tests that each bring their own short-lived display would leave later tests
# with a desktop on a display that is gone.
#   wine-display.sh start <state-dir>            start Xvfb, remember its display,
#                                                start Wine's server and services
#   wine-display.sh run <state-dir> <command...> run a command on that display
#   wine-display.sh stop <state-dir>             stop Wine's server, then Xvfb
set -euo pipefail

action="$1"
state="$2"
shift 2
here="$(cd "$(dirname "$0")" && pwd)"

stop_wine() {
  local build
  build="$(dirname "$state")"
  local server=/usr/lib/wine/wineserver
  [ -x "$server" ] || server="$(command -v wineserver || true)"
  if [ -n "$server" ] && [ -d "$build/wine-prefix" ]; then
    WINEPREFIX="$build/wine-prefix" "$server" -k 2>/dev/null || true
  fi
}

case "$action" in
  start)
    mkdir -p "$state"
    stop_wine
    if [ -f "$state/pid" ]; then kill "$(cat "$state/pid")" 2>/dev/null || true; fi
    rm -f "$state/display" "$state/pid"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$state/display" \
      >/dev/null 2>&1 &
    echo $! >"$state/pid"
    for _ in $(seq 100); do
      [ -s "$state/display" ] && break
      sleep 0.1
    done
    if [ ! -s "$state/display" ]; then
      echo "wine-display.sh: Xvfb did not start" >&2
      exit 1
    fi
    # Wine's server and services for the whole run (see wine-run.sh --serve).
    DISPLAY=":$(head -n 1 "$state/display")" "$here/wine-run.sh" --serve "$(dirname "$state")"
    ;;
  run)
    DISPLAY=":$(head -n 1 "$state/display")"
    export DISPLAY
    exec "$here/wine-run.sh" "$@"
    ;;
  stop)
    stop_wine
    if [ -f "$state/pid" ]; then kill "$(cat "$state/pid")" 2>/dev/null || true; fi
    rm -f "$state/display" "$state/pid"
    ;;
esac
