#!/usr/bin/env bash
# The layer check on a small tree of its own: it passes the tree as laid,
# and fails, naming the line, on each bad include added to it alone.
#
#   tests/layers_refused.sh scripts/check_layers.sh
set -euo pipefail
script=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
cd "$tree"
mkdir -p scripts core tables families/common families/one families/two components platform tests/support
cp "$script" scripts/check_layers.sh
# Every layer includes downwards, in quotes from the root; the tests also
# their support ("support/...") and the installed header in angle brackets.
printf '#include <cstdint>\n' >core/base.h
printf '#include "core/base.h"\n' >core/frame.h
printf '#include "core/frame.h"\n' >tables/codes.h
printf '#include "tables/codes.h"\n' >families/common/rows.h
printf '#include "families/common/rows.h"\n' >families/one/rows.h
printf '#include "families/common/rows.h"\n' >families/two/rows.h
printf '#include "core/frame.h"\n#include "platform/state.h"\n' >components/codec.cpp
printf '#include <mutex>\n' >platform/state.h
printf '#include "core/base.h"\n' >tests/support/image.h
printf '#include <vorel/codec_api.h>\n#include "support/image.h"\n#include "families/one/rows.h"\n' >tests/test_one.cpp

failed=0
run() {
  local out status=0
  out=$(scripts/check_layers.sh 2>&1) || status=$?
  printf '%s\n' "$out"
  return "$status"
}
if ! run >/dev/null; then
  echo "layers_refused: the check fails on the tree without a bad include:"
  run || true
  failed=1
fi
# expect FILE LINE: the check fails with LINE added to FILE and names it.
expect() {
  local file=$1 line=$2 out status=0
  cp "$file" "$file.kept"
  printf '%s\n' "$line" >>"$file"
  out=$(run) || status=$?
  mv "$file.kept" "$file"
  local at
  at="$file:$(($(wc -l <"$file") + 1)):$line"
  if [ "$status" -eq 0 ] || ! grep -qF -- "$at" <<<"$out"; then
    echo "layers_refused: '$line' in $file passes, or is not named (status $status):"
    printf '%s\n' "$out"
    failed=1
  else
    echo "refused: $at"
  fi
}
# A quoted include upwards, as the check always refused.
expect core/frame.h '#include "families/one/rows.h"'
# A top-level folder in angle brackets: upwards, and even downwards.
expect core/frame.h '#include <families/one/rows.h>'
expect tests/test_one.cpp '#include <core/frame.h>'
expect components/codec.cpp '#  include <platform/state.h>'
# Through ../ or ./: to a sibling family, from core up to a family, and a
# folder the path does not begin with.
expect families/one/rows.h '#include "../two/rows.h"'
expect core/frame.h '#include "core/../families/one/rows.h"'
expect platform/state.h '#include "./core/base.h"'
expect families/two/rows.h '#include <../one/rows.h>'
exit "$failed"
