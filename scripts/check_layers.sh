#!/usr/bin/env bash
# Checks that the layers include only downwards:
#
#   core/ -> tables/ -> families/ -> components/ over platform/
#
# - A file of the tree is included in quotes by its path from the root
#   ("core/frame.h"), which is what the rules below read: an include in
#   angle brackets of a top-level folder of the tree (<families/...>, which
#   compiles, the root being on the include path) and an include through
#   "./" or "../" (whose folder is not the one its path begins with) are
#   refused in every file.
# - core/ includes nothing from the layers above it; tables/ only core/;
#   families/ nothing from components/ or platform/; components/ nothing
#   from families/; platform/ nothing from the codec.
# - A family folder (families/<name>/) includes only core/, tables/,
#   families/common/ and its own folder; the one variant family,
#   families/ycbcr8_422_signed/, also the family it varies,
#   families/ycbcr8_422/. families/common/ includes only core/, tables/ and
#   itself.
# - The graph of includes between the top-level folders has no cycle.
#
# Prints every include that breaks a rule and fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."
bad=0
sources=(--include='*.h' --include='*.cpp' --include='*.c' --include='*.inc' --include='*.def')
include='^[[:space:]]*#[[:space:]]*include[[:space:]]*"'
# The top-level folders of the tree.
folders=$(find . -mindepth 1 -maxdepth 1 -type d ! -name '.*' ! -name 'build*' -printf '%f\n')
# refuse WHAT PATTERN: every include, in quotes or in angle brackets, that
# matches PATTERN (an extended regular expression from the opening quote or
# bracket on), in every file of the tree.
refuse() {
  local what=$1 pattern=$2
  local found
  found=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*${pattern}" $folders "${sources[@]}" || true)
  if [ -n "$found" ]; then
    echo "layers: $what:"
    echo "$found"
    bad=1
  fi
}
refuse "a file of the tree is included in quotes, not in angle brackets" \
  "<($(printf '%s\n' $folders | paste -sd '|'))/"
refuse "an include names its file from the root, not through ./ or ../" '["<]([^">]*/)?\.\.?/'
# check DIR FORBIDDEN...: the quoted includes of DIR's files that name a
# forbidden folder.
check() {
  local dir=$1
  shift
  [ -d "$dir" ] || return 0
  local pattern
  pattern=$(printf '%s/|' "$@")
  local found
  found=$(grep -rnE "${include}(${pattern%|})" "$dir" "${sources[@]}" || true)
  if [ -n "$found" ]; then
    echo "layers: $dir/ may not include from $*:"
    echo "$found"
    bad=1
  fi
}
# only DIR ALLOWED...: the quoted includes of DIR's files that name a folder
# other than the allowed ones.
only() {
  local dir=$1
  shift
  local pattern
  pattern=$(printf '%s/|' "$@")
  local found
  found=$(grep -rnE "${include}" "$dir" "${sources[@]}" | grep -vE ":[0-9]+:${include#^}(${pattern%|})" || true)
  if [ -n "$found" ]; then
    echo "layers: $dir/ may include only from $*:"
    echo "$found"
    bad=1
  fi
}
check core tables families components platform
check tables families components platform
check families components platform
check components families
check platform core tables families components
for dir in families/*/; do
  family=${dir%/}
  case $family in
    families/common) only "$family" core tables families/common ;;
    families/ycbcr8_422_signed) only "$family" core tables families/common "$family" families/ycbcr8_422 ;;
    *) only "$family" core tables families/common "$family" ;;
  esac
done
# The folder graph: an edge from each file's top-level folder to the
# top-level folder each of its quoted includes begins with (an include that
# begins with no top-level folder, as the tests' "support/...", makes none),
# for tsort, which reports a cycle.
edges=$(grep -rnoE "${include}[^\"]+\"" $folders "${sources[@]}" 2>/dev/null |
  sed -E 's#^([^/]+)/[^:]*:[0-9]+:.*"([^"/]+)/[^"]*"$#\1 \2#;t;d' |
  awk -v folders="$folders" 'BEGIN { n = split(folders, f, "\n"); for (i = 1; i <= n; ++i) top[f[i]] = 1 }
       ($2 in top) && $1 != $2 { print $1, $2 }' | sort -u)
if ! loop=$(printf '%s\n' "$edges" | tsort 2>&1 >/dev/null) || [ -n "$loop" ]; then
  echo "layers: the includes between top-level folders run in a cycle through:" \
    $(printf '%s\n' "$loop" | sed -n 's/^tsort: \([^-].*\)$/\1/p' | sort -u)
  bad=1
fi
if [ "$bad" -ne 0 ]; then exit 1; fi
echo "layers: every include points down"
