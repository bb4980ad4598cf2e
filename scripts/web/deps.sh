#!/usr/bin/env bash
# Fetches the Debian source packages of the libraries the web build needs (SDL2, Bullet, SQLite)
# with an apt configuration of our own (the system's apt setup is never touched), and builds them
# with Emscripten into one prefix. Everything is cached under the cache folder: a rerun with the
# same versions does nothing.
#   deps.sh CACHE_DIR  -> CACHE_DIR/prefix/{include,lib}
set -euo pipefail
CACHE=$(realpath -m "${1:?usage: deps.sh CACHE_DIR}")
JOBS=${JOBS:-$(nproc)}
PREFIX=$CACHE/prefix
SRC=$CACHE/src
APT=$CACHE/apt
mkdir -p "$PREFIX/include" "$PREFIX/lib" "$SRC" "$APT/lists/partial" "$APT/cache/archives/partial"
# Debian ships emscripten with a frozen, prebuilt system library cache: nothing to build there.

# Our own sources list: the system's own Debian mirrors (as this machine is set up), for source
# packages only.
mkdir -p "$APT/sources.list.d"
if [ ! -f "$APT/sources.list" ]; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$APT/sources.list.d/debian.sources"
  fi
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's|^deb \(.*/debian.*\)|deb-src \1|p' /etc/apt/sources.list >"$APT/sources.list.tmp"
  else
    : >"$APT/sources.list.tmp"
  fi
  if [ ! -s "$APT/sources.list.tmp" ] && [ ! -s "$APT/sources.list.d/debian.sources" ]; then
    echo "deps.sh: no Debian mirror in /etc/apt/sources.list or /etc/apt/sources.list.d/debian.sources" >&2
    exit 1
  fi
  mv "$APT/sources.list.tmp" "$APT/sources.list"
fi
APT_OPTS=(-o "Dir::Etc::SourceList=$APT/sources.list" -o "Dir::Etc::SourceParts=$APT/sources.list.d"
          -o "Dir::State::Lists=$APT/lists" -o "Dir::Cache=$APT/cache" -o "APT::Sandbox::User=root"
          -o "Debug::NoLocking=1")

fetch() {  # fetch PACKAGE -> prints the unpacked source folder
  local pkg=$1 dir
  dir=$(find "$SRC" -maxdepth 1 -mindepth 1 -type d -name "$pkg-*" | head -1)
  if [ -z "$dir" ]; then
    if [ ! -f "$APT/updated" ]; then
      apt-get "${APT_OPTS[@]}" update -qq >&2
      touch "$APT/updated"
    fi
    (cd "$SRC" && apt-get "${APT_OPTS[@]}" source -qq --download-only "$pkg" >&2)
    local dsc
    dsc=$(ls "$SRC"/"${pkg}"_*.dsc | head -1)
    (cd "$SRC" && dpkg-source --no-check -x "$dsc" >&2)
    dir=$(find "$SRC" -maxdepth 1 -mindepth 1 -type d -name "$pkg-*" | head -1)
  fi
  echo "$dir"
}

# --- SDL2: video (WebGL through its Emscripten back end), events, touch, audio
if [ ! -f "$PREFIX/lib/libSDL2.a" ]; then
  d=$(fetch libsdl2)
  rm -rf "$CACHE/b-sdl2"
  emcmake cmake -S "$d" -B "$CACHE/b-sdl2" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF >/dev/null
  ninja -C "$CACHE/b-sdl2" -j "$JOBS" >/dev/null
  ninja -C "$CACHE/b-sdl2" install >/dev/null
fi

# --- Bullet: collision, dynamics and its maths only
if [ ! -f "$PREFIX/lib/libBulletDynamics.a" ]; then
  d=$(fetch bullet)
  rm -rf "$CACHE/b-bullet"
  emcmake cmake -S "$d" -B "$CACHE/b-bullet" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF -DBUILD_CPU_DEMOS=OFF \
    -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF \
    -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DINSTALL_LIBS=ON \
    -DUSE_DOUBLE_PRECISION=OFF -DBUILD_BULLET3=OFF >/dev/null
  ninja -C "$CACHE/b-bullet" -j "$JOBS" BulletDynamics BulletCollision LinearMath >/dev/null
  mkdir -p "$PREFIX/include/bullet"
  (cd "$d/src" && find . -name '*.h' -exec cp --parents {} "$PREFIX/include/bullet/" \;)
  find "$CACHE/b-bullet" -name 'lib*.a' \( -name 'libBulletDynamics.a' -o -name 'libBulletCollision.a' \
    -o -name 'libLinearMath.a' \) -exec cp {} "$PREFIX/lib/" \;
fi

# --- SQLite: the amalgamation is generated from the source tree, then compiled with emcc
if [ ! -f "$PREFIX/lib/libsqlite3.a" ]; then
  d=$(fetch sqlite3)
  if [ ! -f "$d/sqlite3.c" ]; then
    rm -rf "$CACHE/b-sqlite-gen" && mkdir -p "$CACHE/b-sqlite-gen"
    (cd "$CACHE/b-sqlite-gen" && "$d/configure" --disable-tcl >/dev/null && make -j "$JOBS" sqlite3.c >/dev/null)
    cp "$CACHE/b-sqlite-gen/sqlite3.c" "$CACHE/b-sqlite-gen/sqlite3.h" "$d/"
  fi
  rm -rf "$CACHE/b-sqlite" && mkdir -p "$CACHE/b-sqlite"
  emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_WAL -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 \
    -c "$d/sqlite3.c" -o "$CACHE/b-sqlite/sqlite3.o"
  emar rcs "$PREFIX/lib/libsqlite3.a" "$CACHE/b-sqlite/sqlite3.o"
  cp "$d/sqlite3.h" "$PREFIX/include/"
fi
echo "web libraries ready in $PREFIX"
