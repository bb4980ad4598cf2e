#!/usr/bin/env bash
# Soak: the headless autoplay plays on for FRAMES frames of 0.02 s (default 180000, one hour of
# game time) in a build with AddressSanitizer, LeakSanitizer and UBSan, while the process's
# resident memory (VmRSS) is sampled every SAMPLE seconds. The session goes round the three
# environments (each round: showroom, up to three levels, back to the showroom), so memory is
# compared rounds against rounds: the warm-up RSS is the median sample of rounds 2 and 3 (every
# scene has been loaded once before them), the final RSS the median of the last two rounds.
# Prints both, the growth between them, the last sample and the wall time.
#
#   bench/soak.sh [FRAMES]
#
# Exit status 0; 1 on a sanitizer report (leaks are reported at exit), a failed session or growth
# of 5 % or more; 2 when the build or the run could not start. Environment: BUILD (default
# build-asan, configured with -DKX_SANITIZE=ON if it does not exist yet), SAMPLE (seconds, default
# 1), OUT (folder for the log and the samples, default BUILD/soak), ASAN_OPTIONS.
#
# ASan keeps freed memory in a quarantine to catch late uses of it; by default that buffer fills
# up to 256 MB over the first minutes, which reads as growth and hides the game's own. The soak
# uses a 16 MB quarantine: use-after-free of recently freed blocks is still caught.
set -euo pipefail
cd "$(dirname "$0")/.."
FRAMES=${1:-180000}
BUILD=${BUILD:-build-asan}
SAMPLE=${SAMPLE:-1}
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
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1:quarantine_size_mb=16}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
unset DISPLAY SDL_AUDIODRIVER

START=$(date +%s.%N)
"$BUILD/kxhunt" --autoplay --headless --frames "$FRAMES" >"$OUT/summary.txt" 2>"$LOG" &
PID=$!
trap 'kill "$PID" 2>/dev/null || true' INT TERM

while kill -0 "$PID" 2>/dev/null; do
  KB=$(awk '/^VmRSS:/ {print $2}' "/proc/$PID/status" 2>/dev/null || true)
  if [ -n "$KB" ]; then
    NOW=$(date +%s.%N)
    T=$(awk -v a="$START" -v b="$NOW" 'BEGIN {printf "%.1f", b - a}')
    VISITS=$(grep -c '^autoplay: showroom$' "$LOG" || true)
    echo "$T,$KB,$VISITS" >>"$SAMPLES"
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
# Rounds: showroom visit 1 is the first; a round ends with the next visit (three visits make
# one round of the environments, which is where every scene has been loaded).
# Medians, not single samples: each scene load is a short spike of a few MB.
read -r WARM_KB FINAL_KB LAST_KB VISITS < <(awk -F, '
  function median(a, k,   i, j, t) {
    for (i = 2; i <= k; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    return k ? (k % 2 ? a[(k + 1) / 2] : int((a[k / 2] + a[k / 2 + 1]) / 2)) : 0 }
  NR > 1 { rss[NR] = $2; v[NR] = $3; n = NR; if ($3 > maxv) maxv = $3 }
  END {
    for (i = 2; i <= n; i++) {
      if (v[i] >= 4 && v[i] < 10) w[++nw] = rss[i]
      if (v[i] > maxv - 6) f[++nf] = rss[i]
    }
    print median(w, nw), median(f, nf), rss[n] + 0, maxv + 0 }' "$SAMPLES")
if [ "$VISITS" -lt 16 ] || [ "$WARM_KB" -eq 0 ]; then
  echo "too short to compare rounds ($VISITS showroom visits, 10 needed); samples in $SAMPLES"
  exit 1
fi
GROWTH=$(awk -v w="$WARM_KB" -v f="$FINAL_KB" 'BEGIN {printf "%.2f", (f - w) * 100.0 / w}')
echo "RSS warm-up ${WARM_KB} kB (median of rounds 2-3), final ${FINAL_KB} kB (median of the last two rounds)," \
  "growth ${GROWTH} %; last sample ${LAST_KB} kB; ${VISITS} showroom visits"
if awk -v g="$GROWTH" -v l="$LIMIT_PERCENT" 'BEGIN {exit !(g >= l)}'; then
  echo "memory grew by ${GROWTH} % (limit ${LIMIT_PERCENT} %); samples in $SAMPLES"
  FAIL=1
fi
exit "$FAIL"
