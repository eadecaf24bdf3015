#!/usr/bin/env bash
# The long runs that are not part of the normal test run: 1,000,000 mixed
# page messages through the bridge over stand-in windows, in an optimised
# build (build/soak), with resident memory measured after warm-up. Fails when
# memory grew by 5 % or more, or when any message got other than its one
# answer. Figures go to docs/robustness.md.
# With --program: 100,000 mixed messages through the real Linux program from a
# loopback page on a private Xvfb display instead.
#   scripts/soak.sh [MESSAGES]
#   scripts/soak.sh --program [MESSAGES]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/soak -DCMAKE_BUILD_TYPE=Release >/dev/null
if [ "${1:-}" = "--program" ]; then
  cmake --build build/soak -j2 --target program_soak
  timeout 3600 build/soak/tests/robustness/program_soak "${2:-100000}"
  exit
fi
cmake --build build/soak -j2 --target bridge_soak
timeout 3600 build/soak/tests/robustness/bridge_soak "${1:-1000000}"
