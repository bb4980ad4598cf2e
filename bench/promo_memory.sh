#!/usr/bin/env bash
# Memory of the cross-promotion pictures: the windowed game (software GL under Xvfb) starts at
# the splash and shows the main menu twice, once with a loopback server handing out two 4096 x
# 4096 promotion pictures on the content's promotion addresses (127.0.0.1:8765) and once
# offline. The process's resident memory (VmRSS) is sampled every 0.25 s; the figure is the
# median of the last three seconds of each run, and the pictures' cost the difference.
#
#   bench/promo_memory.sh [FRAMES]        (default 900 frames, about 15 s)
#
# Environment: BUILD (default build), DISPLAY (an Xvfb display; one is started when unset).
set -euo pipefail
cd "$(dirname "$0")/.."
FRAMES=${1:-900}
BUILD=${BUILD:-build}
WORK=$(mktemp -d)
cleanup() { [ -n "${SERVER:-}" ] && kill "$SERVER" 2>/dev/null; [ -n "${XVFB:-}" ] && kill "$XVFB" 2>/dev/null; rm -rf "$WORK"; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  export DISPLAY=:$((150 + RANDOM % 50))
  Xvfb "$DISPLAY" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 & XVFB=$!
  sleep 1
fi
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy

# Two pictures of 4096 x 4096 (colour bands that compress far under the client's 8 MiB body
# cap, yet decode to 64 MB each).
mkdir -p "$WORK/www/promo"
python3 - "$WORK/www/promo" <<'PY'
import struct, sys, zlib
def png(path, seed):
    w = h = 4096
    rows = bytearray()
    # Bands of colour: rows repeat for 16 lines, so zlib packs a picture into well under a MB.
    reds = bytes(((x >> 4) * 37 + seed) & 255 for x in range(w))
    for y in range(h):
        rows.append(0)
        line = bytearray(w * 3)
        line[0::3] = reds
        line[1::3] = bytes([((y >> 4) * 53 + seed) & 255]) * w
        line[2::3] = bytes([(seed * 3 + (y >> 8) * 16) & 255]) * w
        rows.extend(line)
    def chunk(t, d): return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) + \
           chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b"")
    open(path, "wb").write(data)
for i in (0, 1):
    png(f"{sys.argv[1]}/{i}.png", i * 40)
    open(f"{sys.argv[1]}/{i}.txt", "w").write(f"https://promo.example/{i}")
PY

run() {  # $1: label; prints the median RSS (kB) of the last three seconds
  local samples="$WORK/$1.rss"
  : >"$samples"
  "$BUILD/kxhunt" --frames "$FRAMES" --store "$WORK/$1.db" >"$WORK/$1.log" 2>&1 &
  local pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    awk '/VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null >>"$samples" || true
    sleep 0.25
  done
  wait "$pid" || true
  tail -n 12 "$samples" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

offline=$(run offline)
(cd "$WORK/www" && exec python3 -m http.server 8765 --bind 127.0.0.1 >/dev/null 2>&1) & SERVER=$!
sleep 1
online=$(run pictures)
ls -la "$WORK/www/promo" | awk '/png/ {print "picture file " $NF ": " $5 " bytes"}'
grep -c "promo" "$WORK/pictures.log" >/dev/null || true
echo "RSS offline ${offline} kB; with two 4096x4096 pictures ${online} kB; difference $((online - offline)) kB"
