#!/usr/bin/env python3
"""Writes docs/PERFORMANCE.md (to standard output) from the JSON results of
vorel_bench: a table per frame set, the converting routines, and the
frames-in-parallel scaling.

    bench_table.py COMMAND RESULTS.json...

A benchmark run several times (--benchmark_repetitions, or in several of
the result files, one per process) counts by its fastest run.
"""
import json
import os
import re
import subprocess
import sys
from collections import OrderedDict
from datetime import date


def cpu_model():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown processor"


def main():
    command, paths = sys.argv[1].strip(), sys.argv[2:]
    ctx = {}
    best = OrderedDict()  # name -> the fastest run of that name
    files_of = {}  # name -> the result file of each of its runs
    cores_of = OrderedDict()  # result file -> where its one-thread benchmarks ran
    for path in paths:
        data = json.load(open(path))
        ctx = ctx or data.get("context", {})
        cores_of[path] = data.get("context", {}).get("core", "")
        # Repetitions in a random order come back in it: the order of
        # registration is the families'.
        order = lambda b: (b.get("family_index", 0), b.get("per_family_instance_index", 0))
        for b in sorted(data["benchmarks"], key=order):
            if b.get("run_type", "iteration") != "iteration":
                continue
            files_of.setdefault(b["name"], []).append(path)
            had = best.get(b["name"])
            if had is None or (had.get("error_occurred") and not b.get("error_occurred")) or (
                    not b.get("error_occurred") and b.get("bytes_per_second", 0) > had.get("bytes_per_second", 0)):
                best[b["name"]] = b
    runs = list(best.values())

    sets = OrderedDict()  # set -> layout -> codec -> {direction: bench}
    convert = OrderedDict()  # coding -> [(layout, direction, bench)]
    parallel = OrderedDict()  # (coding, direction) -> {threads: bench}
    twins = OrderedDict()  # (coding, layout) -> {"scalar"|"SSE2": bench}
    skipped = []
    for b in runs:
        name = b["name"]
        if b.get("error_occurred"):
            skipped.append((name, b.get("error_message", "")))
            continue
        threads = 1
        m = re.search(r"/threads:(\d+)$", name)
        if m:
            threads = int(m.group(1))
        name = re.sub(r"/(real_time|threads:\d+)", "", name)
        parts = name.split("/")
        if len(parts) >= 4 and parts[1] == "parallel":
            parallel.setdefault((parts[2], parts[3]), {})[threads] = b
        elif len(parts) >= 5 and parts[1] == "twins":
            twins.setdefault((parts[2], parts[3]), {})[parts[4]] = b
        elif len(parts) >= 5 and parts[1] == "convert":
            convert.setdefault(parts[2], []).append((parts[3], parts[4], b))
        elif len(parts) >= 4:
            sets.setdefault(parts[0], OrderedDict()).setdefault(parts[1], OrderedDict()).setdefault(
                parts[2], {})[parts[3]] = b

    compressors = {"memcpy", "lz4", "zstd -1", "qoi", "jpeg-ls"}

    def tag(codec):
        return codec if codec in compressors else '"%s"' % codec

    def mbs(b):
        return "%.0f" % (b["bytes_per_second"] / 1e6) if b else ""

    def mpx(b):
        return "%.0f" % (b["Mpix/s"]) if b and "Mpix/s" in b else ""

    out = []
    w = out.append
    w("# Performance\n")
    w("Measured with the Google Benchmark program `vorel_bench` (bench/), all codecs side by side on the same")
    w("frames in one run, made with the command below (run it again to regenerate this file). The sections")
    w("after the tables are written by hand, each from a run of its own that it names, and kept as they are.\n")
    w("    " + command + "\n")
    cores = ctx.get("num_cpus", "?")
    w("- date: %s" % date.today().isoformat())
    repeats, processes = max(((len(f), len(set(f))) for f in files_of.values()), default=(1, 1))
    if repeats > 1:
        w("- repetitions: benchmarks run several times (%d times, in %s: the photographs"
          " in each coding's own layout, the converting decoders, the SSE2 decoders beside their scalar twins and"
          " the frames in parallel, or all a caller's filter picks), each process's repetitions of all of them in a"
          " random order, count by their fastest run" % (repeats, "one process" if processes == 1 else "%d processes one after another" % processes))
    # Where the processes that repeated the figures ran their one-thread
    # benchmarks (the program's own account: a core it could not pin to
    # reads "any (why)").
    repeated = [cores_of[p] for p in paths if any(len(f) > 1 and p in f for f in files_of.values())]
    if repeated:
        pinned = [c for c in repeated if c.isdigit()]
        if len(pinned) == len(repeated):
            w("- cores: each of these processes ran its one-thread benchmarks on a logical core of its own (cores %s),"
              " the threads of the frames in parallel each on a core of its own, the first on the process's" % ", ".join(pinned))
        else:
            w("- cores: not every process was pinned to a core of its own (%s): a slow core may lower some"
              " one-thread figures" % "; ".join(c or "not said" for c in repeated))
    w("- machine: %s, %s logical cores (%s MHz)" % (cpu_model(), cores, ctx.get("mhz_per_cpu", "?")))
    w("- frames: %s" % ctx.get("frames", "?"))
    if os.environ.get("VOREL_LOAD"):
        w("- load average when the run started: %s (above 1 the machine was shared: every figure, and those of"
          " several threads most, is lowered by the other work)" % os.environ["VOREL_LOAD"])
    if ctx.get("codings"):
        w("- codings: %s" % ctx["codings"])
    if ctx.get("compressors missing"):
        w("- not built with: %s" % ctx["compressors missing"])
    if ctx.get("library_build_type") == "debug":
        w("- the Google Benchmark library reports itself as a debug build (Debian's package); the code measured is the Release build")
    w("")
    w("Speeds count bytes of uncompressed image in the layout coded (MB/s, 10^6 bytes a second) and pixels")
    w("(Mpixel/s), in wall-clock time on one thread; every iteration codes every frame of the set. `ratio`")
    w("is image bytes / coded bytes. lz4 (default level) and zstd (level 1) code the same raw frames in the")
    w("same layout as the codings, QOI the 8-bit R'G'B' ones and JPEG-LS (CharLS) those of 24; memcpy is a plain copy. The vector row is")
    w("the SSE2 decoder into the same layout. Frames: the photographs are centre crops of 1920x1080 of Debian's mate-backgrounds nature")
    w("photographs (scripts/photos.sh), in R'G'B' and converted into each coding's own layout by the library;")
    w("gradient, texture, bars and noise are synthetic R'G'B' frames converted alike (noise: random bytes in")
    w("each layout). A shared machine adds noise to every figure.\n")

    def speed(b):
        return b["bytes_per_second"] if b else None

    def times(a, b):
        return "%.2fx" % (a / b) if a and b else ""

    # The bar every coding is held to, on the first set (the photographs when
    # present): decode at least as fast as zstd -1 decompresses the same raw
    # frames, encode at 1.5x its compression speed, a better coded ratio, and
    # SSE2 decoders at 1.2x their scalar twins.
    if sets:
        first, layouts = next(iter(sets.items()))
        w("## Against the bar (%s)\n" % first)
        w("Each coding against zstd -1 on the same raw frames in the same layout. Held: decode >= 1.00x,")
        w("encode >= 1.50x, ratio above zstd's; the SSE2 decoder >= 1.20x its scalar twin. The decode held")
        w("to the bar is the library's own on these frames: the SSE2 decoder where the layout has one (the")
        w("entry points run it when the caller's decodeFlags allow vector routines and the rows start on")
        w("16-byte boundaries, as every row of these frames does), else the scalar decoder; the scalar")
        w("twin's figure stands beside it.\n")
        w("| layout | coding | decode vs zstd -1 | scalar decode vs zstd -1 | encode vs zstd -1 | ratio (zstd -1) | SSE2 vs scalar | held |")
        w("|---|---|---:|---:|---:|---:|---:|---|")
        for layout, codecs in layouts.items():
            z = codecs.get("zstd -1", {})
            zdec, zenc = speed(z.get("decode")), speed(z.get("encode"))
            zratio = (z.get("encode") or z.get("decode") or {}).get("ratio")
            for codec, dirs in codecs.items():
                if codec in compressors:
                    continue
                enc, dec, vec = speed(dirs.get("encode")), speed(dirs.get("decode")), speed(dirs.get("decode vector"))
                ratio = (dirs.get("encode") or dirs.get("decode") or {}).get("ratio")
                chosen = vec or dec
                missed = []
                if chosen and zdec and chosen < zdec:
                    missed.append("decode")
                if enc and zenc and enc < 1.5 * zenc:
                    missed.append("encode")
                if ratio and zratio and ratio <= zratio:
                    missed.append("ratio")
                if vec and dec and vec < 1.2 * dec:
                    missed.append("SSE2")
                known = dec and zdec and enc and zenc and ratio and zratio
                held = ("no: " + ", ".join(missed)) if missed else ("yes" if known else "not measured")
                w("| %s | %s | %s | %s | %s | %s | %s | %s |" % (
                    layout, tag(codec), times(chosen, zdec), times(dec, zdec) if vec else "", times(enc, zenc),
                    "%.2f (%.2f)" % (ratio, zratio) if ratio and zratio else "", times(vec, dec), held))
        w("")

    for set_name, layouts in sets.items():
        w("## %s\n" % set_name)
        w("| layout | codec | encode MB/s | decode MB/s | decode Mpixel/s | ratio |")
        w("|---|---|---:|---:|---:|---:|")
        for layout, codecs in layouts.items():
            for codec, dirs in codecs.items():
                enc, dec, vec = dirs.get("encode"), dirs.get("decode"), dirs.get("decode vector")
                ratio = (enc or dec or {}).get("ratio")
                w("| %s | %s | %s | %s | %s | %s |" % (layout, tag(codec), mbs(enc), mbs(dec), mpx(dec),
                                                      "%.2f" % ratio if ratio else ""))
                if vec:
                    w("| %s | %s SSE2 decoder | | %s | %s | |" % (layout, tag(codec), mbs(vec), mpx(vec)))
        w("")

    if convert:
        first = next(iter(sets), "")
        # A decoder's time a pixel against the coding's own scalar decoder
        # into its own layout on the same frames; held: at most 2x.
        native = {}
        for layout, codecs in sets.get(first, {}).items():
            for codec, dirs in codecs.items():
                if codec not in compressors and dirs.get("decode") and "Mpix/s" in dirs["decode"]:
                    native[codec] = dirs["decode"]["Mpix/s"]
        # A converting encoder against zstd -1 on the raw frames of the
        # same layout; held: at least 1.5x.
        zstd = {layout: b for layout, direction, b in convert.pop("zstd -1", []) if direction == "encode"}
        lines, held, measured = [], 0, 0
        enc_held, enc_measured = 0, 0
        for coding, rows in convert.items():
            for layout, direction, b in rows:
                against, vs_zstd = "", ""
                if direction == "decode" and b and "Mpix/s" in b and native.get(coding):
                    t = native[coding] / b["Mpix/s"]
                    measured += 1
                    held += t <= 2.0
                    against = "%.2fx%s" % (t, "" if t <= 2.0 else " (no)")
                z = zstd.get(layout)
                if direction == "encode" and b and z and z.get("bytes_per_second"):
                    t = b["bytes_per_second"] / z["bytes_per_second"]
                    enc_measured += 1
                    enc_held += t >= 1.5
                    vs_zstd = "%.2fx%s" % (t, "" if t >= 1.5 else " (no)")
                lines.append("| %s | %s | %s | %s | %s | %s | %s |" % (
                    tag(coding), layout, direction, mbs(b), mpx(b), against, vs_zstd))
        w("## Converting routines (%s)\n" % first)
        w("One routine per coding, direction and layout group, on the same frames; the decoders decode the")
        w("frames the native encoder wrote, repeated as the native decoders are. A decoder's time a pixel")
        w("stands against that of the coding's scalar decoder into its own layout (held: at most 2.00x):")
        w("%d of %d held. An encoder's speed stands against zstd -1 coding the same raw frames in the same" % (held, measured))
        w("layout (held: at least 1.50x): %d of %d held." % (enc_held, enc_measured))
        w("")
        w("| coding | layout | direction | MB/s of the layout | Mpixel/s | time a pixel vs native decode | encode vs zstd -1 |")
        w("|---|---|---|---:|---:|---:|---:|")
        for layout, z in zstd.items():
            w("| zstd -1 | %s | encode | %s | %s | | |" % (layout, mbs(z), mpx(z)))
        out.extend(lines)
        w("")

    if twins:
        first = next(iter(sets), "")
        w("## SSE2 decoders against their scalar twins (%s)\n" % first)
        w("Every vector routine and the scalar routine of the same coding and layout, on the same coded frames.")
        w("Held: 1.20x.\n")
        w("| coding | layout | scalar MB/s | SSE2 MB/s | SSE2 vs scalar |")
        w("|---|---|---:|---:|---:|")
        for (coding, layout), by in twins.items():
            sc, ve = by.get("scalar"), by.get("SSE2")
            w("| %s | %s | %s | %s | %s |" % (tag(coding), layout, mbs(sc), mbs(ve), times(speed(ve), speed(sc))))
        w("")

    if parallel:
        first = next(iter(sets), "")
        counts = sorted({t for d in parallel.values() for t in d})
        w("## Frames in parallel (%s)\n" % first)
        w("N threads, each coding every frame of the set into its own output at once; MB/s summed over the")
        w("threads, and in brackets the ratio to N x the one-thread figure (1.00 is linear scaling).\n")
        w("| coding | direction | " + " | ".join("%d thread%s" % (n, "" if n == 1 else "s") for n in counts) + " |")
        w("|---|---|" + "---:|" * len(counts))
        for (coding, direction), by in parallel.items():
            one = by.get(1)
            cells = []
            for n in counts:
                b = by.get(n)
                if not b:
                    cells.append("")
                elif one:
                    cells.append("%s (%.2f)" % (mbs(b), b["bytes_per_second"] / (n * one["bytes_per_second"])))
                else:
                    cells.append(mbs(b))
            w("| %s | %s | %s |" % (tag(coding), direction, " | ".join(cells)))
        w("")

    if skipped:
        w("## Not measured\n")
        for name, why in skipped:
            w("- %s: %s" % (name, why))
        w("")
    print("\n".join(out))


if __name__ == "__main__":
    main()
