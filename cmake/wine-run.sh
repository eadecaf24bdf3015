#!/usr/bin/env bash
# Runs a Windows program of the cross build under Wine:
#   wine-run.sh <program.exe> [arguments...]
# The Wine prefix lives in the build folder (wine-prefix beside CMakeCache.txt)
# unless WINEPREFIX is already set. It is created on first use; concurrent
# first uses wait for one another.
#   wine-run.sh --serve <build folder>
# makes the prefix ready and starts Wine's server and service processes for
# the whole run; `wineserver -k` ends them.
set -euo pipefail

program="$1"
shift
serve=0
if [ "$program" = "--serve" ]; then
  serve=1
  program="$1/CMakeCache.txt"
fi

wine=""
for candidate in "${QELVO_WINE:-}" /usr/lib/wine/wine64 "$(command -v wine64 || true)" \
                 "$(command -v wine || true)"; do
  if [ -n "$candidate" ] && [ -x "$candidate" ]; then wine="$candidate"; break; fi
done
if [ -z "$wine" ]; then
  echo "wine-run.sh: Wine is not installed (apt-get install wine64)" >&2
  exit 127
fi

if [ -z "${WINEPREFIX:-}" ]; then
  folder="$(cd "$(dirname "$program")" && pwd)"
  while [ "$folder" != "/" ] && [ ! -f "$folder/CMakeCache.txt" ]; do
    folder="$(dirname "$folder")"
  done
  if [ "$folder" = "/" ]; then
    echo "wine-run.sh: $program is not inside a build folder; set WINEPREFIX" >&2
    exit 2
  fi
  export WINEPREFIX="$folder/wine-prefix"
  # The run's shared display, when the tests have started one.
  if [ -z "${DISPLAY:-}" ] && [ -s "$folder/wine-display/display" ]; then
    DISPLAY=":$(head -n 1 "$folder/wine-display/display")"
    export DISPLAY
  fi
fi
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installers: their dialogs would wait for a click forever.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree=;mshtml=}"

mkdir -p "$(dirname "$WINEPREFIX")"
(
  flock 9
  if [ ! -f "$WINEPREFIX/.qelvo-ready" ]; then
    "$wine" wineboot --init >/dev/null 2>&1
    "$(dirname "$wine")/wineserver" -w 2>/dev/null || true
    touch "$WINEPREFIX/.qelvo-ready"
  fi
) 9>"$WINEPREFIX.lock"

if [ "$serve" = 1 ]; then
  # Wine starts its service processes from the first program that needs them,
  # they inherit that program's standard output and error, and they live as
  # long as the server: CTest saw the test that started them run on until its
  # timeout. Started here, they hold nothing of a test's, and no two tests
  # race to start the server. (The desktop process that windows bring up ends
  # by itself soon after the last window.)
  "$(dirname "$wine")/wineserver" -p </dev/null >/dev/null 2>&1 || true
  "$wine" wineboot </dev/null >/dev/null 2>&1 || true
  exit 0
fi
exec "$wine" "$program" "$@"
