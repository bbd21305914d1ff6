#!/usr/bin/env bash
# The layer check on a small tree of its own: it passes the tree as laid,
# and fails, naming each line, on each bad include added to it alone.
#
#   tests/layers_refused.sh scripts/check_layers.sh [C++ COMPILER]
#
# The tree has a build of its own for the check to read (build/: the
# compile commands of its units, with the compiler given, default c++; a
# generated unit; the installed headers), and each case runs in a tree of
# its own, side by side.
set -euo pipefail
script=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
cxx=${2:-c++}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# lay TREE: the tree, every layer including downwards, in quotes from the
# root. The headers are read once (#pragma once), as the tree's are, and
# each opens with its name (gcc takes two headers of the same text for one).
lay() {
  local tree=$1
  mkdir -p "$tree"
  cd "$tree"
  mkdir -p scripts core tables families/common families/one families/two components platform \
    tests/support tests/install fuzz build/shards
  cp "$script" scripts/check_layers.sh
  header() {
    local file=$1
    shift
    printf '// %s\n#pragma once\n' "$file" >"$file"
    printf '%s\n' "$@" >>"$file"
  }
  header core/base.h '#include <stdint.h>'
  header core/frame.h '#include "core/base.h"'
  # Two of the seven headers of core/ that components/ may include, one of
  # them through components/family_binding.h alone.
  header core/codec_api.h '#include "core/base.h"'
  header core/entry.h '#include "core/codec_api.h"'
  # A family's list, included through a macro its includer defines.
  printf '#include FAMILY_LIST\n' >core/table.inc
  header tables/codes.h '#include "core/frame.h"'
  header families/common/rows.h '#include "tables/codes.h"'
  header families/one/rows.h '#include "families/common/rows.h"'
  printf 'ROW(one)\n' >families/one/list.def
  header families/two/rows.h '#include "families/common/rows.h"'
  header components/family_binding.h '#include "core/entry.h"'
  # A name beside the includer, as installed: found on the include path of
  # the components, in platform/.
  header components/api.h '#include "host.h"'
  printf '#include "core/codec_api.h"\n#include "components/api.h"\n#include "components/family_binding.h"\n#include "platform/state.h"\n' \
    >components/codec.cpp
  header platform/state.h '#include <limits.h>'
  header platform/host.h '#include <stddef.h>'
  header tests/support/image.h '#include "core/base.h"'
  printf '#include "support/image.h"\n#include "families/one/rows.h"\n#include "families/two/rows.h"\n#include "components/api.h"\n#include "fuzz/fuzz_common.h"\n' \
    >tests/test_one.cpp
  # An install consumer, compiled against the installed headers.
  printf '#include <vorel/codec_api.h>\n#include <vorel/api.h>\n' >tests/install/consumer.cpp
  header fuzz/fuzz_common.h '#include <stddef.h>'
  # A generated unit of family one (a routine shard), which names its list
  # to the template that includes it.
  printf '#include "core/base.h"\n#define FAMILY_LIST "families/one/list.def"\n#include "core/table.inc"\n' \
    >build/shards/one_0.cpp
  printf 'vorel/codec_api.h core/codec_api.h\nvorel/api.h components/api.h\nvorel/host.h platform/host.h\n' \
    >build/installed_headers.txt
  # The compile commands, as the build writes them.
  local unit file flags first=1
  {
    echo "["
    for unit in "components/codec.cpp|-I$tree -I$tree/platform" \
      "tests/test_one.cpp|-I$tree -I$tree/tests -I$tree/core -I$tree/components -I$tree/platform" \
      "build/shards/one_0.cpp|-I$tree"; do
      file=$tree/${unit%%|*} flags=${unit#*|}
      [ "$first" = 1 ] || echo ","
      first=0
      printf '{\n  "directory": "%s",\n  "command": "%s %s -o %s.o -c %s",\n  "file": "%s"\n}' \
        "$tree/build" "$cxx" "$flags" "$(basename "$file")" "$file" "$file"
    done
    printf '\n]\n'
  } >build/compile_commands.json
}

run() {
  local out status=0
  out=$(scripts/check_layers.sh build 2>&1) || status=$?
  printf '%s\n' "$out"
  return "$status"
}
# The cases, one a line: FILE and the lines added to it (a new file: laid
# with them alone), separated by tabs; the check must fail and name each
# added line as FILE:LINE:TEXT, but for those marked with a leading "!"
# (added without it). "unread FILE LINE..." cases must fail on a unit the
# check cannot read, with the compiler's error at FILE:LINE (the first
# line added).
cases=$work/cases
case_() {
  local IFS=$'\t'
  printf '%s\n' "$*" >>"$cases"
}
: >"$cases"
# A quoted include upwards, as the check always refused.
case_ core/frame.h '#include "families/one/rows.h"'
# A top-level folder in angle brackets: upwards, and even downwards.
case_ core/frame.h '#include <families/one/rows.h>'
case_ tests/test_one.cpp '#include <core/frame.h>'
case_ components/codec.cpp '#  include <platform/state.h>'
# Through ../ or ./: to a sibling family, from core up to a family, and a
# folder the path does not begin with.
case_ families/one/rows.h '#include "../two/rows.h"'
case_ core/frame.h '#include "core/../families/one/rows.h"'
case_ platform/state.h '#include "./core/base.h"'
case_ families/two/rows.h '#include <../one/rows.h>'
# A macro's name, into a family from components/: named where it is
# defined, directly and through the family list's template.
case_ components/codec.cpp '#define ONE_ROWS "families/one/rows.h"' '#include ONE_ROWS'
case_ components/codec.cpp '#define FAMILY_LIST "families/one/list.def"' '#include "core/table.inc"'
# A bare name that the include path of the units reading it finds in
# platform/, from core/.
case_ core/frame.h '#include "state.h"'
# A comment inside the line, before the name: upwards, and the form rules.
case_ core/frame.h '#include /* x */ "families/one/rows.h"'
case_ tests/test_one.cpp '#include /**/ <core/frame.h>'
case_ families/one/rows.h '# /* up */ include "../two/rows.h"'
# Spelled with %:, which the compiler takes for # (and gcc's copy of the
# text does not): upwards; a bare name that only the compiler's reading
# places, in platform/; a macro's name, defined with %: too.
case_ core/frame.h '%:include "families/one/rows.h"'
case_ core/frame.h '  %:  include "state.h"'
case_ components/codec.cpp '%:define ONE_ROWS "families/one/rows.h"' '%: include ONE_ROWS'
# A header and a source of other extensions, which no unit reads.
case_ core/grid.hpp '#include "families/one/rows.h"'
case_ components/extra.cc '#include "families/one/rows.h"'
# components/ and the headers of core/ beyond its seven: one it has read
# already (which the compiler skips), one it has not, and one of the two
# it reaches through components/family_binding.h alone.
case_ components/codec.cpp '#include "core/base.h"'
case_ components/codec.cpp '#include "core/frame.h"'
case_ components/codec.cpp '#include "core/entry.h"'
# Upwards, and past the seven headers, in code that no unit compiles: by
# the text.
case_ core/frame.h '!#if 0' '#include "families/one/rows.h"' '!#endif'
case_ components/codec.cpp '!#ifdef NEVER' '#include "core/frame.h"' '!#endif'
# A generated unit of one family that includes another.
case_ build/shards/one_0.cpp '#include "families/two/rows.h"'
# A cycle between two folders that no layer rule binds.
case_ fuzz/fuzz_common.h '#include "support/image.h"'
# A header that does not preprocess, whichever unit's flags it is read with.
case_ unread tests/support/broken.h '#include "support/missing.h"'
case_ unread tests/support/image.h '#include MISSING_NAME'

# expect N FILE LINE...: in tree N, with the lines added to FILE.
expect() {
  local tree=$work/$1 file=$2 unread=0
  shift 2
  if [ "$file" = unread ]; then
    unread=1 file=$1
    shift
  fi
  lay "$tree" >/dev/null
  local first=1 line
  [ ! -e "$file" ] || first=$(($(wc -l <"$file") + 1))
  for line in "$@"; do
    printf '%s\n' "${line#!}" >>"$file"
  done
  local out status=0 missing="" at n=$first named=""
  out=$(run) || status=$?
  if [ "$unread" = 1 ]; then
    grep -q '^layers: cannot read ' <<<"$out" || missing="layers: cannot read"
    grep -qF -- "/$file:$first:" <<<"$out" || missing="$missing${missing:+, }$file:$first:"
    named="$file:$first (cannot read)"
  else
    for line in "$@"; do
      if [[ $line != !* ]]; then
        at="$file:$n:$line"
        [ -n "$named" ] || named=$at
        grep -qF -- "$at" <<<"$out" || missing="$missing${missing:+, }$at"
      fi
      n=$((n + 1))
    done
  fi
  if [ "$status" -eq 0 ] || [ -n "$missing" ]; then
    echo "layers_refused: $* in $file passes, or is not named (status $status; not named: ${missing:-none}):"
    printf '%s\n' "$out"
    return 1
  fi
  echo "refused: $named"
}
export -f lay run expect
export work script cxx

failed=0
# The tree as laid passes; without the build's compile commands the check
# fails (it reads nothing from the text alone).
lay "$work/base" >/dev/null
if ! out=$(cd "$work/base" && run); then
  echo "layers_refused: the check fails on the tree without a bad include:"
  printf '%s\n' "$out"
  failed=1
fi
rm "$work/base/build/compile_commands.json"
if out=$(cd "$work/base" && run); then
  echo "layers_refused: the check passes without the build's compile commands:"
  printf '%s\n' "$out"
  failed=1
fi
# Each case in a tree of its own, side by side.
seq 1 "$(wc -l <"$cases")" | xargs -P "$(nproc)" -I{} bash -c '
  c=$(sed -n "{}p" "$work/cases")
  IFS=$'"'"'\t'"'"' read -r -a fields <<<"$c"
  expect {} "${fields[@]}" >"$work/out.{}" 2>&1
  echo $? >"$work/status.{}"'
for i in $(seq 1 "$(wc -l <"$cases")"); do
  cat "$work/out.$i"
  [ "$(cat "$work/status.$i")" = 0 ] || failed=1
done
exit "$failed"
