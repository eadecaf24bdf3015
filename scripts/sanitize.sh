#!/usr/bin/env bash
# Every unit test under AddressSanitizer + UndefinedBehaviorSanitizer
# (build/asan), then the multi-threaded tests under ThreadSanitizer
# (build/tsan): the task pool, the UI queue, reply posting, page listeners.
#   scripts/sanitize.sh [asan|tsan]   (both when no argument)
set -euo pipefail
cd "$(dirname "$0")/.."

which=${1:-all}
common=(-DCMAKE_BUILD_TYPE=Debug -DQELVO_BUILD_TESTS=ON)

# The test executables of the unit label: all but those that drive a real
# web view or program (labelled webkit or executable).
unit_targets() {
  local available
  available=$(cmake --build "$1" --target help | sed -n 's/^\.\.\. \([a-z_0-9]*_tests\)$/\1/p')
  grep -v -x -E 'program_e2e_tests|gtk_window_tests|executable_tests' <<<"$available"
}

if [ "$which" = all ] || [ "$which" = asan ]; then
  flags="-O1 -g -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
  cmake -S . -B build/asan "${common[@]}" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
  mapfile -t targets < <(unit_targets build/asan)
  cmake --build build/asan -j2 --target "${targets[@]}"
  ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/asan -L unit -j2 --output-on-failure --timeout 900
fi

if [ "$which" = all ] || [ "$which" = tsan ]; then
  flags="-O1 -g -fsanitize=thread"
  cmake -S . -B build/tsan "${common[@]}" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
  threaded=(robustness_thread_tests threading_tests events_tests modules_tests bridge_core_tests)
  cmake --build build/tsan -j2 --target "${threaded[@]}"
  for target in "${threaded[@]}"; do
    binary=$(find build/tsan/tests -type f -name "$target" | head -1)
    echo "== $target under ThreadSanitizer"
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 timeout 900 "$binary" --gtest_brief=1
  done
fi
