#!/usr/bin/env bash
# Measures what the library costs to build: a fresh Release build of the
# library alone (no tests, demo or benchmark) in build-cost/, then prints
# the sum of its compile times by family (from ninja's log), the slowest
# files, and the size of the library's code (.text) and read-only data.
#
#   scripts/build_cost.sh            one compile at a time (comparable sums)
#   JOBS=4 scripts/build_cost.sh     faster; the sums then include contention
#
# Run it before and after a change that adds routines, on a quiet machine,
# and compare the sums (docs/PERFORMANCE.md keeps the last figures).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
BUILD=${BUILD_COST_DIR:-build-cost}
JOBS=${JOBS:-1}
rm -rf "$BUILD"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOREL_BUILD_TESTS=OFF -DVOREL_BUILD_BENCH=OFF >/dev/null
start=$(date +%s)
cmake --build "$BUILD" --target vorel -j "$JOBS" >/dev/null
wall=$(( $(date +%s) - start ))
lib=$(find "$BUILD" -maxdepth 1 -name 'libvorel.so.*.*.*' -o -maxdepth 1 -name 'libvorel.a' | head -n 1)
command -v python3 >/dev/null || { apt-get update -qq && apt-get install -y -qq python3-minimal; }
python3 - "$BUILD/.ninja_log" "$lib" "$JOBS" "$wall" <<'EOF'
import collections, re, subprocess, sys
log, lib, jobs, wall = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
times = {}
with open(log) as f:
    for line in f:
        if line.startswith("#"):
            continue
        start, end, _, out, _ = line.rstrip("\n").split("\t")
        if out.endswith(".o"):
            times[out] = int(end) - int(start)  # the last build of each file counts
groups = collections.Counter()
for out, ms in times.items():
    m = re.search(r"shards/([a-z0-9_]+?)_\d+\.cpp\.o$", out)
    if m:
        groups["routine shards: " + m.group(1)] += ms
    elif "/families/" in out:
        groups["families (tables, descriptions, sizes)"] += ms
    elif "/tables/" in out:
        groups["code tables"] += ms
    else:
        groups["core"] += ms
total = sum(times.values())
print("library build, %s job%s: %.0f s of compiling in all (%.1f min), %d s wall" % (
    jobs, "" if jobs == "1" else "s", total / 1000, total / 60000, wall))
print()
print("| part | compile s |")
print("|---|---:|")
for name, ms in sorted(groups.items(), key=lambda kv: -kv[1]):
    print("| %s | %.0f |" % (name, ms / 1000))
print()
print("slowest files: " + ", ".join("%s %.0f s" % (re.sub(r"^.*?dir/", "", o), ms / 1000)
                                    for o, ms in sorted(times.items(), key=lambda kv: -kv[1])[:5]))
sections = {}
for line in subprocess.run(["size", "-A", lib], capture_output=True, text=True, check=True).stdout.splitlines():
    parts = line.split()
    if len(parts) >= 2 and parts[0].startswith("."):
        sections[parts[0]] = int(parts[1])
print("%s: .text %.2f MB, .rodata %.2f MB" % (lib.split("/")[-1], sections.get(".text", 0) / 1e6,
                                              sections.get(".rodata", 0) / 1e6))
EOF
