#!/usr/bin/env bash
# Installs what the build needs on a fresh Debian machine (only what is
# missing): the toolchain, GoogleTest, Google Benchmark, libFuzzer's runtime,
# and lz4, zstd, QOI and JPEG-LS (CharLS), which the benchmark and the demo compare with. apt's
# output is shown only when it fails.
set -euo pipefail
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v g++ >/dev/null || need+=(g++)
command -v clang++ >/dev/null || need+=(clang)
command -v pkg-config >/dev/null || need+=(pkg-config)
[ -e /usr/lib/x86_64-linux-gnu/libgtest.a ] || [ -e /usr/lib/libgtest.a ] || need+=(libgtest-dev libgmock-dev)
[ -e /usr/lib/x86_64-linux-gnu/libbenchmark.so ] || [ -e /usr/lib/libbenchmark.so ] || need+=(libbenchmark-dev)
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || need+=(libclang-rt-dev)
[ -e /usr/include/lz4.h ] || need+=(liblz4-dev)
[ -e /usr/include/zstd.h ] || need+=(libzstd-dev)
[ -e /usr/include/qoi.h ] || need+=(libqoi-dev)
[ -e /usr/include/charls/charls.h ] || need+=(libcharls-dev)
[ ${#need[@]} -eq 0 ] || "$(dirname "$0")"/install_packages.sh "${need[@]}"
