#!/usr/bin/env bash
# A fuzz campaign: every target (or those named) for SECONDS each on the
# cores listed (taskset's form: "0-4", "0,2,7"), one process a core. With
# fewer cores than targets, as many targets at once as cores and the rest
# in later rounds; with more, the cores are dealt to the targets in turn
# (the first named get the extra ones), a target's processes sharing its
# corpus directory. Each starts from the kept corpus
# (fuzz/corpus/<target>/) and seeds written from the current routine
# tables; a finding does not end a process's time (its run starts again
# from the grown corpus). Then each target's corpus is merged with
# -set_cover_merge=1 into a minimised kept corpus (the reproducers of
# findings, regression-*, always kept), and a table prints per target: the
# cores it had, executions, executions a second a core, edges once the
# corpus was read and those the kept corpus reaches after the merge,
# findings, and the kept corpus. Findings and logs stay in $FUZZ_BUILD/long/.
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

# One process of a target on one core for the campaign's time: runs again
# after a finding until the time is used up (or after 20 findings).
campaign() {
  local target=$1 core=$2 worker=$3 end=$(($(date +%s) + seconds)) session=0 left
  mapfile -t options < <(fuzz_options "$target")
  while left=$((end - $(date +%s))); [ "$left" -gt 0 ] && [ "$session" -lt 20 ]; do
    session=$((session + 1))
    taskset -c "$core" "$FUZZ_BUILD/fuzz/$target" "${options[@]}" -max_total_time="$left" \
      -artifact_prefix="$long/$target/finding-" "$long/$target/corpus" \
      > "$long/$target/run-w$worker-$session.log" 2>&1 || true
  done
}
declare -A workers
start_target() {
  local target=$1
  mkdir -p "$long/$target/corpus"
  if [ -d "fuzz/corpus/$target" ]; then cp -r "fuzz/corpus/$target/." "$long/$target/corpus/"; fi
  if [ -d "$long/seeds/$target" ]; then cp -r "$long/seeds/$target/." "$long/$target/corpus/"; fi
}
if [ ${#cores[@]} -gt ${#targets[@]} ]; then
  for target in "${targets[@]}"; do start_target "$target"; workers[$target]=0; done
  for ((k = 0; k < ${#cores[@]}; ++k)); do
    target=${targets[k % ${#targets[@]}]}
    workers[$target]=$((workers[$target] + 1))
    echo "== $target, process ${workers[$target]} on core ${cores[k]}: $(ls "$long/$target/corpus" | wc -l) inputs, ${seconds}s"
    campaign "$target" "${cores[k]}" "${workers[$target]}" &
  done
  wait
else
  for ((i = 0; i < ${#targets[@]}; i += ${#cores[@]})); do
    for ((k = 0; k < ${#cores[@]} && i + k < ${#targets[@]}; ++k)); do
      target=${targets[i + k]}
      start_target "$target"
      workers[$target]=1
      echo "== $target on core ${cores[k]}: $(ls "$long/$target/corpus" | wc -l) inputs, ${seconds}s"
      campaign "$target" "${cores[k]}" 1 &
    done
    wait
  done
fi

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

# The edges the kept corpus reaches: one pass over it, no mutation.
reach() {
  local target=$1 core=$2
  mapfile -t options < <(fuzz_options "$target")
  taskset -c "$core" "$FUZZ_BUILD/fuzz/$target" "${options[@]}" -runs=0 "fuzz/corpus/$target" > "$long/$target/kept.log" 2>&1
}
for ((i = 0; i < ${#targets[@]}; i += ${#cores[@]})); do
  for ((k = 0; k < ${#cores[@]} && i + k < ${#targets[@]}; ++k)); do reach "${targets[i + k]}" "${cores[k]}" & done
  wait
done

printf '%-18s %5s %12s %8s %8s %8s %9s %14s\n' target cores executions exec/s "edges<" "edges>" findings "kept corpus"
total=0
for target in "${targets[@]}"; do
  read -r _ first _ <<< "$(fuzz_figures "$long/$target"/run-w1-*.log)"
  runs=0
  for log in "$long/$target"/run-*.log; do
    n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    runs=$((runs + ${n:-0}))
  done
  kept=$(grep -E '^#[0-9]+.*INITED' "$long/$target/kept.log" | head -n 1 | sed -n 's/.* cov: \([0-9]*\).*/\1/p')
  found=$(find "$long/$target" -maxdepth 1 -name 'finding-*' | wc -l)
  files=$(find "fuzz/corpus/$target" -type f | wc -l)
  bytes=$(du -sb "fuzz/corpus/$target" | cut -f1)
  total=$((total + runs))
  printf '%-18s %5s %12s %8s %8s %8s %9s %8s/%5s\n' "$target" "${workers[$target]}" "$runs" \
    $((runs / seconds / workers[$target])) "$first" "${kept:-?}" "$found" "$bytes" "$files"
done
processes=${#targets[@]}
[ ${#cores[@]} -gt "$processes" ] && processes=${#cores[@]}
echo "executions in all: $total; core-hours: $(awk -v p="$processes" -v s="$seconds" 'BEGIN { printf "%.2f", p * s / 3600 }');" \
  "findings and logs in $long/"
