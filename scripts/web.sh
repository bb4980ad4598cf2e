#!/usr/bin/env bash
# The game as a web page for phones.
#   bash scripts/web.sh            builds build-web/ and serves it on port 8080 (PORT=...) to the
#                                  local network, for a phone on the same Wi-Fi
#   bash scripts/web.sh --test     builds it and plays it in a headless Chromium; prints
#                                  "N passed, N failed" and exits non-zero on a failure
#   bash scripts/web.sh --bench    builds it and measures the page's load time and a hunt's frame
#                                  rate at 1280x720 against their targets
#   bash scripts/web.sh --build    builds only
# Everything it needs is installed on first use (scripts/setup.sh --web); the libraries built from
# their Debian sources are cached under build-web/deps, so later runs only rebuild the game.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
MODE=serve
for a in "$@"; do
  case "$a" in
    --test) MODE=test ;;
    --bench) MODE=bench ;;
    --build) MODE=build ;;
    -h|--help) sed -n 2,11p "$0"; exit 0 ;;
    *) echo "web.sh: unknown option $a" >&2; exit 2 ;;
  esac
done
JOBS=${JOBS:-$(nproc)}
OUT=$ROOT/build-web
PORT=${PORT:-8080}

bash scripts/setup.sh --web

echo "== web libraries (SDL2, Bullet, SQLite from their Debian sources)"
JOBS=$JOBS bash scripts/web/deps.sh "$OUT/deps"

echo "== the game, compiled to WebAssembly"
# Emscripten's JavaScript tools use Debian's node modules (acorn), wherever node itself came from.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
emcmake cmake -S . -B "$OUT/game" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKX_WEB_DEPS="$OUT/deps/prefix" \
  -DKX_WERROR="${KX_WERROR:-OFF}" >/dev/null
ninja -C "$OUT/game" -j "$JOBS" kxhunt
mkdir -p "$OUT/site"
cp "$OUT/game/kxhunt.js" "$OUT/game/kxhunt.wasm" "$OUT/game/kxhunt.data" "$OUT/site/"
cp "$OUT/game/kxhunt.html" "$OUT/site/index.html"
echo "web page: $OUT/site ($(du -sh "$OUT/site" | cut -f1))"

if [ "$MODE" = build ]; then exit 0; fi

# The browser test's one npm package, pinned, installed beside the build (never a browser).
if [ ! -f "$OUT/npm/node_modules/puppeteer-core/package.json" ] || ! cmp -s tests/web/package.json "$OUT/npm/package.json"; then
  mkdir -p "$OUT/npm"
  cp tests/web/package.json "$OUT/npm/"
  (cd "$OUT/npm" && PUPPETEER_SKIP_DOWNLOAD=1 npm install --no-audit --no-fund --loglevel=error >/dev/null)
fi

if [ "$MODE" = test ] || [ "$MODE" = bench ]; then
  EXTRA=(--shots "$ROOT/docs/screenshots")
  [ "$MODE" = bench ] && EXTRA=(--bench)
  node tests/web/play.mjs --site "$OUT/site" --npm "$OUT/npm" --browser "${CHROMIUM:-/usr/bin/chromium}" "${EXTRA[@]}"
  exit $?
fi

echo "== serving on port $PORT (open http://<this machine's address>:$PORT/ on the phone)"
exec node tests/web/serve.mjs --site "$OUT/site" --port "$PORT" --host 0.0.0.0
