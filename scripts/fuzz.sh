#!/usr/bin/env bash
# Builds the libFuzzer targets with clang ($FUZZ_BUILD, default build-fuzz/) and runs each for a
# bounded number of runs on seeds written from the current routine tables
# (fuzz_seeds: real coded frames and images of every routine, in the
# targets' input layout), plus any seeds kept in fuzz/corpus/<target>/.
# Exits non-zero on a finding; reproducers are left in build-fuzz/findings/.
#
#   FUZZ_RUNS (20000) and FUZZ_SECONDS (60) bound each target's run; CI
#   runs 300000 runs or 120 s a target. FUZZ_PARALLEL targets run at once
#   (default: the cores the process may run on).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
BUILD=${FUZZ_BUILD:-build-fuzz}
RUNS=${FUZZ_RUNS:-20000}
SECONDS_EACH=${FUZZ_SECONDS:-60}

# A build directory already configured with the fuzz targets (CI's sanitizer
# build, which also runs the suite) is reused as it is.
if ! grep -q "^VOREL_BUILD_FUZZ:BOOL=ON" "$BUILD/CMakeCache.txt" 2>/dev/null; then
  CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVOREL_BUILD_FUZZ=ON -DVOREL_BUILD_BENCH=OFF -DVOREL_BUILD_TESTS=OFF
fi
cmake --build "$BUILD" --target vorel_fuzz --parallel "${FUZZ_JOBS:-4}"

work=fuzz/corpus-work
findings="$BUILD/findings"
rm -rf "$work"
mkdir -p "$work" "$findings"
"$BUILD"/fuzz/fuzz_seeds "$work"

# The targets run side by side, as many at once as the process has cores
# (FUZZ_PARALLEL), each bounded as above; their verdicts are read in order.
jobs=${FUZZ_PARALLEL:-$(nproc 2>/dev/null || echo 1)}
targets=$(tr ';' ' ' < "$BUILD/fuzz/targets.txt")
run_target() {
  local target=$1 status=0
  "$BUILD/fuzz/$target" -runs="$RUNS" -max_total_time="$SECONDS_EACH" -max_len=20000 -timeout=20 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/$target-" "$work/$target" \
    > "$findings/$target.log" 2>&1 || status=$?
  echo "$status" > "$findings/$target.status"
}
for target in $targets; do
  mkdir -p "$work/$target"
  if [ -d "fuzz/corpus/$target" ]; then
    cp -r "fuzz/corpus/$target/." "$work/$target/"
  fi
  rm -f "$findings/$target.status"
  echo "== $target: $(ls "$work/$target" | wc -l) seeds, $RUNS runs or ${SECONDS_EACH}s"
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_target "$target" &
done
wait

failed=()
for target in $targets; do
  if [ "$(cat "$findings/$target.status" 2>/dev/null || echo 1)" != 0 ]; then
    failed+=("$target")
    echo "== $target: finding"
    tail -n 60 "$findings/$target.log"
  else
    echo "== $target"
    grep -E "^(Done|stat::number_of_executed_units)" "$findings/$target.log" || true
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz findings in: ${failed[*]} (reproducers in $findings/)"
  exit 1
fi
echo "fuzz: no findings"
