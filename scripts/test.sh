#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the Linux edition,
# then the Windows edition (cross-built with mingw-w64, tested under Wine).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh -DQELVO_BUILD_BENCH=ON
ctest --preset linux "$@"

cmake --preset windows
cmake --build --preset windows
ctest --preset windows

# Hostile inputs: each fuzz target briefly, then the unit tests under the
# address, undefined-behaviour and thread sanitizers.
scripts/fuzz.sh --short
scripts/sanitize.sh
