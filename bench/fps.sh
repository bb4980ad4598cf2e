#!/usr/bin/env bash
# Frames per second of a gameplay scene in the real window at 1280x720, drawn by Mesa's software
# renderer under a private Xvfb display: the median of the game's once-a-second "fps N" lines
# over 10 s (after 2 s of warm-up). Prints the per-second figures, the median and nproc, and
# keeps a picture of the scene in BUILD/fps_scene.png.
#
#   bench/fps.sh [ASSETS_DIR [SCENE_FILE]]
#
# Defaults: the game's assets and scenes/KX_Gameplay.json when they exist, else the window test's
# fixture and its scenes/Field.json. The scene is started directly: a temporary assets folder
# links the real one and lists that scene first in its build list.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=${BUILD:-build}
WARMUP=2
SECONDS_MEASURED=10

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

DISPLAY=$DISP LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy \
  "$ROOT/$BUILD/kxhunt" --assets "$WORK/assets" --store "$WORK/profile.db" --fps \
  --screenshot "$WORK/last.png" --after $((WARMUP + SECONDS_MEASURED + 1)) >"$WORK/log" 2>&1 || true

mapfile -t FIGURES < <(grep -E '^fps [0-9]+$' "$WORK/log" | awk '{print $2}' | tail -n +$((WARMUP + 1)) | head -n $SECONDS_MEASURED)
if [ ${#FIGURES[@]} -eq 0 ]; then
  echo "fps.sh: the game printed no fps figures:" >&2
  cat "$WORK/log" >&2
  exit 1
fi
MEDIAN=$(printf '%s\n' "${FIGURES[@]}" | sort -n | awk '{a[NR]=$1} END {if (NR % 2) print a[(NR+1)/2]; else print (a[NR/2] + a[NR/2+1]) / 2}')
# The picture of the measured scene, for a look.
[ -f "$WORK/last.png" ] && cp "$WORK/last.png" "$ROOT/$BUILD/fps_scene.png"
echo "scene: $SCENE ($ASSETS)"
echo "per second: ${FIGURES[*]}"
echo "median fps: $MEDIAN"
echo "nproc: $(nproc)"
[ -f "$ROOT/$BUILD/fps_scene.png" ] && echo "picture: $ROOT/$BUILD/fps_scene.png"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
