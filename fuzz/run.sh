#!/usr/bin/env bash
# Builds the libFuzzer programs (clang, ASan + UBSan) and runs each for SECONDS (default 5) from its
# seed corpus in fuzz/corpus/<program>/. Exits non-zero when any program reports a finding; the
# crashing input is left in build-fuzz/findings/<program>/.
#   fuzz/run.sh [SECONDS_PER_TARGET] [PROGRAM...]
set -u
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET="${1:-5}"
shift || true
BUILD=build-fuzz
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKX_FUZZ=ON -DKX_BUILD_TESTS=OFF -DKX_BUILD_BENCH=OFF >/dev/null || exit 2
ninja -C "$BUILD" -j8 $(cd fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//') >/dev/null || { ninja -C "$BUILD" -j8 | tail -30; exit 2; }

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=($(cd fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//'))
fi
status=0
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
for t in "${targets[@]}"; do
  work="$BUILD/corpus/$t"          # grows while fuzzing; the seeds in fuzz/corpus stay small
  findings="$BUILD/findings/$t"
  mkdir -p "$work" "$findings"
  # The JSON file targets take inputs long enough to nest a value tens of thousands deep.
  case "$t" in
    fuzz_scene|fuzz_template|fuzz_scenario|fuzz_build) max_len=262144 ;;
    *) max_len=8192 ;;
  esac
  start=$(date +%s)
  if "$BUILD/fuzz/$t" -max_total_time="$SECONDS_PER_TARGET" -timeout=25 -rss_limit_mb=4096 -max_len="$max_len" \
       -artifact_prefix="$findings/" -print_final_stats=1 "$work" "fuzz/corpus/$t" >"$BUILD/$t.log" 2>&1; then
    echo "$t: no finding in $(( $(date +%s) - start )) s ($(grep -o 'stat::number_of_executed_units: *[0-9]*' "$BUILD/$t.log" | grep -o '[0-9]*$') runs)"
  else
    echo "$t: FINDING after $(( $(date +%s) - start )) s; see $BUILD/$t.log and $findings/"
    grep -m3 -E "ERROR|FINDING|runtime error" "$BUILD/$t.log"
    status=1
  fi
done
exit $status
