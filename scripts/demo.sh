#!/usr/bin/env bash
# Builds the library and runs the main job: every encode routine on a
# photograph and the built-in frames, decoded again by the scalar and vector
# decoders and checked, then a short speed comparison with memcpy, lz4 and
# zstd -1 (and QOI and JPEG-LS on the layouts they take) on the photographs
# (build/photos, written by scripts/photos.sh; the synthetic frames when they
# cannot be had).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
. scripts/configure.sh
vorel_configure
cmake --build "$BUILD" --target vorel_demo
scripts/photos.sh "$BUILD/photos" || echo "demo: photographs not available, using the synthetic frames"
"$BUILD"/vorel_demo --photos "$BUILD/photos" "$@"
