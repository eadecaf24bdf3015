#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the Linux edition,
# then the Windows edition (cross-built with mingw-w64, tested under Wine).
set -euo pipefail
cd "$(dirname "$0")/.."

# Each step's wall time, so that a slow step shows in the log.
step() {
  echo "== [$(date -u +%H:%M:%S), ${SECONDS}s in] $*"
}

step install
scripts/install-deps.sh
step linux build
scripts/build.sh -DQELVO_BUILD_BENCH=ON
step linux tests
ctest --preset linux "$@"

step windows build
cmake --preset windows
cmake --build --preset windows
step windows tests
ctest --preset windows

# Hostile inputs: each fuzz target briefly, then the unit tests under the
# address, undefined-behaviour and thread sanitizers.
step fuzz
scripts/fuzz.sh --short
step sanitizers
scripts/sanitize.sh
step done
