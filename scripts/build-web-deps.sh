#!/usr/bin/env bash
# Builds the libraries the browser build links (zlib, libpng, FreeType, HarfBuzz, SQLite, ICU's
# common part and its data, SDL2, SDL2_ttf, SDL2_image, SDL2_mixer, GoogleTest) from Debian's source packages with emcc, once, into a cache
# folder: $PELMORA_WEB_DEPS, or ~/.cache/pelmora-web. A library already built is skipped; remove its
# stamp (DIR/stamps/NAME) or the whole folder to build it again.
#
# The sources come through apt with a private list (the machine's Debian mirror written as a
# deb-src entry), so apt checks every file against the signed release files; nothing on the system
# is changed. Emscripten's own ports are never used: they download code unchecked at build time.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
deps=${PELMORA_WEB_DEPS:-$HOME/.cache/pelmora-web}
jobs=${JOBS:-4}
prefix=$deps/prefix
src=$deps/src
mkdir -p "$prefix/lib" "$prefix/include" "$src" "$deps/stamps" "$deps/apt/lists/partial" "$deps/apt/cache/archives/partial"
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}  # emcc's JS optimiser needs Debian's acorn
command -v emcc >/dev/null || { echo "emcc is missing: run scripts/install-deps.sh --web" >&2; exit 1; }

