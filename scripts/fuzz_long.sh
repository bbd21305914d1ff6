#!/usr/bin/env bash
# A fuzz campaign: every target (or those named) for SECONDS each, one
# target a core, on the cores listed (taskset's form: "0-4", "0,2,7"; as
# many targets at once as cores, the rest in later rounds), from the kept
# corpus (fuzz/corpus/<target>/) and seeds written from the current routine
# tables; a finding does not end a target's time (its run starts again from
# its grown corpus). Then each target's corpus is merged with
# -set_cover_merge=1 into a minimised kept corpus (the reproducers of
# findings, regression-*, always kept), and a table prints per target: executions, executions a second,
# edges once the corpus was read and at the end, findings, and the kept
# corpus. Findings and logs stay in $FUZZ_BUILD/long/.
#
#   scripts/fuzz_long.sh SECONDS CORES [TARGET...]
#   e.g. scripts/fuzz_long.sh 3600 0-11
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 2 ]; then
  echo "usage: $0 SECONDS CORES [TARGET...]" >&2
  exit 2
fi
seconds=$1 coreList=$2
shift 2
scripts/setup.sh
. scripts/fuzz_env.sh
fuzz_build

cores=()
IFS=, read -ra parts <<< "$coreList"
for part in "${parts[@]}"; do
  if [[ $part == *-* ]]; then
    for ((c = ${part%-*}; c <= ${part#*-}; ++c)); do cores+=("$c"); done
  else
    cores+=("$part")
  fi
done
targets=("$@")
[ ${#targets[@]} -gt 0 ] || read -ra targets <<< "$(fuzz_targets)"

long="$FUZZ_BUILD/long"
rm -rf "$long"
mkdir -p "$long/seeds"
"$FUZZ_BUILD"/fuzz/fuzz_seeds "$long/seeds" >/dev/null

# One target on one core for the campaign's time: runs again after a
# finding until the time is used up (or after 20 findings).
campaign() {
  local target=$1 core=$2 end=$(($(date +%s) + seconds)) session=0 left
  mapfile -t options < <(fuzz_options "$target")
  while left=$((end - $(date +%s))); [ "$left" -gt 0 ] && [ "$session" -lt 20 ]; do
    session=$((session + 1))
    taskset -c "$core" "$FUZZ_BUILD/fuzz/$target" "${options[@]}" -max_total_time="$left" \
      -artifact_prefix="$long/$target/finding-" "$long/$target/corpus" > "$long/$target/run-$session.log" 2>&1 || true
  done
}
for ((i = 0; i < ${#targets[@]}; i += ${#cores[@]})); do
  for ((k = 0; k < ${#cores[@]} && i + k < ${#targets[@]}; ++k)); do
    target=${targets[i + k]}
    mkdir -p "$long/$target/corpus"
    if [ -d "fuzz/corpus/$target" ]; then cp -r "fuzz/corpus/$target/." "$long/$target/corpus/"; fi
    if [ -d "$long/seeds/$target" ]; then cp -r "$long/seeds/$target/." "$long/$target/corpus/"; fi
    echo "== $target on core ${cores[k]}: $(ls "$long/$target/corpus" | wc -l) inputs, ${seconds}s"
    campaign "$target" "${cores[k]}" &
  done
  wait
done

# The kept corpus: the old one and the campaign's, minimised together (one
# target a core) to a small set of inputs that reach every edge they reach
# (libFuzzer's greedy set-cover merge; hit counts not told apart: with them
# nearly every input of a campaign is kept).
merge() {
  local target=$1 core=$2 merged="$long/$1/merged"
  mkdir -p "$merged" "fuzz/corpus/$target"
  mapfile -t options < <(fuzz_options "$target")
  taskset -c "$core" "$FUZZ_BUILD/fuzz/$target" "${options[@]}" -set_cover_merge=1 -use_counters=0 "$merged" "fuzz/corpus/$target" \
    "$long/$target/corpus" > "$long/$target/merge.log" 2>&1
  # The merge names inputs by the SHA-1 of their bytes: a reproducer is kept
  # under its own name only.
  for kept in "fuzz/corpus/$target"/regression-*; do
    if [ -f "$kept" ]; then rm -f "$merged/$(sha1sum "$kept" | cut -d' ' -f1)"; fi
  done
  find "fuzz/corpus/$target" -maxdepth 1 -type f ! -name 'regression-*' -delete
  cp -r "$merged/." "fuzz/corpus/$target/"
}
for ((i = 0; i < ${#targets[@]}; i += ${#cores[@]})); do
  for ((k = 0; k < ${#cores[@]} && i + k < ${#targets[@]}; ++k)); do merge "${targets[i + k]}" "${cores[k]}" & done
  wait
done

printf '%-18s %12s %8s %8s %8s %9s %14s\n' target executions exec/s "edges<" "edges>" findings "kept corpus"
total=0
for target in "${targets[@]}"; do
  read -r runs first last <<< "$(fuzz_figures "$long/$target"/run-*.log)"
  found=$(find "$long/$target" -maxdepth 1 -name 'finding-*' | wc -l)
  files=$(find "fuzz/corpus/$target" -type f | wc -l)
  bytes=$(du -sb "fuzz/corpus/$target" | cut -f1)
  total=$((total + runs))
  printf '%-18s %12s %8s %8s %8s %9s %8s/%5s\n' "$target" "$runs" $((runs / seconds)) "$first" "$last" "$found" \
    "$bytes" "$files"
done
echo "executions in all: $total; findings and logs in $long/"
