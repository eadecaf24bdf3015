#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) in build/fuzz and runs each on its seed
# corpus.
#   scripts/fuzz.sh --short         every target for 20 s (CI)
#   scripts/fuzz.sh [SECONDS] [TARGET...]   longer runs; see docs/robustness.md
# New inputs that raise coverage go to build/fuzz/work/<target>; inputs that
# break an invariant or crash go to build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=600
if [ "${1:-}" = "--short" ]; then
  seconds=20
  shift
elif [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi
targets=("$@")
# Every target as one build target, which make spreads over the cores.
build_targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(page_message_fuzz module_request_fuzz url_fuzz json_reader_fuzz event_scripts_fuzz)
  build_targets=(fuzz_targets)
fi

build=build/fuzz
flags="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQELVO_BUILD_TESTS=OFF -DQELVO_BUILD_FUZZ=ON \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" -j2 --target "${build_targets[@]}"

mkdir -p "$build/artifacts"
status=0
for target in "${targets[@]}"; do
  work="$build/work/$target"
  mkdir -p "$work"
  echo "== $target: ${seconds}s"
  # The timeout is a backstop: libFuzzer stops itself after max_total_time.
  if ! timeout $((seconds + 120)) "$build/fuzz/$target" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$target-" \
      "$work" "fuzz/corpus/$target" >"$build/$target.log" 2>&1; then
    echo "FAILED: $target (see $build/$target.log and $build/artifacts/)"
    tail -20 "$build/$target.log"
    status=1
  else
    grep -E '^Done|stat::number_of_executed_units' "$build/$target.log" | head -2
  fi
done
exit $status