# --- sources ---------------------------------------------------------------------------------
mirror=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
mirror=${mirror:-http://deb.debian.org/debian}
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $suite main" \
  > "$deps/apt/sources.list"
apt_opts=(-o "Dir::Etc::SourceList=$deps/apt/sources.list" -o "Dir::Etc::SourceParts=-"
          -o "Dir::State::Lists=$deps/apt/lists" -o "Dir::Cache=$deps/apt/cache"
          -o "APT::Sandbox::User=root" -qq)

packages=(zlib libpng1.6 freetype harfbuzz sqlite3 icu libsdl2 libsdl2-ttf libsdl2-image libsdl2-mixer)
need_fetch=0
for p in "${packages[@]}"; do [[ -e "$src/$p.dir" ]] || need_fetch=1; done
if [[ $need_fetch -eq 1 ]]; then
  apt-get "${apt_opts[@]}" update
  for p in "${packages[@]}"; do
    [[ -e "$src/$p.dir" ]] && continue
    (cd "$src" && apt-get "${apt_opts[@]}" source --download-only "$p")
    dsc=$(ls -t "$src"/"$p"_*.dsc | head -1)
    out=$src/$p-unpacked
    rm -rf "$out"
    dpkg-source --no-check -x "$dsc" "$out" >/dev/null  # apt has checked the files' hashes
    echo "$out" > "$src/$p.dir"
  done
fi
dir_of() { cat "$src/$1.dir"; }

# --- builds ----------------------------------------------------------------------------------
cflags="-O2"
cmake_common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
              -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix"
              -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF
              -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cflags")

cmake_lib() {  # NAME SOURCE-DIR [CMAKE OPTIONS...]
  local name=$1 dir=$2; shift 2
  [[ -e "$deps/stamps/$name" ]] && return 0
  echo "== $name"
  local build=$deps/build/$name
  rm -rf "$build"
  emcmake cmake -S "$dir" -B "$build" "${cmake_common[@]}" "$@" > "$deps/build-$name.log" 2>&1 ||
    { tail -30 "$deps/build-$name.log"; exit 1; }
  cmake --build "$build" -j "$jobs" >> "$deps/build-$name.log" 2>&1 &&
    cmake --install "$build" >> "$deps/build-$name.log" 2>&1 ||
    { tail -30 "$deps/build-$name.log"; exit 1; }
  touch "$deps/stamps/$name"
}

# zlib: its CMake file wants a Windows resource; its few sources build by hand.
if [[ ! -e "$deps/stamps/zlib" ]]; then
  echo "== zlib"
  z=$(dir_of zlib)
  b=$deps/build/zlib; rm -rf "$b"; mkdir -p "$b"
  [[ -e "$z/zconf.h" ]] || cp "$z/zconf.h.included" "$z/zconf.h"  # what a CMake run renames
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
           inftrees trees uncompr zutil; do
    emcc $cflags -DHAVE_UNISTD_H -DHAVE_STDARG_H -c "$z/$f.c" -o "$b/$f.o"
  done
  emar rcs "$prefix/lib/libz.a" "$b"/*.o
  cp "$z/zlib.h" "$z/zconf.h" "$prefix/include/"
  touch "$deps/stamps/zlib"
fi
cmake_lib libpng "$(dir_of libpng1.6)" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" -DM_LIBRARY=
cmake_lib freetype "$(dir_of freetype)" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON \
  -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
cmake_lib harfbuzz "$(dir_of harfbuzz)" -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF \
  -DHB_HAVE_GOBJECT=OFF -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF -DHB_BUILD_TESTS=OFF

# SQLite: its amalgamation, built single-threaded (the page runs on one thread) and with a rollback
# journal (the write-ahead log wants shared memory maps, which the browser's file system fakes).
if [[ ! -e "$deps/stamps/sqlite3" ]]; then
  echo "== sqlite3"
  sq=$(dir_of sqlite3)
  b=$deps/build/sqlite3; rm -rf "$b"; mkdir -p "$b"
  if [[ ! -e "$sq/sqlite3.c" ]]; then
    (cd "$b" && "$sq/configure" --disable-tcl > "$deps/build-sqlite3.log" 2>&1 &&
      make sqlite3.c >> "$deps/build-sqlite3.log" 2>&1) || { tail -30 "$deps/build-sqlite3.log"; exit 1; }
    amalg=$b
  else
    amalg=$sq
  fi
  emcc $cflags -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_WAL -c "$amalg/sqlite3.c" -o "$b/sqlite3.o"
  emar rcs "$prefix/lib/libsqlite3.a" "$b/sqlite3.o"
  cp "$amalg/sqlite3.h" "$amalg/sqlite3ext.h" "$prefix/include/"
  touch "$deps/stamps/sqlite3"
fi

# ICU: its common part (libicuuc) built by hand from its sources, like zlib, single-threaded; and
# its data as a static library. The data is the package's prebuilt archive cut down with icupkg to
# what the text layout opens: the line and character break rules with the break iterators' locale
# bundles (no word dictionaries: none of the game's languages breaks lines by one), and the locale
# index. Bidi classes, scripts and the other character properties are compiled into libicuuc.
# icupkg and genccode are Debian's icu-devtools, which must be of the source's version.
if [[ ! -e "$deps/stamps/icu" ]]; then
  echo "== icu"
  ic=$(dir_of icu)/source
  b=$deps/build/icu; rm -rf "$b"; mkdir -p "$b/uc" "$b/data"
  ver=$(sed -n 's/^#define U_ICU_VERSION_MAJOR_NUM \([0-9]*\).*/\1/p' "$ic/common/unicode/uvernum.h")
  command -v icupkg >/dev/null && command -v genccode >/dev/null ||
    { echo "icupkg and genccode are missing: run scripts/install-deps.sh --web" >&2; exit 1; }
  [[ "$(icuinfo 2>/dev/null | sed -n 's/.*"version">\([0-9]*\)\..*/\1/p')" == "$ver" ]] ||
    { echo "Debian's icu-devtools are not of ICU $ver" >&2; exit 1; }
  ls "$ic"/common/*.cpp | xargs -P "$jobs" -I{} sh -c 'emcc -O2 -std=c++17 -fexceptions -DU_COMMON_IMPLEMENTATION \
    -DU_STATIC_IMPLEMENTATION -DU_ENABLE_DYLOAD=0 -DU_HAVE_MMAP=0 -I"$1/common" -c "$2" -o "$3/$(basename "$2" .cpp).o"' \
    _ "$ic" {} "$b/uc" > "$deps/build-icu.log" 2>&1 || { tail -30 "$deps/build-icu.log"; exit 1; }
  emar rcs "$prefix/lib/libicuuc.a" "$b"/uc/*.o
  full=$ic/data/in/icudt${ver}l.dat
  icupkg -l "$full" | grep -E '^brkitr/(.*\.res|char\.brk|line.*\.brk)$|^res_index\.res$' > "$b/data/keep.txt"
  mkdir -p "$b/data/items"
  icupkg -x "$b/data/keep.txt" -d "$b/data/items" "$full"
  # The break iterators' root bundle names word and sentence rules and dictionaries too; the
  # layout opens none of them.
  icupkg --ignore-deps -a "$b/data/keep.txt" -s "$b/data/items" new "$b/data/icudt${ver}l.dat" \
    >> "$deps/build-icu.log" 2>&1
  # genccode names the array after the file: ICU's loader looks for icudtNN_dat, without the
  # byte order's letter that the package's items keep.
  mkdir -p "$b/data/c" && cp "$b/data/icudt${ver}l.dat" "$b/data/c/icudt${ver}.dat"
  genccode --skip-dll-export -d "$b/data/c" "$b/data/c/icudt${ver}.dat" >> "$deps/build-icu.log"
  emcc -O2 -I"$ic/common" -c "$b/data/c/icudt${ver}_dat.c" -o "$b/data/icudata.o"
  emar rcs "$prefix/lib/libicudata.a" "$b/data/icudata.o"
  rm -rf "$prefix/include/unicode" && cp -r "$ic/common/unicode" "$prefix/include/unicode"
  touch "$deps/stamps/icu"
fi

cmake_lib sdl2 "$(dir_of libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF \
  -DSDL_PTHREADS=OFF
cmake_lib sdl2_ttf "$(dir_of libsdl2-ttf)" -DBUILD_SHARED_LIBS=OFF -DSDL2TTF_SAMPLES=OFF \
  -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_INSTALL=ON
cmake_lib sdl2_image "$(dir_of libsdl2-image)" -DBUILD_SHARED_LIBS=OFF -DSDL2IMAGE_SAMPLES=OFF \
  -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF \
  -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_BACKEND_STB=OFF
cmake_lib sdl2_mixer "$(dir_of libsdl2-mixer)" -DBUILD_SHARED_LIBS=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
  -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_VORBIS=STB \
  -DSDL2MIXER_WAVE=ON -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_GME=OFF -DSDL2MIXER_XMP=OFF

# GoogleTest from the sources Debian's libgtest-dev ships, for the unit tests under Node; the JSON
# library is headers only, copied so that no host header is on the browser build's path.
cmake_lib gtest /usr/src/googletest -Dgtest_disable_pthreads=ON -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
if [[ ! -e "$deps/stamps/nlohmann" ]]; then
  rm -rf "$prefix/include/nlohmann" && cp -r /usr/include/nlohmann "$prefix/include/nlohmann"
  touch "$deps/stamps/nlohmann"
fi

echo "web libraries ready in $prefix"
