#!/usr/bin/env bash
# Checks that the layers include only downwards, reading the includes as the
# compiler reads them.
#
#   scripts/check_layers.sh [BUILD]
#
# BUILD is a configured build directory (default build/): the check reads
# its compile_commands.json, the generated sources it lists, and
# installed_headers.txt (tests/CMakeLists.txt), the headers the install
# lays out as <vorel/NAME>.
#
# The rules, for each include as the compiler resolves it:
# - A file of a layer includes only what the lines of its layer in the
#   table below (rules) let it. docs/ARCHITECTURE.md shows the same table;
#   this one is the one to change.
# - The includes between the top-level folders run in no cycle.
# - In every file, tests/, fuzz/, bench/ and tools/ among them (which the
#   table does not bind), an include in angle brackets of a top-level
#   folder of the tree (<families/...>, which compiles, the root being on
#   the include path) and an include whose path has a ./ or ../ part are
#   refused: a file of the tree is included in quotes by its path from the
#   root ("support/..." and <vorel/...> name no top-level folder). These two
#   are read from the text (comments taken out, code compiled out too) and,
#   for a name spelled by a macro, from the compiler's reading.
# - An include that no unit compiles (in code compiled out) of a path from
#   the root ("families/...", <core/...>) is held to the rules by its text.
#
# How it reads the includes: every translation unit of compile_commands.json
# is preprocessed with its own command, -E -v -dI and the definitions of
# the macros includes name (gcc: -fdirectives-only, falling back to a full
# -E; clang: for the units that include through a macro). A directive
# spelled with the digraph %: (%:include) is read as one spelled #; as gcc's
# -fdirectives-only copies it as text, gcc reads every unit in full when
# the tree has one. The output's line markers say, for each include the
# compiler reads, the file and line it stands in, the name it reads (a
# macro expanded) and the file it entered.
# An include it skips (a file already read, #pragma once) enters nothing:
# its file is the one the compiler's search path (-v) gives, which the check
# holds to every include the compiler entered, and which must be one the
# unit has read. So each header is judged in every unit that reads it, with
# that unit's macros and include path; a header that is not self-contained
# (core/routine_table.inc) through the units that include it. An include
# through a macro (#include VOREL_FAMILY_LIST) is judged as one of the file
# that defines the macro, the file that names what is included (a family's
# routine_table.cpp, not core/routine_table.inc); a macro of the command
# line, as one of its unit. Each source and header of the tree (.c .cc .cpp
# .h .hpp .inc .def and the like) that no unit reads is read alone: a unit
# of its language that includes it, with the flags of the nearest unit (by
# folder; of those, the longest include path first) under which it
# preprocesses, and after the search path the installed <vorel/...> headers
# and, for a system header this machine lacks (named in the output), an
# empty one. The generated routine shards (BUILD/shards/<family>_<n>.cpp)
# are files of their family's folder. A file the check cannot read, an
# include it cannot place or follow, and a generated file it cannot place
# fail the check.
#
# Prints each include that breaks a rule as file:line:text -> file included
# (and for a macro, the line that names it), and fails when there is one.

# The layers, and what the files of each may include, a line a rule:
#   LAYER | MAY INCLUDE | ONLY FROM
# A layer is a folder of the tree, and a file is of the layer of the nearest
# folder above it that the table names (so families is the files directly
# in families/, the registry); families/<family> names each folder of
# families/ that no line names. What a layer may include: FOLDER/, the
# layers of that folder and of the folders in it; FILE, that file; itself,
# the includer's own layer; and a layer's name, what that layer may include.
# A line with a third column lets only that file of the layer include what
# the line names. The lines of a layer add up. A folder that no line names
# (tests/, fuzz/, bench/, tools/) may include anything, as far as the table
# goes.
rules='
core                       | core/
tables                     | core/ tables/
families/common            | core/ tables/ families/common/
families/<family>          | core/ tables/ families/common/ itself
families/ycbcr8_422_signed | families/<family> families/ycbcr8_422/
families                   | core/ tables/ families/
components                 | components/ platform/
components                 | core/codec_api.h core/coding_format.h core/pixel_formats.h core/fourcc.h core/byte_order.h
components                 | core/routine_registry.h core/entry.h | components/family_binding.h
platform                   | platform/
'
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd -P)
fail() {
  echo "layers: $*"
  exit 1
}
build=${1:-$root/build}
[ -d "$build" ] || fail "no build directory $build: configure one (scripts/configure.sh), or name it"
build=$(cd "$build" && pwd -P)
db=$build/compile_commands.json
[ -s "$db" ] || fail "no $db: the check reads the build's compile commands (CMAKE_EXPORT_COMPILE_COMMANDS)"
[ -f "$build/installed_headers.txt" ] || fail "no $build/installed_headers.txt: configure the build with the tests"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
tmp=$(cd "$tmp" && pwd -P)
mkdir -p "$tmp/units" "$tmp/stubs" "$tmp/installed"
cd "$root"

# The table, a line for each thing a layer may include: layer <tab> what
# (FOLDER/, FILE or itself; a layer's name is taken for what it names)
# <tab> the one file of the layer that may, or none <tab> the line of the
# table that says so (the first that limits it to a file, when one does).
awk -v rules="$rules" '
  function bad(k, why) { print "layers: the table of the rules, line " k ": " why ": " text[k]; exit 1 }
  # What line K lets layer L include, limited to the file of line LIMIT.
  function expand(l, k, limit, depth,   n, w, j, m) {
    if (depth > nl) bad(k, "its layers name each other in a loop")
    if (limit == "" && from[k] != "") limit = k
    n = split(what[k], w, /[ \t]+/)
    for (j = 1; j <= n; ++j) {
      if (w[j] in named) {
        for (m = 1; m <= nl; ++m) if (layer[m] == w[j]) expand(l, m, limit, depth + 1)
        continue
      }
      if (w[j] != "itself" && w[j] !~ /^[A-Za-z0-9_.-]+(\/[A-Za-z0-9_.-]+)*\/?$/) bad(k, w[j] " is no folder, file, layer or itself")
      print l "\t" w[j] "\t" (limit == "" ? "" : from[limit]) "\t" (limit == "" ? k : limit)
    }
  }
  BEGIN {
    n = split(rules, line, "\n")
    for (i = 1; i <= n; ++i) {
      if (line[i] ~ /^[ \t]*$/) continue
      text[++nl] = line[i]
      c = split(line[i], col, "|")
      for (j = 1; j <= c; ++j) gsub(/^[ \t]+|[ \t]+$/, "", col[j])
      if (c < 2 || c > 3 || col[1] !~ /^[A-Za-z0-9_.-]+(\/[A-Za-z0-9_.-]+)*(\/<[a-z]+>)?$/) bad(nl, "not LAYER | WHAT | FILE")
      if (col[2] == "") bad(nl, "nothing the layer may include")
      if (c == 3 && col[3] !~ /^[A-Za-z0-9_.-]+(\/[A-Za-z0-9_.-]+)+$/) bad(nl, "no file of the tree after the second |")
      layer[nl] = col[1]; what[nl] = col[2]; from[nl] = c == 3 ? col[3] : ""; named[col[1]] = 1
    }
    for (k = 1; k <= nl; ++k) expand(layer[k], k, "", 0)
  }' >"$tmp/rules" || { cat "$tmp/rules"; exit 1; }

