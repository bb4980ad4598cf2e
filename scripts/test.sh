#!/usr/bin/env bash
# Sets everything up and passes the tests: installs packages, builds the game and the tests
# (a normal build and one with AddressSanitizer + UndefinedBehaviorSanitizer), starts a virtual
# display for the window tests, and runs every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}

bash scripts/setup.sh

# A display for the windowed tests (CI has none), large enough for the phone-sized screenshots.
XVFB_PID=""
cleanup() { [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 99); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
      Xvfb ":$n" -screen 0 2400x1200x24 -nolisten tcp >/tmp/kxhunt-xvfb.log 2>&1 &
      XVFB_PID=$!
      export DISPLAY=":$n"
      break
    fi
  done
  for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X${DISPLAY#:}" ] && break; sleep 0.1; done
fi
# No sound card on CI machines: SDL's dummy driver keeps audio code paths running silently.
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export LIBGL_ALWAYS_SOFTWARE=1

run_suite() {
  local dir=$1; shift
  # Warnings are errors here (and so in CI), never in a player's build.
  cmake -S . -B "$dir" -G Ninja -DKX_WERROR=ON "$@" >/dev/null
  ninja -C "$dir" -j "$JOBS"
  (cd "$dir" && ctest --output-on-failure -j "$JOBS" --timeout 600)
}

echo "== build and test (RelWithDebInfo)"
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== build and test (AddressSanitizer + UndefinedBehaviorSanitizer)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0 \
  run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DKX_SANITIZE=ON -DKX_BUILD_BENCH=OFF
if [ -x fuzz/run.sh ]; then
  echo "== fuzz smoke"
  bash fuzz/run.sh 8
fi
echo "== web build and browser test"
JOBS=$JOBS KX_WERROR=ON bash scripts/web.sh --test
echo "all test suites passed"
