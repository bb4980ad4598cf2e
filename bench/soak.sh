#!/usr/bin/env bash
# Soak: the headless autoplay plays on for FRAMES frames of 0.02 s (default 180000, one hour of
# game time) in a build with AddressSanitizer, LeakSanitizer and UBSan, while the process's
# resident memory (VmRSS) is sampled every SAMPLE seconds. Prints the warm-up RSS (when every scene
# of the game has been loaded once: the fourth visit to the showroom, after a round of all three
# environments), the final RSS, the peak after warm-up and the growth from warm-up to final.
#
#   bench/soak.sh [FRAMES]
#
# Exit status 0; 1 on a sanitizer report, a failed session or growth of 5 % or more; 2 when the
# build or the run could not start. Environment: BUILD (default build-asan, configured with
# -DKX_SANITIZE=ON if it does not exist yet), SAMPLE (seconds, default 2), OUT (folder for the
# log and the samples, default BUILD/soak).
set -euo pipefail
cd "$(dirname "$0")/.."
FRAMES=${1:-180000}
BUILD=${BUILD:-build-asan}
SAMPLE=${SAMPLE:-2}
OUT=${OUT:-$BUILD/soak}
LIMIT_PERCENT=5

if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DKX_SANITIZE=ON -DKX_BUILD_BENCH=OFF >/dev/null || exit 2
fi
ninja -C "$BUILD" kxhunt >/dev/null || exit 2

mkdir -p "$OUT"
LOG=$OUT/soak.log
SAMPLES=$OUT/rss.csv
: >"$LOG"
echo "seconds,rss_kb,showroom_visits" >"$SAMPLES"

# Leaks are reported at exit; any report fails the run (and the sanitizers' exit code shows it).
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
unset DISPLAY SDL_AUDIODRIVER

START=$(date +%s.%N)
"$BUILD/kxhunt" --autoplay --headless --frames "$FRAMES" >"$OUT/summary.txt" 2>"$LOG" &
PID=$!
trap 'kill "$PID" 2>/dev/null || true' INT TERM

WARM_KB=""
WARM_AT=""
PEAK_KB=0
LAST_KB=""
while kill -0 "$PID" 2>/dev/null; do
  KB=$(awk '/^VmRSS:/ {print $2}' "/proc/$PID/status" 2>/dev/null || true)
  if [ -n "$KB" ]; then
    NOW=$(date +%s.%N)
    T=$(awk -v a="$START" -v b="$NOW" 'BEGIN {printf "%.1f", b - a}')
    VISITS=$(grep -c '^autoplay: showroom$' "$LOG" || true)
    echo "$T,$KB,$VISITS" >>"$SAMPLES"
    LAST_KB=$KB
    if [ -z "$WARM_KB" ] && [ "$VISITS" -ge 4 ]; then
      WARM_KB=$KB
      WARM_AT=$T
    fi
    if [ -n "$WARM_KB" ] && [ "$KB" -gt "$PEAK_KB" ]; then PEAK_KB=$KB; fi
  fi
  sleep "$SAMPLE"
done
set +e
wait "$PID"
CODE=$?
set -e
END=$(date +%s.%N)
WALL=$(awk -v a="$START" -v b="$END" 'BEGIN {printf "%.0f", b - a}')

echo "frames: $FRAMES ($(awk -v f="$FRAMES" 'BEGIN {printf "%.0f", f * 0.02}') s of game time), wall time ${WALL} s, exit status $CODE"
cat "$OUT/summary.txt"
FAIL=0
if grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: (Address|Leak|UndefinedBehavior)Sanitizer' "$LOG"; then
  echo "sanitizer report (see $LOG):"
  grep -E -A12 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' "$LOG" | head -40
  FAIL=1
fi
if [ "$CODE" -ne 0 ]; then
  echo "the session failed with exit status $CODE (see $LOG)"
  FAIL=1
fi
if [ -z "$WARM_KB" ]; then
  echo "no warm-up point reached (fewer than four showroom visits); samples in $SAMPLES"
  exit 1
fi
GROWTH=$(awk -v w="$WARM_KB" -v f="$LAST_KB" 'BEGIN {printf "%.2f", (f - w) * 100.0 / w}')
echo "RSS warm-up ${WARM_KB} kB (at ${WARM_AT} s), final ${LAST_KB} kB, peak after warm-up ${PEAK_KB} kB, growth ${GROWTH} %"
if awk -v g="$GROWTH" -v l="$LIMIT_PERCENT" 'BEGIN {exit !(g >= l)}'; then
  echo "memory grew by ${GROWTH} % (limit ${LIMIT_PERCENT} %); samples in $SAMPLES"
  FAIL=1
fi
exit "$FAIL"
