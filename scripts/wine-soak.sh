#!/usr/bin/env bash
# Runs the Windows end-to-end suite N times in a row (default 30), each time
# on a fresh Wine prefix, and stops at the first run that fails or hangs.
# Needs the Windows build (cmake --preset windows && cmake --build --preset windows).
#   scripts/wine-soak.sh [N]
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-30}"
build=build/windows
logs="$build/wine-soak"
mkdir -p "$logs"
for i in $(seq "$runs"); do
  # A fresh prefix: the first program of a run meets a Wine that starts from nothing.
  WINEPREFIX="$PWD/$build/wine-prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
  rm -rf "$build/wine-prefix" "$build/wine-prefix.lock"
  start=$(date +%s)
  if ! ctest --preset windows -R 'program_e2e|wine_display' >"$logs/run-$i.log" 2>&1; then
    echo "run $i of $runs failed after $(( $(date +%s) - start )) s; see $logs/run-$i.log"
    exit 1
  fi
  echo "run $i of $runs passed in $(( $(date +%s) - start )) s"
done
echo "$runs passed, 0 failed"
