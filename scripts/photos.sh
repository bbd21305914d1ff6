#!/usr/bin/env bash
# Writes the benchmark's and demo's photographs: centre crops of 1920x1080
# of natural photographs from the Debian package mate-backgrounds, as binary
# PPM files (P6, 8-bit R'G'B') in one directory (default build/photos).
# Installs mate-backgrounds, djpeg (libjpeg-turbo-progs) and python3 when
# missing (apt's output shown only when it fails). Files already written are
# kept.
#
#   scripts/photos.sh [DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-${PHOTOS:-build/photos}}
src=/usr/share/backgrounds/mate/nature
names=(Aqua Blinds Garden LadyBird RainDrops Storm TwoWings Wood YellowFlower)
width=1920
height=1080

need=()
[ -d "$src" ] || need+=(mate-backgrounds)
command -v djpeg >/dev/null || need+=(libjpeg-turbo-progs)
command -v python3 >/dev/null || need+=(python3-minimal)
[ ${#need[@]} -eq 0 ] || scripts/install_packages.sh --no-install-recommends "${need[@]}"

# Reads a P6 image on standard input and writes its centre crop.
crop='
import sys
out, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
data = sys.stdin.buffer.read()
fields, pos = [], 0
while len(fields) < 4:
    while data[pos:pos + 1].isspace():
        pos += 1
    if data[pos:pos + 1] == b"#":
        pos = data.index(b"\n", pos)
        continue
    end = pos
    while not data[end:end + 1].isspace():
        end += 1
    fields.append(data[pos:end])
    pos = end
pos += 1
if fields[0] != b"P6" or fields[3] != b"255":
    sys.exit("not an 8-bit P6 image")
W, H = int(fields[1]), int(fields[2])
if W < w or H < h:
    sys.exit("%dx%d is smaller than %dx%d" % (W, H, w, h))
x, y = (W - w) // 2, (H - h) // 2
with open(out, "wb") as f:
    f.write(b"P6\n%d %d\n255\n" % (w, h))
    for r in range(h):
        start = pos + ((y + r) * W + x) * 3
        f.write(data[start:start + 3 * w])
'

mkdir -p "$out"
written=0
for name in "${names[@]}"; do
  jpg="$src/$name.jpg"
  ppm="$out/$name.ppm"
  if [ ! -s "$ppm" ]; then
    if [ ! -f "$jpg" ]; then
      echo "photos: $jpg is missing" >&2
      continue
    fi
    if ! djpeg -pnm "$jpg" | python3 -c "$crop" "$ppm.part" "$width" "$height"; then
      echo "photos: $name skipped" >&2
      rm -f "$ppm.part"
      continue
    fi
    mv "$ppm.part" "$ppm"
  fi
  written=$((written + 1))
done
[ "$written" -eq 1 ] && noun=photograph || noun=photographs
echo "photos: $written $noun of ${width}x${height} in $out"
