#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the Linux edition,
# then the Windows edition (cross-built with mingw-w64, tested under Wine),
# the fuzz targets, and the unit tests under the sanitizers.
#
# The sanitizers' builds and tests run beside all the rest, at a lower
# priority: the Linux and Wine tests leave a core idle much of the time (they
# wait on the web engine, on Wine, on timers), and so do the links and the
# single-threaded fuzzing, and the sanitizer builds fill it without taking
# time from the foreground. Their output goes to build/logs/sanitizers.log,
# printed whole when they end; a failure there fails the command.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each step's wall time, so that a slow step shows in the log.
step() {
  echo "== [$(date -u +%H:%M:%S), ${SECONDS}s in] $*"
}

logs=build/logs
beside_pid=
# beside <name> <command...>: runs the command in the background, niced, with
# its output in $logs/<name>.log and a temporary folder of its own (the same
# unit tests also run in the foreground, and some use fixed names there).
beside() {
  local name=$1
  shift
  mkdir -p "$logs/$name-tmp"
  step "$name: started beside the rest (log $logs/$name.log)"
  TMPDIR="$PWD/$logs/$name-tmp" nice -n 10 "$@" >"$logs/$name.log" 2>&1 &
  beside_pid=$!
  beside_name=$name
}

# Waits for the step started by beside, prints its log, and returns its status.
finish_beside() {
  local status=0
  [ -n "$beside_pid" ] || return 0
  wait "$beside_pid" || status=$?
  beside_pid=
  if [ "$status" -eq 0 ]; then
    step "$beside_name: ended"
  else
    step "$beside_name: FAILED (status $status)"
  fi
  cat "$logs/$beside_name.log"
  return "$status"
}

# A failing step in the foreground still shows how the other one ended.
trap 'status=$?; if [ -n "$beside_pid" ]; then finish_beside || true; fi; exit $status' EXIT

step install
scripts/install-deps.sh

beside sanitizers scripts/sanitize.sh

step linux build
scripts/build.sh -DQELVO_BUILD_BENCH=ON
step linux tests
ctest --preset linux "$@"

step windows build
cmake --preset windows
cmake --build --preset windows
step windows tests
ctest --preset windows

# Hostile inputs: each fuzz target briefly (in the foreground, so that its
# time limit buys a whole core's worth of inputs).
step fuzz
scripts/fuzz.sh --short
step "waiting for the sanitizers"
finish_beside
step done
