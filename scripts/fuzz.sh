#!/usr/bin/env bash
# The short fuzz run (CI's): builds the libFuzzer targets with clang
# ($FUZZ_BUILD, default build-fuzz/; see fuzz_env.sh) and runs each for a
# bounded time from the corpus kept in the tree (fuzz/corpus/<target>/,
# the reproducers of past findings among it), in a scratch copy
# (fuzz/corpus-work/), the tree's corpus left as it is. Exits non-zero on a
# finding; reproducers are left in $FUZZ_BUILD/findings/.
#
#   FUZZ_SECONDS (60)    each target's run
#   FUZZ_RUNS (-1)       also a bound on each target's executions (-1: none)
#   FUZZ_SEEDS (0)       1: also seeds written from the current routine
#                        tables (fuzz_seeds: real coded frames and images of
#                        every routine, sequences of every component)
#   FUZZ_PARALLEL        targets run at once (default: the cores the process
#                        may run on)
# scripts/fuzz_long.sh runs a campaign and merges its finds into the corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
. scripts/fuzz_env.sh
RUNS=${FUZZ_RUNS:--1}
SECONDS_EACH=${FUZZ_SECONDS:-60}
fuzz_build

work=fuzz/corpus-work
findings="$FUZZ_BUILD/findings"
rm -rf "$work" "$findings"
mkdir -p "$work" "$findings"
if [ "${FUZZ_SEEDS:-0}" = 1 ]; then "$FUZZ_BUILD"/fuzz/fuzz_seeds "$work" >/dev/null; fi

jobs=${FUZZ_PARALLEL:-$(nproc 2>/dev/null || echo 1)}
targets=$(fuzz_targets)
run_target() {
  local target=$1 status=0
  mapfile -t options < <(fuzz_options "$target")
  "$FUZZ_BUILD/fuzz/$target" "${options[@]}" -runs="$RUNS" -max_total_time="$SECONDS_EACH" \
    -artifact_prefix="$findings/$target-" "$work/$target" > "$findings/$target.log" 2>&1 || status=$?
  echo "$status" > "$findings/$target.status"
}
for target in $targets; do
  mkdir -p "$work/$target"
  if [ -d "fuzz/corpus/$target" ]; then cp -r "fuzz/corpus/$target/." "$work/$target/"; fi
  echo "== $target: $(ls "$work/$target" | wc -l) inputs, ${SECONDS_EACH}s"
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_target "$target" &
done
wait

failed=()
for target in $targets; do
  read -r runs first last <<< "$(fuzz_figures "$findings/$target.log")"
  if [ "$(cat "$findings/$target.status" 2>/dev/null || echo 1)" != 0 ]; then
    failed+=("$target")
    echo "== $target: finding after $runs executions"
    tail -n 60 "$findings/$target.log"
  else
    echo "== $target: $runs executions, edges $first -> $last"
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz findings in: ${failed[*]} (reproducers in $findings/)"
  exit 1
fi
echo "fuzz: no findings"
