# Sourced by fuzz.sh and fuzz_long.sh: the fuzz build, the options every run
# of a target takes, and the figures of a run read from its log.
#
#   FUZZ_BUILD (build-fuzz)   the build directory; one already configured
#                             with the fuzz targets (CI's sanitizer build,
#                             which also runs the suite) is reused as it is
#   FUZZ_JOBS (4)             parallel compile jobs

FUZZ_BUILD=${FUZZ_BUILD:-build-fuzz}

# libFuzzer's options for every run: inputs up to 20000 bytes, 20 s and
# 2 GB an input at most; the plain corpus schedule (the entropic one spends
# most of the time in its own bookkeeping once thousands of inputs each
# reach code of their own); the corpus directory is the run's own, never
# re-read; no symbolised list of newly covered functions and no search for
# smaller inputs of the same features while fuzzing (the merge into the
# kept corpus minimises). The targets of the component layer take its
# dictionary of four-character codes (fuzz/components.dict).
fuzz_options() {
  local target=$1
  printf '%s\n' -max_len=20000 -timeout=20 -rss_limit_mb=2048 -entropic=0 -reload=0 -print_funcs=0 -reduce_inputs=0 \
    -print_final_stats=1
  case $target in
    fuzz_compress | fuzz_transcode | fuzz_frames) printf '%s\n' -dict=fuzz/components.dict ;;
  esac
}

fuzz_build() {
  if ! grep -q "^VOREL_BUILD_FUZZ:BOOL=ON" "$FUZZ_BUILD/CMakeCache.txt" 2>/dev/null; then
    CC=clang CXX=clang++ cmake -S . -B "$FUZZ_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOREL_WERROR=ON \
      -DVOREL_BUILD_FUZZ=ON -DVOREL_BUILD_BENCH=OFF -DVOREL_BUILD_TESTS=OFF >/dev/null
  fi
  cmake --build "$FUZZ_BUILD" --target vorel_fuzz --parallel "${FUZZ_JOBS:-4}"
}

fuzz_targets() { tr ';' ' ' < "$FUZZ_BUILD/fuzz/targets.txt"; }

# Figures of one or more logs of a target's runs, in order: executions (all
# runs), edges once the first run had read its corpus, and at the end of the
# last.
fuzz_figures() {
  local runs=0 first="" last="" log n c
  for log in "$@"; do
    n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    runs=$((runs + ${n:-0}))
    c=$(grep -E '^#[0-9]+.*INITED' "$log" | head -n 1 | sed -n 's/.* cov: \([0-9]*\).*/\1/p')
    [ -z "$first" ] && first=$c
    c=$(grep -oE '^#[0-9]+.* cov: [0-9]+' "$log" | tail -n 1 | sed -n 's/.* cov: \([0-9]*\)$/\1/p')
    [ -n "$c" ] && last=$c
  done
  echo "$runs ${first:-?} ${last:-?}"
}
