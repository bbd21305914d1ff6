#!/usr/bin/env bash
# Builds the library and runs the main job: a round trip and speed table of
# every coding built so far on built-in frames.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
BUILD=${BUILD:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD" --target vorel_demo
"$BUILD"/vorel_demo "$@"
