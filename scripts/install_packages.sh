#!/usr/bin/env bash
# Installs Debian packages for setup.sh and photos.sh (through sudo when not
# root). apt's own output goes to a log that is shown only when apt fails, so
# that it stays off the screen between the scripts' lines.
#
#   scripts/install_packages.sh [apt-get install option]... PACKAGE...
set -euo pipefail
[ $# -gt 0 ] || exit 0
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
log=$(mktemp)
trap 'rm -f "$log"' EXIT
packages=()
for a in "$@"; do
  case $a in -*) ;; *) packages+=("$a") ;; esac
done
echo "installing ${packages[*]}"
if ! { $SUDO apt-get update -qq &&
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@"; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "install_packages.sh: apt-get failed installing ${packages[*]}" >&2
  exit 1
fi
