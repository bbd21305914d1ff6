#!/usr/bin/env bash
# Builds and runs the benchmark (bench/) and writes docs/PERFORMANCE.md from
# its results: every coding against memcpy, lz4, zstd -1 (and QOI) on the same
# frames (the photographs of scripts/photos.sh first, then the synthetic
# frames), converting routines, and frames-in-parallel scaling.
#
#   scripts/bench.sh [benchmark options, e.g. --benchmark_filter=photos]
#
# Shares build/ with demo.sh and test.sh (the library is not built again).
# The raw results stay in build/bench.json. Run it on a quiet machine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
. scripts/configure.sh
VOREL_BENCH=ON vorel_configure
cmake --build "$BUILD" --target vorel_bench
scripts/photos.sh "$BUILD/photos" || echo "bench: photographs not available, synthetic frames only"
load=$(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || true)
VOREL_PHOTOS="$BUILD/photos" "$BUILD"/bench/vorel_bench --benchmark_out="$BUILD/bench.json" \
  --benchmark_out_format=json --benchmark_counters_tabular=true "$@"
command -v python3 >/dev/null || { apt-get update -qq && apt-get install -y -qq python3-minimal; }
VOREL_LOAD="$load" python3 scripts/bench_table.py "$BUILD/bench.json" "scripts/bench.sh $*" > docs/PERFORMANCE.md
echo "bench: docs/PERFORMANCE.md written"
