#!/usr/bin/env bash
# Checks that the layers include only downwards (docs/ARCHITECTURE.md):
#
#   core/ -> tables/ -> families/, vector/ -> components/ over platform/
#
# core/ includes nothing from the layers above it; tables/ only core/;
# families/ and vector/ (one layer: the families' rows and their vector
# steps) nothing from components/ or platform/; components/ nothing from
# families/ or vector/; platform/ nothing from the codec. Prints every
# include that breaks a rule and fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."
bad=0
# check DIR FORBIDDEN...: the quoted includes of DIR's files that name a
# forbidden folder.
check() {
  local dir=$1
  shift
  [ -d "$dir" ] || return 0
  local pattern
  pattern=$(printf '%s/|' "$@")
  pattern="^[[:space:]]*#[[:space:]]*include[[:space:]]*\"(${pattern%|})"
  local found
  found=$(grep -rnE "$pattern" "$dir" --include='*.h' --include='*.cpp' --include='*.inc' --include='*.def' || true)
  if [ -n "$found" ]; then
    echo "layers: $dir/ may not include from $*:"
    echo "$found"
    bad=1
  fi
}
check core tables families vector components platform
check tables families vector components platform
check families components platform
check vector components platform
check components families vector
check platform core tables families vector components
if [ "$bad" -ne 0 ]; then exit 1; fi
echo "layers: every include points down"
