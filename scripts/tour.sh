#!/usr/bin/env bash
# The page kit's tour: builds a copy of QelvoChat aimed at
# http://127.0.0.1:$QELVO_TOUR_PORT/tour/ (47800 unless set), serves page-kit/
# there from loopback, and starts both (under xvfb-run when there is no
# display). Closing the window ends the server too.
set -euo pipefail
cd "$(dirname "$0")/.."
port="${QELVO_TOUR_PORT:-47800}"
scripts/install-deps.sh
cmake --preset linux -DQELVO_TOUR_PORT="$port" >/dev/null
cmake --build --preset linux --target qelvochat_tour

python3 -m http.server "$port" --bind 127.0.0.1 --directory page-kit >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  if python3 -c "import socket,sys; socket.create_connection(('127.0.0.1', $port), 0.2)" 2>/dev/null; then
    break
  fi
  if ! kill -0 "$server" 2>/dev/null; then
    echo "tour: could not serve on 127.0.0.1:$port (set QELVO_TOUR_PORT to a free port)" >&2
    exit 1
  fi
  sleep 0.1
done
echo "tour: serving page-kit/ on http://127.0.0.1:$port/tour/ (also for a browser)"

program=build/linux/page-kit/qelvochat-tour
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  "$program"
else
  xvfb-run -a -s "-screen 0 1920x1080x24" "$program"
fi
