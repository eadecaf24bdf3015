#!/usr/bin/env bash
# Every unit test under AddressSanitizer + UndefinedBehaviorSanitizer
# (build/asan), then the multi-threaded tests under ThreadSanitizer
# (build/tsan): the task pool, the UI queue, reply posting, page listeners.
#   scripts/sanitize.sh [asan|tsan]   (both when no argument)
set -euo pipefail
cd "$(dirname "$0")/.."

which=${1:-all}
# Assertions on, -O1 (the sanitizers' own advice), and line tables alone for
# the debug information (-g1): reports still name each frame's file and line,
# and the compiler does a fifth to a third less work on a test file than
# with full -g.
common=(-DCMAKE_BUILD_TYPE=Debug -DQELVO_BUILD_TESTS=ON
  -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1)

if [ "$which" = all ] || [ "$which" = asan ]; then
  flags="-O1 -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
  cmake -S . -B build/asan "${common[@]}" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
  # The programs of the unit label and nothing else: not the program, nor the
  # suites that drive a real web view.
  cmake --build build/asan -j2 --target unit_test_programs
  ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/asan -L unit -j2 --output-on-failure --timeout 900
fi

if [ "$which" = all ] || [ "$which" = tsan ]; then
  flags="-O1 -fsanitize=thread"
  threaded=(robustness_thread_tests threading_tests events_tests modules_tests bridge_core_tests)
  cmake -S . -B build/tsan "${common[@]}" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" \
    -DQELVO_SELECTED_TESTS="$(IFS=';' && echo "${threaded[*]}")" >/dev/null
  cmake --build build/tsan -j2 --target selected_test_programs
  for target in "${threaded[@]}"; do
    binary=$(find build/tsan/tests -type f -name "$target" | head -1)
    echo "== $target under ThreadSanitizer"
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 timeout 900 "$binary" --gtest_brief=1
  done
fi
