#!/usr/bin/env bash
# Builds and runs the benchmark (bench/) and writes docs/PERFORMANCE.md from
# its results: every coding against memcpy, lz4, zstd -1 (and QOI and
# JPEG-LS) on the same frames (the photographs of scripts/photos.sh first,
# then the synthetic frames), converting routines, and frames-in-parallel
# scaling.
#
#   scripts/bench.sh [benchmark options, e.g. --benchmark_filter=photos]
#
# A filter of the caller's replaces the split below: what it picks runs
# BAR_REPEATS times.
#
# Shares build/ with demo.sh and test.sh (the library is not built again).
# The raw results stay in build/bench-bar-*.json and build/bench.json (a
# caller's filter: build/bench-picked-*.json). Run it on a quiet machine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
. scripts/configure.sh
VOREL_BENCH=ON vorel_configure
cmake --build "$BUILD" --target vorel_bench
scripts/photos.sh "$BUILD/photos" || echo "bench: photographs not available, synthetic frames only"
load=$(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || true)
# The figures held to the bar (the photographs in each coding's own layout,
# the converting decoders beside the native ones, the SSE2 decoders beside
# their scalar twins, and the frames on several threads beside those on one)
# run BAR_REPEATS times in all, spread over BAR_PROCESSES processes run one
# after another; each repetition runs at least 0.15 s, a process runs its
# repetitions of every benchmark in a random order, and the table keeps each
# one's fastest. A spell of load on a shared machine then costs some
# repetitions, not one codec: such spells last minutes (the same build has
# decoded a third slower for a few minutes, then not), and some slowness
# lasts as long as the process (one benchmark has run a fifth slower in all
# ten repetitions of one process, and not in others), so the repetitions
# are spread over time and over processes. Each process runs its one-thread
# benchmarks on a logical core of its own (VOREL_CORE): a process stays on
# the core it starts on, and on a shared host one core can run a third
# slower than the others for many minutes (the host's other work on it), so
# unpinned processes that all happen to start there lose every repetition.
# The threads of the frames in parallel run each on a core of its own, the
# first on the process's. Everything else runs once, at least 0.3 s.
bar='^photos/(([0-9]+|[^/]{4})/|twins/|convert/[^/]+/[^/]+/decode|parallel/)'
repeats="${BAR_REPEATS:-10}"
processes="${BAR_PROCESSES:-5}"
run() {
  VOREL_PHOTOS="$BUILD/photos" "$BUILD"/bench/vorel_bench --benchmark_counters_tabular=true \
    --benchmark_out_format=json "$@"
}
# The benchmarks a filter picks, repeated `repeats` times in all over the
# processes (the first ones one more when they do not share them evenly);
# their results in bench-<tag>-<process>.json. Process p runs its one-thread
# benchmarks on logical core p modulo the cores.
cores=$(nproc 2>/dev/null || echo 1)
repeated() {
  local tag=$1
  shift
  rm -f "$BUILD/bench-$tag"-*.json
  for p in $(seq "$processes"); do
    local n=$(( repeats / processes + (p <= repeats % processes ? 1 : 0) ))
    [ "$n" -gt 0 ] || continue
    VOREL_CORE=$(( p % cores )) run --benchmark_out="$BUILD/bench-$tag-$p.json" --benchmark_repetitions="$n" \
      --benchmark_enable_random_interleaving=true --benchmark_min_time=0.15 "$@"
    results+=("$BUILD/bench-$tag-$p.json")
  done
}
results=()
if printf '%s\n' "$@" | grep -q -- '^--benchmark_filter'; then
  # A filter of the caller's: what it picks, repeated.
  repeated picked "$@"
else
  repeated bar --benchmark_filter="$bar" "$@"
  run --benchmark_out="$BUILD/bench.json" --benchmark_filter="-$bar" --benchmark_min_time=0.3 "$@"
  results+=("$BUILD/bench.json")
fi
command -v python3 >/dev/null || { apt-get update -qq && apt-get install -y -qq python3-minimal; }
# The sections written by hand (the build cost from scripts/build_cost.sh,
# the records of speed passes) are kept as they are, after the tables: a
# section is kept when the new tables have no heading of its name.
table=$(mktemp)
# The command as it ran, the repetitions it was given included.
VOREL_LOAD="$load" python3 scripts/bench_table.py "BAR_REPEATS=$repeats BAR_PROCESSES=$processes scripts/bench.sh $*" \
  "${results[@]}" > "$table"
if [ -f docs/PERFORMANCE.md ]; then
  awk 'NR == FNR { if (/^## /) made[$0] = 1; next }
       /^## / { keep = !($0 in made) }
       keep' "$table" docs/PERFORMANCE.md >> "$table.kept"
  cat "$table.kept" >> "$table"
  rm -f "$table.kept"
fi
chmod 644 "$table"
mv "$table" docs/PERFORMANCE.md
echo "bench: docs/PERFORMANCE.md written"
