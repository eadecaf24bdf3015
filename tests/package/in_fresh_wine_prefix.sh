#!/usr/bin/env bash
# in_fresh_wine_prefix.sh <prefix> <command...>
# Runs the command with WINEPREFIX set to a prefix made anew for it, then ends
# that prefix's Wine server.
set -euo pipefail
prefix="$1"
shift
server=/usr/lib/wine/wineserver
[ -x "$server" ] || server="$(command -v wineserver)"
if [ -d "$prefix" ]; then WINEPREFIX="$prefix" "$server" -k 2>/dev/null || true; fi
rm -rf "$prefix" "$prefix.lock"
export WINEPREFIX="$prefix"
status=0
"$@" || status=$?
"$server" -k 2>/dev/null || true
exit "$status"
