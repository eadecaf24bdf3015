#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the Linux edition,
# then the Windows edition (cross-built with mingw-w64, tested under Wine),
# the fuzz targets, and the unit tests under the sanitizers.
#
# Builds run beside the tests, at a lower priority: the Linux and Wine tests
# leave a core idle much of the time (they wait on the web engine, on Wine, on
# timers), and so do links and the single-threaded fuzzing. The Windows build
# fills it while the Linux tests run; the sanitizers' builds and tests fill
# what is left from the start to the end, at the lowest priority since nothing
# waits for them. Each writes to build/logs/<name>.log, printed whole when it
# ends; a failure in either fails the command.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each step's wall time, so that a slow step shows in the log.
step() {
  echo "== [$(date -u +%H:%M:%S), ${SECONDS}s in] $*"
}

logs=build/logs
mkdir -p "$logs"
rm -f "$logs"/linux-tests.log "$logs"/windows-tests.log
declare -A beside_pids=()
# beside <name> <niceness> <command...>: runs the command in the background
# with its output in $logs/<name>.log and a temporary folder of its own (the
# same unit tests run in two build trees at once, and some use fixed names in
# it).
beside() {
  local name=$1 niceness=$2
  shift 2
  mkdir -p "$logs/$name-tmp"
  step "$name: started beside the rest (log $logs/$name.log)"
  TMPDIR="$PWD/$logs/$name-tmp" nice -n "$niceness" "$@" >"$logs/$name.log" 2>&1 &
  beside_pids[$name]=$!
}

# finish_beside <name>: waits for it, prints its log, and returns its status.
finish_beside() {
  local name=$1 status=0
  wait "${beside_pids[$name]}" || status=$?
  unset "beside_pids[$name]"
  if [ "$status" -eq 0 ]; then
    step "$name: ended"
  else
    step "$name: FAILED (status $status)"
  fi
  cat "$logs/$name.log"
  return "$status"
}

# run_tests <name> <ctest arguments...>: the tests, their output also kept in
# $logs/<name>.log for the summary at the end.
run_tests() {
  local name=$1
  shift
  ctest "$@" 2>&1 | tee "$logs/$name.log"
}

# What each failed test printed, from the logs of run_tests: the lines from
# its result up to the next test's. The beside steps' logs come after the
# tests' own output, so without this a failure would be far from the end.
failed_tests_summary() {
  local log
  for log in "$logs"/linux-tests.log "$logs"/windows-tests.log; do
    [ -f "$log" ] || continue
    awk -v file="$log" '
      /^The following tests FAILED:/ { keep = 0; tail = 1 }
      / Test +#[0-9]+: .*\*\*\*/ { if (!shown++) print "== failed in " file ":"; keep = 1 }
      keep && /^ *(Start +[0-9]+:|[0-9]+\/[0-9]+ Test +#[0-9]+: .* Passed)/ { keep = 0 }
      keep || tail { print }
    ' "$log"
  done
}

# A failing step still shows how the others ended.
finish_all() {
  local status=$? name
  if [ "$status" -ne 0 ]; then
    step "FAILED (status $status)"
  fi
  for name in "${!beside_pids[@]}"; do
    if ! finish_beside "$name" && [ "$status" -eq 0 ]; then
      status=1
    fi
  done
  if [ "$status" -ne 0 ]; then
    failed_tests_summary
    step "FAILED (status $status)"
  fi
  exit "$status"
}
trap finish_all EXIT

step install
scripts/install-deps.sh
beside sanitizers 15 scripts/sanitize.sh

step linux build
scripts/build.sh -DQELVO_BUILD_BENCH=ON
beside windows-build 5 sh -c 'cmake --preset windows && cmake --build --preset windows'
step linux tests
run_tests linux-tests --preset linux "$@"

step "windows build: waiting"
finish_beside windows-build
step windows tests
run_tests windows-tests --preset windows

# Hostile inputs: each fuzz target briefly, in the foreground, so that its
# time buys a whole core's worth of inputs.
step fuzz
scripts/fuzz.sh --short
step "sanitizers: waiting"
finish_beside sanitizers
step done
