#!/usr/bin/env bash
# Installs what is missing, builds and starts QelvoChat (on a virtual display
# when there is no real one).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
program=build/linux/src/main/qelvochat
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$program"
else
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$program"
fi
