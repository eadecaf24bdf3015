#!/usr/bin/env bash
# Builds the benchmarks in build/bench (optimised, tests off), runs every one
# of them and prints one table: figure, ours, baseline, ratio, target.
# Figures only: nothing here fails because of a timing.
#
#   scripts/bench.sh            everything
#   scripts/bench.sh --native   the native hot paths only (no X server needed)
#   ENGINE_RUNS=5 scripts/bench.sh   more runs of each program in the engine
set -euo pipefail
cd "$(dirname "$0")/.."

native_only=0
[[ "${1:-}" == "--native" ]] && native_only=1

cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DQELVO_BUILD_BENCH=ON \
  -DQELVO_BUILD_TESTS=OFF >/dev/null
cmake --build build/bench -j2 --target qelvo_native_bench \
  $([[ $native_only == 1 ]] || echo qelvo_engine_bench)

rows=$(mktemp)
trap 'rm -f "$rows"' EXIT

echo "== native hot paths (Google Benchmark, median of 3 repetitions)" >&2
build/bench/bench/qelvo_native_bench --benchmark_min_time=0.3 --benchmark_color=false | tee /dev/stderr |
  grep -o $'ROW\t.*' >>"$rows" || true

if [[ $native_only == 0 ]]; then
  echo "== the engine: ours and the minimal echo program, ${ENGINE_RUNS:-3} runs each" >&2
  build/bench/bench/qelvo_engine_bench "${ENGINE_RUNS:-3}" | grep '^ROW' >>"$rows" || true
fi

echo
echo "Machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) cores," \
  "$(awk '/MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo) RAM, $(uname -sr)"
echo
{
  printf 'Figure\tOurs\tBaseline\tRatio\tTarget\n'
  cut -f2- "$rows"
} | awk -F'\t' '
  { for (i = 1; i <= NF; i++) { cell[NR, i] = $i; if (length($i) > width[i]) width[i] = length($i) } rows = NR; if (NF > cols) cols = NF }
  END {
    for (r = 1; r <= rows; r++) {
      line = "|"
      for (i = 1; i <= cols; i++) line = line sprintf(" %-*s |", width[i], cell[r, i])
      print line
      if (r == 1) { line = "|"; for (i = 1; i <= cols; i++) { dash = ""; for (k = 0; k < width[i] + 2; k++) dash = dash "-"; line = line dash "|" } print line }
    }
  }'
