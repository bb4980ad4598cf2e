#!/usr/bin/env bash
# Frame times of a hunt in the real window at 1280x720, drawn by Mesa's software renderer under a
# private Xvfb display, at the High and the Low quality level: for each, the frames of
# SECONDS_MEASURED seconds (default 20) once the hunt has begun (after WARMUP seconds, default 30:
# loading and the opening camera flight), with the HUD and the rifle in view. Prints per level the
# median fps of the once-a-second figures, the median and p99 frame time, and the draw calls and
# triangles per frame; keeps a picture of each in BUILD/fps_high.png and BUILD/fps_low.png.
#
#   bench/fps.sh [ASSETS_DIR [SCENE_FILE]]
#   QUALITIES="high medium low" bench/fps.sh      # other levels
#   taskset -c 0,1 bash bench/fps.sh               # on two cores
#
# Defaults: the game's assets and scenes/KX_Gameplay.json when they exist, else the window test's
# fixture and its scenes/Field.json. The scene is started directly: a temporary assets folder
# links the real one and lists that scene first in its build list.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=${BUILD:-build}
WARMUP=${WARMUP:-30}
SECONDS_MEASURED=${SECONDS_MEASURED:-20}
QUALITIES=${QUALITIES:-high low}

ASSETS=${1:-}
SCENE=${2:-}
if [ -z "$ASSETS" ]; then
  if [ -f assets/scenes/KX_Gameplay.json ]; then
    ASSETS=assets SCENE=${SCENE:-scenes/KX_Gameplay.json}
  else
    ASSETS=tests/app/fixtures/window SCENE=${SCENE:-scenes/Field.json}
  fi
fi
SCENE=${SCENE:-scenes/KX_Gameplay.json}
ASSETS=$(cd "$ASSETS" && pwd)
[ -f "$ASSETS/$SCENE" ] || { echo "fps.sh: no $SCENE in $ASSETS" >&2; exit 2; }

if [ ! -x "$BUILD/kxhunt" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
ninja -C "$BUILD" kxhunt >/dev/null

WORK=$(mktemp -d /tmp/kxhunt-fps.XXXXXX)
XVFB_PID=""
cleanup() {
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# The scene first, then every scene of the real build list (so scene changes by name still work).
mkdir -p "$WORK/assets"
for entry in "$ASSETS"/*; do
  [ "$(basename "$entry")" = build.json ] || ln -s "$entry" "$WORK/assets/$(basename "$entry")"
done
{
  printf '{ "scenes": ["%s"' "$SCENE"
  grep -o '"scenes/[^"]*"' "$ASSETS/build.json" | tr -d '"' | while read -r s; do
    [ "$s" = "$SCENE" ] || printf ', "%s"' "$s"
  done
  printf '] }\n'
} >"$WORK/assets/build.json"

for n in $(seq 110 140); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
    Xvfb ":$n" -screen 0 1280x720x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    DISP=":$n"
    break
  fi
done
[ -n "$XVFB_PID" ] || { echo "fps.sh: no free display number" >&2; exit 2; }
for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X${DISP#:}" ] && break; sleep 0.1; done

echo "scene: $SCENE ($ASSETS)"
for QUALITY in $QUALITIES; do
  DISPLAY=$DISP LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy \
    # --level 0: the first hunt, rifle and HUD in view (the default hunt opens on a camera flight).
    "$ROOT/$BUILD/kxhunt" --assets "$WORK/assets" --store "$WORK/profile-$QUALITY.db" --level 0 --fps --quality "$QUALITY" \
    --frame-times "$WORK/frames-$QUALITY.txt" --screenshot "$WORK/last.png" \
    --after $((WARMUP + SECONDS_MEASURED + 1)) >"$WORK/log" 2>&1 || true
  # Once-a-second lines: "fps N" then "frame draws D triangles T"; keep those of the window.
  mapfile -t FIGURES < <(grep -E '^fps [0-9]+$' "$WORK/log" | awk '{print $2}' | tail -n +$((WARMUP + 1)) | head -n $SECONDS_MEASURED)
  if [ ${#FIGURES[@]} -eq 0 ] || [ ! -s "$WORK/frames-$QUALITY.txt" ]; then
    echo "fps.sh: the game printed no fps figures at $QUALITY quality:" >&2
    cat "$WORK/log" >&2
    exit 1
  fi
  MEDIAN=$(printf '%s\n' "${FIGURES[@]}" | sort -n | awk '{a[NR]=$1} END {if (NR % 2) print a[(NR+1)/2]; else print (a[NR/2] + a[NR/2+1]) / 2}')
  TIMES=$(awk -v from="$WARMUP" -v to=$((WARMUP + SECONDS_MEASURED)) '$1 >= from && $1 < to {print $2}' \
            "$WORK/frames-$QUALITY.txt" | sort -n |
          awk '{a[NR]=$1} END {if (NR == 0) {print "no frames"; exit}
                               p = int(NR * 0.99); if (p < 1) p = 1;
                               printf "%d frames, median %.1f ms, p99 %.1f ms", NR, a[int((NR + 1) / 2)], a[p]}')
  med() { sort -n | awk '{a[NR]=$1} END {if (NR) print a[int((NR + 1) / 2)]; else print "?"}'; }
  grep -E '^frame draws' "$WORK/log" | tail -n +$((WARMUP + 1)) | head -n $SECONDS_MEASURED >"$WORK/load"
  LOAD="$(awk '{print $3}' "$WORK/load" | med) draw calls, $(awk '{print $5}' "$WORK/load" | med) triangles"
  [ -f "$WORK/last.png" ] && cp "$WORK/last.png" "$ROOT/$BUILD/fps_$QUALITY.png"
  echo "$QUALITY: median fps $MEDIAN (per second: ${FIGURES[*]})"
  echo "$QUALITY: frame time $TIMES over ${SECONDS_MEASURED} s; per frame $LOAD"
  rm -f "$WORK/last.png"
done
echo "nproc: $(nproc)"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