# The top-level folders, the families, and every source and header of the
# tree (from the root).
folders=$(find . -mindepth 1 -maxdepth 1 -type d ! -name '.*' ! -name 'build*' ! -path "./${build#"$root"/}" \
  -printf '%f\n' | sort)
families=$(if [ -d families ]; then find families -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort; fi)
# shellcheck disable=SC2086
find $folders -type f \( -name '*.c' -o -name '*.cc' -o -name '*.cp' -o -name '*.cpp' -o -name '*.cxx' \
  -o -name '*.c++' -o -name '*.C' -o -name '*.h' -o -name '*.hh' -o -name '*.hp' -o -name '*.hpp' \
  -o -name '*.hxx' -o -name '*.h++' -o -name '*.H' -o -name '*.inc' -o -name '*.inl' -o -name '*.ipp' \
  -o -name '*.tpp' -o -name '*.tcc' -o -name '*.def' -o -name '*.ixx' -o -name '*.cppm' \) \
  ! -path "${build#"$root"/}/*" | sort >"$tmp/sources"

# The translation units: number, directory, file, command.
awk -v db="$db" '
  function unescape(s) {
    if (s ~ /\\u/) { print "layers: " db ": \\u escapes are not read"; exit 1 }
    gsub(/\\\\/, "\001", s); gsub(/\\"/, "\"", s); gsub(/\\\//, "/", s); gsub(/\\t/, "\t", s)
    gsub(/\001/, "\\", s)
    return s
  }
  function value(line) { sub(/^[^:]*:[ \t]*"/, "", line); sub(/",?[ \t]*$/, "", line); return unescape(line) }
  /^[ \t]*"directory"[ \t]*:/ { dir = value($0) }
  /^[ \t]*"file"[ \t]*:/ { file = value($0) }
  /^[ \t]*"command"[ \t]*:/ { cmd = value($0) }
  /^[ \t]*"arguments"[ \t]*:/ { print "layers: " db ": an entry with \"arguments\", not \"command\""; exit 1 }
  /^[ \t]*}/ {
    if (dir == "" || file == "" || cmd == "") { print "layers: " db ": an entry without directory, file or command"; exit 1 }
    if (file !~ /^\//) file = dir "/" file
    print ++n "\t" dir "\t" file "\t" cmd
    dir = file = cmd = ""
  }
  END { if (!n) { print "layers: " db " lists no translation unit"; exit 1 } }
' "$db" >"$tmp/units.txt" || { cat "$tmp/units.txt"; exit 1; }

# The installed headers, copied as <vorel/NAME> (what they include in quotes
# is found beside them, as installed).
while read -r name file; do
  [ -f "$root/$file" ] || fail "$build/installed_headers.txt: no $file"
  [ -d "$tmp/installed/${name%/*}" ] || mkdir -p "$tmp/installed/${name%/*}"
  cp "$root/$file" "$tmp/installed/$name"
  printf '%s\t%s\n' "$tmp/installed/$name" "$root/$file" >>"$tmp/installed.txt"
done <"$build/installed_headers.txt"
touch "$tmp/installed.txt"

# The text of every source and of the generated units. For each line that
# begins with # (or its digraph %:, which the compiler takes for it), L
# <tab> file <tab> line <tab> D (a directive) or C (in a comment) <tab>
# text; J <tab> file <tab> line <tab> first line for each line a directive
# continues on; G <tab> file <tab> line for each directive spelled %:; V
# <tab> rule <tab> file:line:text for each include that breaks a form rule;
# M <tab> name <tab> file for each macro an include names; X <tab> file
# <tab> line <tab> path for each include of a path from the root (a
# top-level folder first), for those the compiler does not read (compiled
# out).
{
  sed "s#^#$root/#" "$tmp/sources"
  awk -F '\t' -v build="$build/" 'index($3, build) == 1 { print $3 }' "$tmp/units.txt" | sort -u
} | awk -v root="$root/" -v q="'" -v folders="$folders" '
  BEGIN { n = split(folders, f, "\n"); for (i = 1; i <= n; ++i) top[f[i]] = 1 }
  function name(p) { return index(p, root) == 1 ? substr(p, length(root) + 1) : p }
  # The line, comments taken out; keeps what carries to the next line (in a
  # comment, in a raw string and its end).
  function clean(s,   out, i, c, rest, j, pre, tok, d) {
    out = ""
    while (s != "") {
      if (incomment) {
        j = index(s, "*/"); if (!j) return out
        s = substr(s, j + 2); incomment = 0; out = out " "; continue
      }
      if (rawend != "") {
        j = index(s, rawend); if (!j) return out
        s = substr(s, j + length(rawend)); rawend = ""; continue
      }
      if (!match(s, "[\"" q "/]")) return out s
      i = RSTART; c = substr(s, i, 1); pre = substr(s, 1, i - 1); rest = substr(s, i + 1)
      if (c == "/") {
        if (substr(rest, 1, 1) == "*") { out = out pre " "; s = substr(rest, 2); incomment = 1; continue }
        if (substr(rest, 1, 1) == "/") { linecomment = 1; return out pre }
        out = out pre c; s = rest; continue
      }
      if (c == "\"" && pre ~ /(^|[^A-Za-z0-9_])(u8|u|U|L)?R$/ && match(rest, /^[^ ()\\\t]*\(/)) {
        d = substr(rest, 1, RLENGTH - 1); rawend = ")" d "\""
        out = out pre; s = substr(rest, RLENGTH + 1); continue
      }
      # A digit separator (1'\''000) is no character literal.
      if (c == q) {
        match(pre, "[A-Za-z0-9_." q "]*$"); tok = substr(pre, RSTART)
        if (tok ~ /^\.?[0-9]/) { out = out pre c; s = rest; continue }
      }
      # A string or character literal, to its end on this line.
      j = 0
      while (match(rest, "[\\\\" c "]")) {
        if (substr(rest, RSTART, 1) == "\\") { j += RSTART + 1; rest = substr(rest, RSTART + 2); continue }
        j += RSTART; rest = substr(rest, RSTART + 1); break
      }
      out = out pre c substr(s, i + 1, j); s = substr(s, i + 1 + j)
      if (j == 0 || substr(out, length(out)) != c) return out s
    }
    return out
  }
  function form(file, l, text, s,   nm, top1) {
    if (!match(s, /^[ \t]*#[ \t]*(include_next|include|import)[ \t]*/)) return
    s = substr(s, RLENGTH + 1)
    if (match(s, /^[A-Za-z_][A-Za-z_0-9]*/)) { print "M\t" substr(s, 1, RLENGTH) "\t" file; return }
    if (s !~ /^["<]/) return
    nm = substr(s, 2); sub(/[">].*/, "", nm)
    top1 = nm; sub(/\/.*/, "", top1)
    if (substr(s, 1, 1) == "<" && nm ~ /\// && (top1 in top))
      print "V\tangle\t" name(file) ":" l ":" text
    if (nm ~ /(^|\/)\.\.?\//) print "V\tdots\t" name(file) ":" l ":" text
    else if (nm ~ /\// && (top1 in top)) print "X\t" file "\t" l "\t" nm
  }
  {
    file = $0; l = 0; incomment = 0; rawend = ""; joined = ""
    while ((getline line < file) > 0) {
      ++l
      started = incomment || rawend != ""
      linecomment = 0
      s = clean(line)
      if (joined != "") joined = joined s
      # (A % spliced to the next line may begin a %:.)
      else if (s ~ /^[ \t]*(#|%:|%\\$)/) { joined = s; start = l; starttext = line }
      else if (line ~ /^[ \t]*#/ && started) print "L\t" file "\t" l "\tC\t" line
      if (joined != "") {
        if (joined ~ /\\$/ && !linecomment) { joined = substr(joined, 1, length(joined) - 1); continue }
        if (sub(/^[ \t]*%:/, "#", joined)) print "G\t" file "\t" start
        if (joined ~ /^[ \t]*#/) {
          print "L\t" file "\t" start "\tD\t" starttext
          for (j = start + 1; j <= l; ++j) print "J\t" file "\t" j "\t" start
          form(file, start, starttext, joined)
        }
        joined = ""
      }
    }
    close(file)
  }' >"$tmp/lines"
# What the units' output is read for: line markers, includes, and the
# definitions of the macros that includes name.
macros=$(awk -F '\t' '$1 == "M" && !($2 in seen) { seen[$2] = 1; list = list (list == "" ? "" : "|") $2 } END { print list }' "$tmp/lines")
awk -F '\t' '$1 == "M" { print $3 }' "$tmp/lines" | sort -u >"$tmp/macro_files"
wanted='^(# [0-9]|#(include|include_next|import) )'
[ -z "$macros" ] || wanted="^(# [0-9]|#(include|include_next|import) |#(define|undef) ($macros)([ (]|$))"
# A directive spelled %: (gcc reads the units in full when there is one).
digraphs=$(awk -F '\t' '$1 == "G" { print $2 ":" $3; exit }' "$tmp/lines")

# Which compiler each unit's is, gcc or clang: by the name of the program
# the command names (after its links), or else by what it says it is.
while IFS=$'\t' read -r n dir file cmd; do
  eval "set -- $cmd"
  echo "$1"
done <"$tmp/units.txt" | sort -u | while read -r cc; do
  program=$(realpath -e -- "$(command -v "$cc" || echo "$cc")" 2>/dev/null || true)
  case ${program##*/} in
    clang | clang++ | clang-[0-9]* | clang++-[0-9]*) kind=clang ;;
    *g++* | *gcc*) kind=gcc ;;
    *)
      version=$("$cc" --version 2>/dev/null || true)
      case $version in
        *clang*) kind=clang ;;
        *"Free Software Foundation"*) kind=gcc ;;
        *)
          echo "layers: $cc is neither gcc nor clang"
          exit 1
          ;;
      esac
      ;;
  esac
  printf '%s\t%s\n' "$cc" "$kind"
done >"$tmp/compilers" || { cat "$tmp/compilers"; exit 1; }
declare -A compiler
while IFS=$'\t' read -r cc kind; do
  compiler[$cc]=$kind
done <"$tmp/compilers"

# read_unit N DIR SOURCE LANG COMMAND-FILE MODE: preprocesses SOURCE in DIR
# with the arguments in COMMAND-FILE (one a line), or, when LANG is given,
# a unit of LANG that includes SOURCE, and writes N.records (the reader's,
# below), N.errors (the compiler's, after the search path it reports, -v),
# N.status (its exit status), N.dir and N.mode: for gcc, gcc-copy when it
# copied the text, or gcc; for clang (MODE clang, or clang-defines for the
# macro definitions too, which cost a tenth more), clang.
read_unit() {
  local n=$1 dir=$2 source=$3 lang=$4 command=$5 mode=$6 out=$tmp/units/$1
  local -a args tries extra
  mapfile -t args <"$command"
  echo "$dir" >"$out.dir"
  cd "$dir" || return 0
  # gcc copies the text as it stands (-fdirectives-only, at half the cost),
  # or, when that fails (__COUNTER__ in a directive), preprocesses it all;
  # and with a directive spelled %: in the tree, which -fdirectives-only
  # copies as text, preprocesses it all at once.
  case $mode in
    clang*) tries=("$mode") ;;
    *) if [ -n "$digraphs" ]; then tries=(gcc); else tries=(gcc-copy gcc); fi ;;
  esac
  local try status=1
  for try in "${tries[@]}"; do
    case $try in
      clang) extra=(-E -v -dI -Wno-unused-command-line-argument) ;;
      clang-defines) extra=(-E -v -dI -dD -Wno-unused-command-line-argument) ;;
      gcc-copy) extra=(-E -v -dI -fdirectives-only) ;;
      gcc) extra=(-E -v -dI -dD) ;;
    esac
    echo "${try%-defines}" >"$out.mode"
    if [ -n "$lang" ]; then
      printf '#include "%s"\n' "$source" | "${args[@]}" "${extra[@]}" -x "$lang" - -o - 2>"$out.errors"
    else
      "${args[@]}" "${extra[@]}" "$source" -o - 2>"$out.errors"
    fi | grep -nE "$wanted" | awk -v cwd="$dir" -v macro_files="$tmp/macro_files" -v prefixes="$root/
$build/
$tmp/installed/" "$reader" >"$out.records"
    status=${PIPESTATUS[0]}
    [ "$status" != 0 ] || break
  done
  echo "$status" >"$out.status"
}
# The reader of `grep -n` of a unit's output: for the files under the
# prefixes it prints
#   F <tab> file                    each file the unit reads;
#   E <tab> file <tab> line <tab> name <tab> entered <tab> definer <tab> directive
# for each include the compiler reads: the name as the compiler read it
# ("x.h" or <x.h>, a macro expanded), the file it entered (none when it
# skipped the include), for an include through a macro the file:line of
# the macro's definition ("-" for a name in quotes or brackets, "?" when it
# has none, "!" when the line is no include; only the files with an include
# through a macro are read for it), and include, include_next or import. A line marker (# N "file" flags) says which line of which file
# the next output line is: flag 1 enters the file, 2 returns to it. -dI
# prints each include where it stands, and the marker of the file it enters
# follows on the next line, or on the one after a marker of the includer.
reader='
function abs(p) { return (p ~ /^\// || p ~ /^</) ? p : cwd "/" p }
function mine(p,   i) { for (i = 1; i <= npre; ++i) if (index(p, pre[i]) == 1) return 1; return 0 }
function flush() { if (pk) { print "E\t" pf "\t" pl "\t" ps "\t" pr "\t" pd "\t" pdir; pk = 0 } }
function seen(p) { if (!(p in read) && mine(p)) { read[p] = 1; print "F\t" p } }
# The source line, with the lines it continues on.
function source(f, l,   line, s, i) {
  if (!(f in loaded)) {
    loaded[f] = 1; i = 0
    while ((getline line < f) > 0) src[f, ++i] = line
    close(f)
  }
  s = src[f, l]
  while (s ~ /\\$/ && ((f, l + 1) in src)) { s = substr(s, 1, length(s) - 1) src[f, ++l] }
  return s
}
function definer(f, l,   s, m) {
  if (!(f in macro)) return "-"
  # The line the directive begins on (gcc may name its last).
  source(f, l)
  while (l > 1 && src[f, l - 1] ~ /\\$/) --l
  s = source(f, l)
  if (s !~ /^[ \t]*(#|%:)/) return "!"
  while (match(s, /\/\*([^*]|\*+[^*\/])*\*+\//)) s = substr(s, 1, RSTART - 1) " " substr(s, RSTART + RLENGTH)
  sub(/^[ \t]*(#|%:)[ \t]*(include_next|include|import)/, "", s)
  sub(/^[ \t]+/, "", s)
  if (s ~ /^["<]/) return "-"
  if (!match(s, /^[A-Za-z_][A-Za-z_0-9]*/)) return "!"
  m = substr(s, 1, RLENGTH)
  return (m in def) ? def[m] : "?"
}
BEGIN {
  npre = split(prefixes, pre, "\n")
  while ((getline line < macro_files) > 0) macro[line] = 1
  close(macro_files)
}
{
  i = index($0, ":"); k = substr($0, 1, i - 1) + 0; t = substr($0, i + 1)
  if (substr(t, 2, 1) == " ") {
    # # N "file" flags (a name with a quote in it escaped: \")
    if (split(t, part, "\"") == 3) { f = part[2]; flags = part[3] }
    else { f = t; sub(/^# [0-9]+ "/, "", f); flags = f; sub(/"[^"]*$/, "", f); sub(/.*"/, "", flags) }
    n = substr(part[1], 3) + 0
    if (index(f, "\\")) { gsub(/\\\\/, "\001", f); gsub(/\\"/, "\"", f); gsub(/\001/, "\\", f) }
    f = abs(f)
    if (flags ~ /^ 1( |$)/) {
      if (pk && (k == pk + 1 || (k == pk + 2 && plain == pk + 1))) pr = f
      flush(); seen(f)
    } else if (flags ~ /^ 2( |$)/) flush()
    else if (pk && k == pk + 1) plain = k
    else flush()
    if (!started && f !~ /^</) { started = 1; seen(f) }
    if (f != cur) { cur = f; curmine = mine(f) }
    mb = k; ml = n
    next
  }
  flush()
  l = ml + (k - mb - 1)
  if (substr(t, 2, 1) == "i") {
    if (!curmine) next
    s = t; sub(/ \/\* clang -E -dI \*\/$/, "", s)
    pdir = s; sub(/ .*/, "", pdir); sub(/^#/, "", pdir)
    sub(/^#[a-z_]+ /, "", s)
    pk = k; pf = cur; pl = l; ps = s; pr = ""; pd = definer(cur, l)
    next
  }
  if (t ~ /^#define /) { m = t; sub(/^#define /, "", m); sub(/[( ].*/, "", m); def[m] = cur ":" l; next }
  if (t ~ /^#undef /) { m = t; sub(/^#undef /, "", m); sub(/ .*/, "", m); delete def[m] }
}
END { flush() }
'
export tmp root build reader wanted folders digraphs
export -f read_unit

# cannot_read: fails on the units the compiler failed on, with its errors,
# and the includes that break a form rule by their text.
cannot_read() {
  local any=0 status unit
  for status in $(grep -L '^0$' "$tmp"/units/*.status); do
    any=1 unit=${status%.status}
    echo "layers: cannot read $(<"$unit.what"):"
    # The compiler's errors, after the search path it reports (-v).
    awk 'FNR == NR { if (/^End of search list\./) after = FNR; next } FNR > after' "$unit.errors" "$unit.errors" |
      head -n 20
  done
  [ "$any" -eq 0 ] && return 0
  awk -F '\t' '$1 == "V" { print $2 "\t" $3 }' "$tmp/lines" | sort -u | awk -F '\t' '
    $1 != last { print "layers: " ($1 == "angle" ? "a file of the tree is included in angle brackets by its top-level folder, not in quotes" \
                                             : "an include names its file through ./ or ../, not by its path from the root") ":"; last = $1 }
    { print $2 }'
  exit 1
}
# paths: every file the records name, and those the search found, with
# their real paths (raw <tab> real), an installed header's being the file
# of the tree it is a copy of.
paths() {
  touch "$tmp/paths" "$tmp/searched"
  awk -F '\t' 'FILENAME == ARGV[1] { known[$1] = 1; next }
    FILENAME == ARGV[2] { if ($5 != "" && !($5 in known)) { known[$5] = 1; print $5 }; next }
    function new(p) { if (!(p in known)) { known[p] = 1; print p } }
    $1 == "F" { new($2) }
    $1 == "E" { new($2); if ($5 != "") new($5); if ($6 ~ /^\//) { sub(/:[0-9]+$/, "", $6); new($6) } }' \
    "$tmp/paths" "$tmp/searched" "$tmp"/units/*.records >"$tmp/raw"
  [ -s "$tmp/raw" ] || return 0
  tr '\n' '\0' <"$tmp/raw" | xargs -0 realpath -e -- >"$tmp/real" 2>"$tmp/realpath.error" ||
    fail "cannot follow the paths the compiler read: $(<"$tmp/realpath.error")"
  awk -F '\t' 'FILENAME == ARGV[1] { tree[$1] = $2; next }
    FILENAME == ARGV[2] { raw[FNR] = $0; next }
    { print raw[FNR] "\t" (($0 in tree) ? tree[$0] : $0) }' "$tmp/installed.txt" "$tmp/raw" "$tmp/real" >>"$tmp/paths"
}

# The units of the build, each with its own command (less -o, -c and the
# dependency options), in parallel.
while IFS=$'\t' read -r n dir file cmd; do
  eval "set -- $cmd"
  args=()
  while [ $# -gt 0 ]; do
    case $1 in
      -o | -MF | -MT | -MQ) shift 2 ;;
      -c | -MD | -MMD | -MP | -M | -MM) shift ;;
      *)
        [ "$1" = "$file" ] || args+=("$1")
        shift
        ;;
    esac
  done
  printf '%s\n' "${args[@]}" >"$tmp/units/$n.command"
  echo "${file#"$root"/}" >"$tmp/units/$n.what"
  printf '%s\0%s\0%s\0%s\0%s\0%s\0' "$n" "$dir" "$file" "" "$tmp/units/$n.command" "${compiler[${args[0]}]}"
done <"$tmp/units.txt" >"$tmp/pass"
jobs=$(nproc)
xargs -0 -n 6 -P "$jobs" bash -c 'read_unit "$@"' _ <"$tmp/pass"
# clang prints the macro definitions (-dD) for the units that include
# through a macro.
for records in $(grep -l "$(printf '\t?\t')" "$tmp"/units/*.records 2>/dev/null || true); do
  n=${records##*/} n=${n%.records}
  [ "$(<"$tmp/units/$n.mode")" = clang ] || continue
  awk -F '\t' -v n="$n" 'BEGIN { ORS = "\0" } $1 == n { print $1; print $2; print $3; print ""; print ENVIRON["tmp"] "/units/" n ".command"; print "clang-defines" }' \
    "$tmp/units.txt"
done | xargs -0 -n 6 -P "$jobs" -r bash -c 'read_unit "$@"' _
cannot_read
paths

# The sources, then the headers, that no unit read, each alone.
# alone FILE UNIT M: FILE with the flags of UNIT, the installed headers and
# the stand-ins after its search path, as unit alone.M; a system header
# (in angle brackets, of no top-level folder) that is not installed gets an
# empty stand-in and another try.
alone() {
  local file=$1 unit=$2 n=alone.$3 tries dir lang=c++ where missing at line mode
  case $file in *.c) lang=c ;; esac
  dir=$(<"$tmp/units/$unit.dir")
  mode=$(<"$tmp/units/$unit.mode")
  printf '%s\n' "$(<"$tmp/units/$unit.command")" -idirafter "$tmp/installed" -idirafter "$tmp/stubs" \
    >"$tmp/units/$n.command"
  printf '%s\t%s\t%s\n' "$n" "$dir" "$root/$file" >"$tmp/units/$n.unit"
  for tries in 1 2 3 4 5 6 7 8; do
    read_unit "$n" "$dir" "$root/$file" "$lang" "$tmp/units/$n.command" "$mode"
    if [ "$(<"$tmp/units/$n.status")" = 0 ]; then
      if [ "$mode" = clang ] && grep -q "$(printf '\t?\t')" "$tmp/units/$n.records"; then
        read_unit "$n" "$dir" "$root/$file" "$lang" "$tmp/units/$n.command" clang-defines
      fi
      return 0
    fi
    where=$(grep -m1 'fatal error' "$tmp/units/$n.errors") || return 0
    missing=$(sed -nE "s/^.*fatal error: '?([^' :]+)'?(: No such file or directory| file not found)$/\1/p" <<<"$where")
    case $missing in "" | /* | ./* | ../*) return 0 ;; esac
    ! grep -qxF "${missing%%/*}" <<<"$folders" || return 0
    at=${where%%:*} line=${where#*:} line=${line%%:*}
    (cd "$dir" && sed -n "${line}p" "$at") | grep -qF "<$missing>" || return 0
    mkdir -p "$tmp/stubs/$(dirname "$missing")"
    : >"$tmp/stubs/$missing"
    echo "$missing" >>"$tmp/units/$n.stubs"
  done
}
# try M FILE: FILE alone with the flags of the units in near.M one after
# another (one of each set of flags) until one reads it.
try() {
  local m=$1 file=$2 unit first=""
  local -A seen
  echo "$file (alone: no unit reads it)" >"$tmp/units/alone.$m.what"
  for unit in $(<"$tmp/units/near.$m"); do
    [ -z "${seen[$(<"$tmp/units/$unit.command")]+set}" ] || continue
    seen[$(<"$tmp/units/$unit.command")]=1
    alone "$file" "$unit" "$m"
    [ "$(<"$tmp/units/alone.$m.status")" != 0 ] || return 0
    [ -n "$first" ] || { first=1; cp "$tmp/units/alone.$m.errors" "$tmp/units/alone.$m.first"; }
  done
  if [ -n "$first" ]; then
    mv "$tmp/units/alone.$m.first" "$tmp/units/alone.$m.errors"
  else
    echo "no unit of its language to take the flags of" >"$tmp/units/alone.$m.errors"
    echo 1 >"$tmp/units/alone.$m.status"
  fi
}
export -f alone try
m=0
: >"$tmp/unread"
for round in sources headers; do
  awk -F '\t' -v root="$root/" -v round="$round" '
    FILENAME == ARGV[1] { if (index($2, root) == 1) read[substr($2, length(root) + 1)] = 1; next }
    !($0 in read) && ((round == "sources") == ($0 ~ /\.(c|cc|cp|cpp|cxx|c\+\+|C)$/))' "$tmp/paths" "$tmp/sources" \
    >"$tmp/unread.$round"
  [ -s "$tmp/unread.$round" ] || continue
  cat "$tmp/unread.$round" >>"$tmp/unread"
  # The units of each file's language, nearest by folder first and, of
  # those, the longest include path first.
  awk -F '\t' -v root="$root/" -v first="$m" '
    function lang(p) { return p ~ /\.c$/ ? "c" : "c++" }
    FILENAME == ARGV[1] { file[++files] = $0; nt[files] = split($0, b, "/"); for (j = 1; j <= nt[files]; ++j) part[files, j] = b[j]; next }
    { f = $3; if (index(f, root) == 1) f = substr(f, length(root) + 1); else f = "/" f
      nf = split(f, a, "/"); dirs = gsub(/ -(I|iquote|isystem|idirafter) ?/, "&", $4)
      for (i = 1; i <= files; ++i) {
        if (lang(f) != lang(file[i])) continue
        near = 0
        while (near < nf - 1 && near < nt[i] - 1 && a[near + 1] == part[i, near + 1]) ++near
        print (first + i) "\t" (0 - near) "\t" (0 - dirs) "\t" $1
      } }' "$tmp/unread.$round" "$tmp/units.txt" |
    sort -t "$(printf '\t')" -k1,1n -k2,2n -k3,3n -k4,4n |
    awk -F '\t' -v units="$tmp/units" '{ f = units "/near." $1; if (f != last) { if (last != "") close(last); last = f }; print $4 > f }'
  : >"$tmp/round"
  while read -r file; do
    m=$((m + 1))
    [ -e "$tmp/units/near.$m" ] || : >"$tmp/units/near.$m"
    printf '%s\0%s\0' "$m" "$file" >>"$tmp/round"
  done <"$tmp/unread.$round"
  xargs -0 -n 2 -P "$jobs" bash -c 'try "$@"' _ <"$tmp/round"
  cannot_read
  paths
done
for stubs in "$tmp"/units/alone.*.stubs; do
  [ -e "$stubs" ] || continue
  echo "layers: read $(sed 's/ (alone.*//' "${stubs%.stubs}.what") without $(sed 's/.*/<&>/' "$stubs" | paste -sd ' '), which this machine lacks"
done

# The units' search paths as the compiler reports them (-v): N.search,
# "quote" or "angle" <tab> folder; a number for each search path.
for unit in "$tmp"/units/*.records; do
  echo "${unit%.records}.errors"
done | xargs awk -v tmp="$tmp" '
  FNR == 1 {
    if (out != "") close(out)
    unit = FILENAME; sub(/\.errors$/, "", unit); out = unit ".search"; printf "" > out
    getline dir < (unit ".dir"); close(unit ".dir")
  }
  /^#include "\.\.\." search starts here:/ { list = "quote"; next }
  /^#include <\.\.\.> search starts here:/ { list = "angle"; next }
  /^End of search list\./ { list = "" }
  list != "" && /^ / { d = substr($0, 2); sub(/ \(framework directory\)$/, "", d); if (d !~ /^\//) d = dir "/" d; print list "\t" d > out }'
none=$(for unit in "$tmp"/units/*.search; do echo "$unit"; done | xargs awk '
  FNR == 1 && last != "" && !angle { print last; exit } FNR == 1 { last = FILENAME; angle = 0 } /^angle/ { angle = 1 }
  END { if (last != "" && !angle) print last }' | head -n 1)
[ -z "$none" ] || fail "no search path (-v) from the compiler for $(<"${none%.search}.what")"
md5sum "$tmp"/units/*.search | awk '{ n = $2; sub(/.*\//, "", n); sub(/\.search$/, "", n); print n, $1 }' >"$tmp/keys"
# Each include (a name, from a folder, on a search path) along its search
# path, the includer's folder first for a name in quotes: the file of those
# the compiler skipped, and for the others to hold the search to the
# compiler's.
awk -F '\t' -v tmp="$tmp" '
  FILENAME == ARGV[1] { split($0, kv, " "); key[kv[1]] = kv[2]; if (!(kv[2] in unit)) unit[kv[2]] = kv[1]; next }
  function list(k,   f, line, a) {
    if (k in loaded) return
    loaded[k] = 1; f = tmp "/units/" unit[k] ".search"
    while ((getline line < f) > 0) { split(line, a, "\t"); dirs[k, a[1], ++count[k, a[1]]] = a[2] }
    close(f)
  }
  function exists(p,   line, r) { r = (getline line < p) >= 0; close(p); return r }
  $1 == "E" {
    n = FILENAME; sub(/.*\//, "", n); sub(/\.records$/, "", n); k = key[n]
    d = $2; sub(/\/[^\/]*$/, "", d)
    if ((k, d, $4, $7) in done) next
    done[k, d, $4, $7] = 1
    list(k); found = ""
    bare = substr($4, 2, length($4) - 2)
    if ($7 == "include_next") found = ""
    else if (bare ~ /^\//) { if (exists(bare)) found = bare }
    else {
      if ($4 ~ /^"/) {
        if (exists(d "/" bare)) found = d "/" bare
        for (i = 1; found == "" && i <= count[k, "quote"]; ++i)
          if (exists(dirs[k, "quote", i] "/" bare)) found = dirs[k, "quote", i] "/" bare
      }
      for (i = 1; found == "" && i <= count[k, "angle"]; ++i)
        if (exists(dirs[k, "angle", i] "/" bare)) found = dirs[k, "angle", i] "/" bare
    }
    print k "\t" d "\t" $4 "\t" $7 "\t" found
  }' "$tmp/keys" "$tmp"/units/*.records >"$tmp/searched"
paths

# The judgement, over: the paths (P), the units (T), their search paths
# (K), the searched includes (S), the lines (L, V, M) and the records of
# each unit (F, E: with the unit and its mode after the first field).
judged=("$tmp/paths" "$tmp/units.txt")
for unit in "$tmp"/units/alone.*.unit; do
  [ ! -e "$unit" ] || judged+=("$unit")
done
judged+=("$tmp/keys" "$tmp/searched" "$tmp/lines" "$tmp"/units/*.records)
awk -F '\t' -v root="$root/" -v build="$build/" -v families="$families" -v folders="$folders" \
  -v rules="$tmp/rules" -v edges="$tmp/edges" -v examples="$tmp/examples" '
  FNR == 1 {
    kind = FILENAME
    if (kind ~ /\.records$/) {
      unit = kind; sub(/.*\//, "", unit); sub(/\.records$/, "", unit)
      m = kind; sub(/records$/, "mode", m); getline mode < m; close(m); kind = "R"
    } else if (kind ~ /\/paths$/) kind = "P"
    else if (kind ~ /\/units\.txt$/ || kind ~ /\.unit$/) kind = "T"
    else if (kind ~ /\/keys$/) kind = "K"
    else if (kind ~ /\/searched$/) kind = "S"
    else kind = ""
  }
  kind == "R" { $0 = $1 "\t" unit "\t" mode "\t" substr($0, length($1) + 2) }
  kind != "R" && kind != "" { $0 = kind "\t" $0 }
  BEGIN {
    nf = split(families, fam, "\n"); for (i = 1; i <= nf; ++i) family[fam[i]] = 1
    # The table (above): for each layer, what it may include, the one file
    # that may, and the line of the table; families/<family> for the
    # folders of families/ the table does not name.
    while ((getline line < rules) > 0) {
      split(line, r, "\t"); k = r[1]; i = ++nrule[k]
      rwhat[k, i] = r[2]; rfrom[k, i] = r[3]; rline[k, i] = r[4]
      if (k ~ /\/</) { p = k; sub(/\/[^\/]*$/, "", p); each[p] = k }
    }
    close(rules)
    printf "" > edges; printf "" > examples
  }
  function real(p) { return (p in path) ? path[p] : p }
  function name(p) { return index(p, root) == 1 ? substr(p, length(root) + 1) : p }
  # The layer of a file: the nearest folder above it that the table names
  # (families/rgb8 for families/<family>); "outside <folder>" for the rest
  # of the tree; "" outside the tree; "?" for a generated file the check
  # cannot place.
  function layer(p) { if (!(p in layers)) layers[p] = place(p); return layers[p] }
  function place(p,   f, a, k, g, d, i, up, c) {
    if (index(p, build) == 1) {
      g = p; sub(/.*\//, "", g); sub(/\.[^.]*$/, "", g); sub(/_[0-9]+$/, "", g)
      return (g in family) ? "families/" g : "?"
    }
    if (index(p, root) != 1) return ""
    f = substr(p, length(root) + 1); k = split(f, a, "/")
    # The folders above it, the nearest first: d parts of its path, the
    # folder above that up.
    for (d = k - 1; d >= 1; --d) {
      up = a[1]; for (i = 2; i < d; ++i) up = up "/" a[i]
      c = d == 1 ? a[1] : up "/" a[d]
      if ((c in nrule) || (d > 1 && (up in each))) return c
    }
    return "outside " (k > 1 ? a[1] : ".")
  }
  # The lines of the table of a layer.
  function rules_of(l,   up) {
    if (l in nrule) return l
    up = l; sub(/\/[^\/]*$/, "", up)
    return (l != up && (up in each)) ? each[up] : ""
  }
  function folder(l) { sub(/^outside /, "", l); sub(/\/.*/, "", l); return l }
  # By the table, 1 when FROM, a file of layer L, may include TARGET, of
  # layer T; -N when only another file may (by the Nth line of the rules of
  # L); 0 otherwise.
  function may(l, t, from, target,   k, i, w, other) {
    if (t == "" || l ~ /^outside /) return 1
    k = rules_of(l); other = 0
    if (k == "") return 0
    for (i = 1; i <= nrule[k]; ++i) {
      w = rwhat[k, i]
      if (w == "itself" ? t == l : w ~ /\/$/ ? (t "/" == w || index(t, w) == 1) : name(target) == w) {
        if (rfrom[k, i] == "" || rfrom[k, i] == name(from)) return 1
        other = i
      }
    }
    return -other
  }
  # The rule that an include breaks, by the table: what L may include, or
  # for OK -N, which file of L alone may include what the Nth line names.
  function rule(l, ok,   k, i, w, n, list, seen) {
    k = rules_of(l); n = 0
    for (i = 1; i <= nrule[k]; ++i) {
      if (ok < 0 && rline[k, i] != rline[k, -ok]) continue
      w = rwhat[k, i] == "itself" ? l "/" : rwhat[k, i]
      if (!(w in seen)) { seen[w] = 1; list[++n] = w }
    }
    w = list[1]; for (i = 2; i <= n; ++i) w = w (i < n ? ", " : " and ") list[i]
    if (ok < 0) return l "/: only " rfrom[k, -ok] " includes " w
    return l "/ may include only from " w
  }
  function at(p, l) { return name(p) ":" l ":" text[p, l] }
  function report(what, line) {
    if ((what, line) in said) return
    said[what, line] = 1
    if (!(what in out)) order[++nwhat] = what
    out[what] = out[what] "\n" line
  }
  function broken(line) { report("cannot follow", line) }
  $1 == "P" { path[$2] = $3; next }
  $1 == "T" { unitfile[$2] = $4; next }
  $1 == "K" { split($2, kv, " "); key[kv[1]] = kv[2]; next }
  $1 == "S" { searched[$2, $3, $4, $5] = $6; next }
  $1 == "L" { class[$2, $3] = $4; text[$2, $3] = $5; next }
  $1 == "J" { first[$2, $3] = $4; next }
  $1 == "M" || $1 == "G" { next }
  $1 == "V" {
    report($2 == "angle" ? "a file of the tree is included in angle brackets by its top-level folder, not in quotes" \
                         : "an include names its file through ./ or ../, not by its path from the root", $3)
    next
  }
  $1 == "F" { readby[$2, real($4)] = 1; next }
  $1 == "X" { ++textual; tfile[textual] = $2; tline[textual] = $3; tpath[textual] = $4; next }
  $1 == "E" {
    n = $2; mode = $3; inc = real($4); l = $5; nm = $6; found = $7; def = $8; directive = $9
    if (layer(inc) == "") next
    # gcc (-E in full) places a directive spliced in its name (#\ and
    # include on the next line) on its last line.
    if ((inc, l) in first) l = first[inc, l]
    compiled[inc, l] = 1
    d = $4; sub(/\/[^\/]*$/, "", d)
    emulated = searched[key[n], d, nm, directive]
    if (emulated != "") emulated = real(emulated)
    # gcc -fdirectives-only copies the comments: a comment line that begins
    # with "#include" is no include.
    if (found == "" && mode == "gcc-copy" && class[inc, l] == "C") next
    if (class[inc, l] != "D") { broken(name(inc) ":" l ": the compiler reads " nm " on a line that is no directive"); next }
    if (found != "") {
      target = real(found)
      if (directive != "include_next" && emulated != target)
        broken(at(inc, l) " -> " name(target) ", not " (emulated == "" ? "found" : name(emulated)) " along the search path (-v)")
    } else {
      target = emulated
      if (target == "") { broken(at(inc, l) ": skipped by the compiler, and not found along the search path (-v)"); next }
      if (layer(target) != "" && !((n, target) in readby)) {
        broken(at(inc, l) " -> " name(target) ": skipped by the compiler, but not read before"); next
      }
    }
    # The file that names the included one: the includer, or for a macro
    # the file that defines it (its unit for the command line).
    judged = inc; named = ""
    if (def == "?" || def == "!") { broken(at(inc, l) ": cannot tell which file names " nm); next }
    if (def != "-") {
      df = def; sub(/:[0-9]+$/, "", df); dl = def; sub(/.*:/, "", dl)
      if (df ~ /^</) judged = real(unitfile[n])
      else {
        df = real(df)
        if ((df, dl) in first) dl = first[df, dl]
        if (layer(df) != "") {
          if (class[df, dl] != "D") { broken(at(inc, l) ": its macro defined at " name(df) ":" dl ", on no directive"); next }
          judged = df; named = ", named at " at(df, dl)
        }
      }
    }
    # The form rules of a name a macro spells (the text of the others is
    # read above).
    top1 = substr(nm, 2); sub(/\/.*/, "", top1)
    if (def != "-" && nm ~ /^</ && nm ~ /\// && index("\n" folders "\n", "\n" top1 "\n"))
      report("a file of the tree is included in angle brackets by its top-level folder, not in quotes", at(inc, l) " -> " nm named)
    if (def != "-" && nm ~ /(^.|\/)\.\.?\//)
      report("an include names its file through ./ or ../, not by its path from the root", at(inc, l) " -> " nm named)
    lj = layer(judged); lt = layer(target)
    if (lj == "?") { report("a generated file the check cannot place", name(judged)); next }
    if (lt == "?") { report("a generated file the check cannot place", name(target)); next }
    ok = may(lj, lt, judged, target)
    if (ok != 1) report(rule(lj, ok), at(inc, l) " -> " name(target) named)
    if (lt != "") {
      fa = folder(lj); fb = folder(lt)
      if (fa != fb && !((fa, fb) in edge)) {
        edge[fa, fb] = 1; print fa, fb > edges; print fa "\t" fb "\t" at(inc, l) " -> " name(target) named > examples
      }
    }
    next
  }
  END {
    # An include of a path from the root that no unit compiles, by its text.
    for (i = 1; i <= textual; ++i) {
      inc = tfile[i]; l = tline[i]
      if ((inc, l) in compiled) continue
      target = root tpath[i]; lj = layer(inc); lt = layer(target)
      if (lj == "?") continue
      ok = may(lj, lt, inc, target)
      if (ok != 1) report(rule(lj, ok), at(inc, l) " -> " tpath[i] ", compiled out")
      fa = folder(lj); fb = folder(lt)
      if (lt != "" && fa != fb && !((fa, fb) in edge)) {
        edge[fa, fb] = 1; print fa, fb > edges; print fa "\t" fb "\t" at(inc, l) " -> " tpath[i] ", compiled out" > examples
      }
    }
    for (i = 1; i <= nwhat; ++i) print "layers: " order[i] ":" out[order[i]]
  }' "${judged[@]}" >"$tmp/report"
bad=0
if [ -s "$tmp/report" ]; then
  cat "$tmp/report"
  bad=1
fi
if ! loop=$(tsort <"$tmp/edges" 2>&1 >/dev/null) || [ -n "$loop" ]; then
  members=$(printf '%s\n' "$loop" | sed -n 's/^tsort: \([^-].*\)$/\1/p' | sort -u)
  echo "layers: the includes between top-level folders run in a cycle through:" $members
  awk -F '\t' -v members="$members" 'BEGIN { n = split(members, m, "\n"); for (i = 1; i <= n; ++i) in_loop[m[i]] = 1 }
    ($1 in in_loop) && ($2 in in_loop) { print $3 }' "$tmp/examples" | sort
  bad=1
fi
[ "$bad" -eq 0 ] || exit 1
echo "layers: every include points down ($(wc -l <"$tmp/units.txt") units, $(wc -l <"$tmp/unread") files alone)"
