#!/usr/bin/env bash
# Builds the libraries the game links natively for the WebAssembly build, with Debian's emscripten,
# from Debian's own source packages at the versions the desktop build uses (Debian's patches
# applied), and installs them as static libraries and headers into one prefix.
#
# Usage: scripts/wasm-deps.sh [PREFIX_ROOT]        (default: build/wasm-deps in the repo)
#   PREFIX_ROOT/prefix/include, lib   headers and static libraries (lib/pkgconfig has .pc files)
#   PREFIX_ROOT/prefix/include-cxx    <coroutine> for emscripten's libc++ 13, which lacks it:
#                                     compile the game with -isystem PREFIX_ROOT/prefix/include-cxx
#   PREFIX_ROOT/prefix/VERSIONS       each library and the Debian version it was built from
#   PREFIX_ROOT/src                   the source packages (downloaded through apt) and their trees
#   PREFIX_ROOT/build                 build trees, and NAME.log with each library's build output
# JOBS=N limits parallel compile jobs (default: every core, nproc).
#
# Every object is compiled with -pthread -O2 (the game links with -pthread, so every object needs
# the atomics and bulk-memory features; this script checks each archive member for both).
# A rerun rebuilds only what changed: each library has a stamp recording its Debian source version,
# the emscripten and clang versions and its flags and options.
#
# Sources come only from Debian's archive, through apt with a private configuration: deb-src
# entries made from the system's own /etc/apt/sources.list.d/debian.sources and a private lists
# directory, so the system's apt configuration and state stay untouched.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
jobs=$(propstorm_jobs)
started=$SECONDS

root=${1:-build/wasm-deps}
mkdir -p "$root"
root=$(cd "$root" && pwd)
prefix=$root/prefix
srcroot=$root/src
buildroot=$root/build
stamps=$prefix/.stamps

# emcc runs node for its JS passes and needs Debian's node modules (acorn) on the module path.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

die() {
  echo "wasm-deps: $*" >&2
  exit 1
}

# What this script needs on top of the game's own packages: the toolchain, the tools that fetch,
# unpack and configure sources, libc++ 14's headers (for <coroutine>), the header-only libraries
# copied into the prefix, and the desktop -dev packages whose versions the wasm build must match.
propstorm_install_deps emscripten dpkg-dev tcl libc++-14-dev build-essential cmake ninja-build \
  libglm-dev libpcg-cpp-dev libxxhash-dev libexpected-dev nlohmann-json3-dev libspdlog-dev \
  libfmt-dev libcli11-dev libtweeny-dev libstb-dev \
  librecast-dev libbullet-dev libsqlite3-dev libpugixml-dev libsdl2-dev libimgui-dev

# ---------------------------------------------------------------------------------------------
# Versions

# The libraries built from source: name, Debian source package, the desktop build's -dev package,
# and the upstream version of it this script was checked with. The source must be the very
# version the -dev package was built from, so both builds run the same code.
SOURCE_LIBS=(
  "recast   recastnavigation librecast-dev   1.5.1+git20210215.e75adf8"
  "bullet   bullet           libbullet-dev   3.24+dfsg"
  "sqlite3  sqlite3          libsqlite3-dev  3.40.1"
  "pugixml  pugixml          libpugixml-dev  1.13"
  "sdl2     libsdl2          libsdl2-dev     2.26.5+dfsg"
  "imgui    imgui            libimgui-dev    1.86+ds"
)
# Header-only -dev packages, copied into the prefix as they are installed.
HEADER_PACKAGES=(libglm-dev libpcg-cpp-dev libexpected-dev nlohmann-json3-dev libspdlog-dev
  libfmt-dev libcli11-dev libtweeny-dev)

# version[PKG]: for a desktop -dev package, the version of the source package it was built from
# (upstream[PKG] without Debian's revision); for the packages used as installed, their own.
declare -A version upstream srcpkg devpkg
while IFS=' ' read -r pkg ver up; do
  version[$pkg]=$ver
  upstream[$pkg]=$up
done < <(dpkg-query -W -f='${Package} ${source:Version} ${source:Upstream-Version}\n' \
  librecast-dev libbullet-dev libsqlite3-dev libpugixml-dev libsdl2-dev libimgui-dev)
while IFS=' ' read -r pkg ver up; do
  version[$pkg]=$ver
  upstream[$pkg]=$up
done < <(dpkg-query -W -f='${Package} ${Version} ${source:Upstream-Version}\n' \
  emscripten clang-14 libc++-14-dev libxxhash-dev libstb-dev "${HEADER_PACKAGES[@]}")

for entry in "${SOURCE_LIBS[@]}"; do
  read -r name src dev pinned <<<"$entry"
  srcpkg[$name]=$src
  devpkg[$name]=$dev
  [ "${upstream[$dev]}" = "$pinned" ] || die "$dev is built from $src ${upstream[$dev]}, but this" \
    "script builds $src $pinned for the wasm build: check the wasm build with the new version and" \
    "update the pin in scripts/wasm-deps.sh"
done

toolchain="emscripten ${version[emscripten]}, clang ${version[clang-14]}"

# ---------------------------------------------------------------------------------------------
# Flags
#
# -pthread gives every object the atomics and bulk-memory features shared memory needs. No
# -ffast-math anywhere: the game's physics and navigation must behave as on the desktop.
# CMake projects get CMake's release flags (-O2 -DNDEBUG, as Debian's RelWithDebInfo builds
# have, minus -g); Dear ImGui is built, as Debian's libimgui.a is, with its asserts on.
CFLAGS_COMMON=(-pthread -O2)
CMAKE_COMMON=(
  -G Ninja
  -DCMAKE_BUILD_TYPE=Release
  "-DCMAKE_C_FLAGS=-pthread" "-DCMAKE_CXX_FLAGS=-pthread"
  "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG"
  "-DCMAKE_EXE_LINKER_FLAGS=-pthread"
  -DBUILD_SHARED_LIBS=OFF
  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_INSTALL_INCLUDEDIR=include
)

# Recast and Detour: the libraries only, laid out as librecast-dev has them (include/recastnavigation).
RECAST_OPTIONS=(-DRECASTNAVIGATION_DEMO=OFF -DRECASTNAVIGATION_TESTS=OFF -DRECASTNAVIGATION_EXAMPLES=OFF)

# Bullet: only LinearMath, BulletCollision and BulletDynamics are built, in single precision.
# USE_DOUBLE_PRECISION is left at its default (OFF); setting BT_USE_DOUBLE_PRECISION in any form,
# even =0, would switch every btScalar to double.
BULLET_MODULES=(LinearMath BulletCollision BulletDynamics)
BULLET_OPTIONS=(-DBUILD_BULLET3=OFF -DBUILD_EXTRAS=OFF -DBUILD_BULLET2_DEMOS=OFF
  -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF
  -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DBUILD_EGL=OFF -DINSTALL_LIBS=ON -DINSTALL_CMAKE_FILES=OFF)

# SQLite: the options of Debian's build that change behaviour the game can see (threads, URIs,
# secure delete, LIKE on blobs, limits, math functions), no extension loading (there is no dlopen
# in a browser), and the libc functions emscripten has (without HAVE_USLEEP a busy wait sleeps in
# whole seconds). Debian's FTS, R*Tree, session and other extensions are not needed.
SQLITE_DEFINES=(-DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_USE_URI=1
  -DSQLITE_SECURE_DELETE -DSQLITE_LIKE_DOESNT_MATCH_BLOBS -DSQLITE_MAX_VARIABLE_NUMBER=250000
  -DSQLITE_MAX_SCHEMA_RETRY=25 -DSQLITE_ENABLE_MATH_FUNCTIONS
  -DHAVE_USLEEP=1 -DHAVE_LOCALTIME_R=1 -DHAVE_GMTIME_R=1 -DHAVE_ISNAN=1 -DHAVE_FDATASYNC=1)

# pugixml: as Debian configures it (no options), static only.
PUGIXML_OPTIONS=(-DPUGIXML_BUILD_TESTS=OFF -DPUGIXML_USE_VERSIONED_LIBDIR=OFF)

# SDL2: the subsystems SDL's CMake enables for emscripten (video with GLES/WebGL, audio, events,
# joystick, timers, ...), with threads on pthreads since the game links with -pthread, and its
# atomics on (emscripten turns them off by default, which makes SDL's spinlocks a racy mutex
# fallback). No shared library, no SDL2main, no test library.
SDL2_OPTIONS=(-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON
  -DSDL_THREADS=ON -DSDL_PTHREADS=ON -DSDL_ATOMIC=ON -DSDL_CCACHE=OFF)

# Dear ImGui: the core (with the demo window, as the desktop libimgui.a has it), the SDL2 platform
# backend and the OpenGL 3 renderer backend for WebGL2 (GLES 3). Fonts use ImGui's own bundled
# stb_truetype and stb_rect_pack (imstb_*.h, kept in Debian's source).
IMGUI_SOURCES=(imgui.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp imgui_demo.cpp
  backends/imgui_impl_sdl.cpp backends/imgui_impl_opengl3.cpp)
IMGUI_HEADERS=(imgui.h imconfig.h imgui_internal.h imstb_rectpack.h imstb_textedit.h
  imstb_truetype.h backends/imgui_impl_sdl.h backends/imgui_impl_opengl3.h)
IMGUI_DEFINES=(-DIMGUI_IMPL_OPENGL_ES3)

# What each library's stamp records: a change to any of it rebuilds that library.
stamp_text() {
  local name=$1
  echo "library: $name"
  echo "toolchain: $toolchain"
  echo "flags: ${CFLAGS_COMMON[*]}"
  case $name in
    recast|bullet|sqlite3|pugixml|sdl2|imgui) echo "source: ${srcpkg[$name]} ${version[${devpkg[$name]}]}" ;;
  esac
  case $name in
    recast) echo "options: ${CMAKE_COMMON[*]} ${RECAST_OPTIONS[*]}" ;;
    bullet) echo "options: ${CMAKE_COMMON[*]} ${BULLET_OPTIONS[*]} modules ${BULLET_MODULES[*]}" ;;
    sqlite3) echo "options: ${SQLITE_DEFINES[*]}" ;;
    pugixml) echo "options: ${CMAKE_COMMON[*]} ${PUGIXML_OPTIONS[*]}" ;;
    sdl2) echo "options: ${CMAKE_COMMON[*]} ${SDL2_OPTIONS[*]}" ;;
    imgui) echo "options: ${IMGUI_SOURCES[*]} ${IMGUI_DEFINES[*]} sdl2 ${version[libsdl2-dev]}" ;;
    stb) echo "source: libstb-dev ${version[libstb-dev]} stb_image_write" ;;
    xxhash) echo "source: libxxhash-dev ${version[libxxhash-dev]}" ;;
    headers) for p in "${HEADER_PACKAGES[@]}"; do echo "source: $p ${version[$p]}"; done ;;
    coroutine) echo "source: libc++-14-dev ${version[libc++-14-dev]}" ;;
  esac
}

# In build order: ImGui's SDL backend compiles against the SDL2 headers built before it.
COMPONENTS=(recast bullet sqlite3 pugixml sdl2 imgui stb xxhash headers coroutine)

# A library is up to date when its stamp matches and every file it installed is still there.
up_to_date() {
  local name=$1 file
  [ -f "$stamps/$name" ] && [ -f "$stamps/$name.files" ] || return 1
  [ "$(cat "$stamps/$name")" = "$(stamp_text "$name")" ] || return 1
  while IFS= read -r file; do
    [ -e "$prefix/$file" ] || return 1
  done <"$stamps/$name.files"
}

write_versions() {
  {
    echo "# Libraries in this prefix, built for emscripten by scripts/wasm-deps.sh ($toolchain)"
    for name in "${COMPONENTS[@]}"; do
      [ -f "$stamps/$name" ] || continue
      sed -n "s/^source: /$name: /p" "$stamps/$name"
    done
  } >"$prefix/VERSIONS"
}

todo=()
for name in "${COMPONENTS[@]}"; do
  up_to_date "$name" || todo+=("$name")
done
if [ ${#todo[@]} -eq 0 ]; then
  echo "wasm-deps: all ${#COMPONENTS[@]} libraries up to date in $prefix"
  exit 0
fi

# ---------------------------------------------------------------------------------------------
# Fetching and unpacking Debian's sources

aptdir=$srcroot/apt
downloads=$srcroot/downloads
apt_opts=(-o "Dir::Etc::SourceParts=$aptdir/sources.list.d" -o Dir::Etc::SourceList=/dev/null
  -o "Dir::State::Lists=$aptdir/lists" -o "Dir::Cache=$aptdir/cache" -q)
apt_updated=false

# A deb-src entry for every deb entry of the system's sources, in a private lists directory.
private_apt_update() {
  $apt_updated && return 0
  local system=/etc/apt/sources.list.d/debian.sources
  [ -f "$system" ] || die "$system not found: it names the Debian archive to fetch sources from"
  mkdir -p "$aptdir/sources.list.d" "$aptdir/lists/partial" "$aptdir/cache/archives/partial"
  sed 's/^Types:.*/Types: deb-src/' "$system" >"$aptdir/sources.list.d/debian-src.sources"
  apt-get "${apt_opts[@]}" update >>"$buildroot/fetch.log" 2>&1 ||
    { tail -n 20 "$buildroot/fetch.log" >&2; die "apt-get update of the deb-src lists failed"; }
  apt_updated=true
}

# The unpacked source tree of a library.
source_tree() {
  local name=$1
  echo "$srcroot/${srcpkg[$name]}-${version[${devpkg[$name]}]}"
}

# Downloads (when missing) and unpacks a library's source package at the version its desktop
# -dev package was built from.
fetch_source() {
  local name=$1
  local src=${srcpkg[$name]} ver=${version[${devpkg[$name]}]} tree
  tree=$(source_tree "$name")
  [ -d "$tree" ] && return 0
  local dsc=$downloads/${src}_${ver#*:}.dsc
  if [ ! -f "$dsc" ]; then
    echo "wasm-deps: fetching the Debian source of $src $ver"
    private_apt_update
    mkdir -p "$downloads"
    # As root, apt downloads as its unprivileged _apt user, who must be able to write here.
    if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then chown _apt "$downloads"; fi
    if ! (cd "$downloads" && apt-get "${apt_opts[@]}" source --download-only "$src=$ver") \
      >>"$buildroot/fetch.log" 2>&1; then
      tail -n 5 "$buildroot/fetch.log" >&2
      die "the archive has no source $src $ver (the version ${devpkg[$name]} is built from);" \
        "it offers: $(apt-cache "${apt_opts[@]}" showsrc --only-source "$src" 2>/dev/null |
        sed -n 's/^Version: //p' | tr '\n' ' ')- upgrade ${devpkg[$name]} to match"
    fi
  fi
  [ "$(sed -n 's/^Version: //p' "$dsc")" = "$ver" ] || die "$dsc is not version $ver"
  # Unpacking applies Debian's patches, as apt-get source does; an older version's tree goes.
  rm -rf "$tree.tmp" "$srcroot/$src"-[0-9]*
  dpkg-source -x "$dsc" "$tree.tmp" >>"$buildroot/fetch.log" 2>&1 ||
    { tail -n 20 "$buildroot/fetch.log" >&2; die "dpkg-source could not unpack $dsc"; }
  mv "$tree.tmp" "$tree"
}

# ---------------------------------------------------------------------------------------------
# Building

# A CMake build tree kept between runs, so that a rebuild skips the configure checks (SDL's take
# minutes). It is started afresh when the source tree or the toolchain changed.
cmake_tree() {
  local build=$1 src=$2
  local id="$src | $toolchain"
  if [ -f "$build/.tree" ] && [ "$(cat "$build/.tree")" != "$id" ]; then rm -rf "$build"; fi
  mkdir -p "$build"
  echo "$id" >"$build/.tree"
}

# compile_objects OBJDIR COMPILER [FLAG...] -- SOURCE...: compiles each source to
# OBJDIR/<name>.o, JOBS at a time.
compile_objects() {
  local objdir=$1 cc=$2
  shift 2
  local flags=()
  while [ "$1" != -- ]; do flags+=("$1"); shift; done
  shift
  mkdir -p "$objdir"
  # shellcheck disable=SC2016 # the inner shell expands these
  printf '%s\0' "$@" | xargs -0 -P "$jobs" -I{} sh -c \
    'src=$1; shift; obj=$0/$(basename "${src%.*}").o; echo "$* -c $src"; "$@" -c "$src" -o "$obj"' \
    "$objdir" {} "$cc" "${flags[@]}"
}

# Writes a pkg-config file that finds the prefix relative to itself.
write_pc() {
  local file=$1 name=$2 ver=$3 libs=$4 cflags=$5
  mkdir -p "$(dirname "$file")"
  cat >"$file" <<EOF
prefix=\${pcfiledir}/../..
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: $name
Description: $name for emscripten (scripts/wasm-deps.sh)
Version: $ver
Libs: -L\${libdir} $libs
Cflags: $cflags
EOF
}

# Each build_NAME runs in the library's build directory, installs into $stage (laid out like the
# prefix) and has errexit on; its output goes to the library's log.

# build_with_cmake NAME OPTION...: a library whose own CMake build and install rules fit as they are.
build_with_cmake() {
  local src
  src=$(source_tree "$1")
  shift
  cmake_tree cmake "$src"
  emcmake cmake -S "$src" -B cmake "${CMAKE_COMMON[@]}" "$@"
  cmake --build cmake -j "$jobs"
  DESTDIR=$stage_root cmake --install cmake
}

build_recast() { build_with_cmake recast "${RECAST_OPTIONS[@]}"; }

build_bullet() {
  local src m
  src=$(source_tree bullet)
  cmake_tree cmake "$src"
  emcmake cmake -S "$src" -B cmake "${CMAKE_COMMON[@]}" "${BULLET_OPTIONS[@]}"
  cmake --build cmake -j "$jobs" --target "${BULLET_MODULES[@]}"
  # Each module's own install rules (library and headers under include/bullet/, as in
  # libbullet-dev); the top-level ones would install modules that were not built.
  for m in "${BULLET_MODULES[@]}"; do
    DESTDIR=$stage_root cmake -P "cmake/src/$m/cmake_install.cmake"
  done
  install -m 644 "$src/src/btBulletCollisionCommon.h" "$src/src/btBulletDynamicsCommon.h" \
    "$stage/include/bullet/"
  write_pc "$stage/lib/pkgconfig/bullet.pc" bullet "${upstream[libbullet-dev]%%+*}" \
    "-lBulletDynamics -lBulletCollision -lLinearMath" "-I\${includedir}/bullet -I\${includedir}"
}

build_sqlite3() {
  local src
  src=$(source_tree sqlite3)
  # The amalgamation is generated on the host (it needs a host compiler and tclsh); configure's
  # options do not change what sqlite3.c holds.
  if [ ! -f amalgamation/sqlite3.c ] || [ ! -f amalgamation/.source ] ||
    [ "$(cat amalgamation/.source)" != "$src" ]; then
    rm -rf amalgamation
    mkdir amalgamation
    (cd amalgamation && "$src/configure" --disable-tcl --disable-readline --disable-load-extension &&
      make -j "$jobs" sqlite3.c)
    echo "$src" >amalgamation/.source
  fi
  rm -rf obj
  compile_objects obj emcc "${CFLAGS_COMMON[@]}" "${SQLITE_DEFINES[@]}" -- amalgamation/sqlite3.c
  mkdir -p "$stage/lib" "$stage/include"
  emar rcs "$stage/lib/libsqlite3.a" obj/sqlite3.o
  install -m 644 amalgamation/sqlite3.h amalgamation/sqlite3ext.h "$stage/include/"
  write_pc "$stage/lib/pkgconfig/sqlite3.pc" SQLite "${upstream[libsqlite3-dev]}" -lsqlite3 \
    "-I\${includedir}"
}

build_pugixml() { build_with_cmake pugixml "${PUGIXML_OPTIONS[@]}"; }

# SDL's configure runs some 330 checks one after another, each an emcc run: minutes. (They run
# early, beside the other libraries' builds; see the end of this script.)
configure_sdl2() {
  local src
  src=$(source_tree sdl2)
  cmake_tree cmake "$src"
  emcmake cmake -S "$src" -B cmake "${CMAKE_COMMON[@]}" "${SDL2_OPTIONS[@]}"
}

build_sdl2() {
  configure_sdl2
  cmake --build cmake -j "$jobs"
  DESTDIR=$stage_root cmake --install cmake
}

build_imgui() {
  local src h
  src=$(source_tree imgui)
  [ -f "$prefix/include/SDL2/SDL.h" ] || die "imgui needs the SDL2 headers in $prefix/include/SDL2"
  rm -rf obj
  compile_objects obj em++ "${CFLAGS_COMMON[@]}" "${IMGUI_DEFINES[@]}" -I "$src" -I "$prefix/include/SDL2" \
    -- "${IMGUI_SOURCES[@]/#/$src/}"
  mkdir -p "$stage/lib" "$stage/include/imgui/backends"
  emar rcs "$stage/lib/libimgui.a" obj/*.o
  for h in "${IMGUI_HEADERS[@]}"; do install -m 644 "$src/$h" "$stage/include/imgui/$h"; done
  write_pc "$stage/lib/pkgconfig/imgui.pc" imgui "${upstream[libimgui-dev]%%+*}" -limgui \
    "-I\${includedir}/imgui"
}

# stb from libstb-dev: its headers under include/stb (the game includes <stb_image_write.h> with
# that directory on the path, as stb.pc has it) and libstb.a with stb_image_write's
# implementation, the part of Debian's libstb the game calls.
build_stb() {
  mkdir -p "$stage/include" "$stage/lib"
  cp -R /usr/include/stb "$stage/include/"
  printf '#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image_write.h>\n' >stb_image_write.c
  rm -rf obj
  compile_objects obj emcc "${CFLAGS_COMMON[@]}" -I "$stage/include/stb" -- stb_image_write.c
  emar rcs "$stage/lib/libstb.a" obj/*.o
  write_pc "$stage/lib/pkgconfig/stb.pc" stb 0.0 -lstb "-I\${includedir}/stb"
}

# xxHash from libxxhash-dev: its headers and libxxhash.a compiled from them, as the desktop
# build links libxxhash (code that defines XXH_INLINE_ALL needs no library).
build_xxhash() {
  mkdir -p "$stage/include" "$stage/lib"
  install -m 644 /usr/include/xxhash.h /usr/include/xxh3.h "$stage/include/"
  printf '#define XXH_STATIC_LINKING_ONLY\n#define XXH_IMPLEMENTATION\n#include "xxhash.h"\n' >xxhash.c
  rm -rf obj
  compile_objects obj emcc "${CFLAGS_COMMON[@]}" -I "$stage/include" -- xxhash.c
  emar rcs "$stage/lib/libxxhash.a" obj/*.o
  write_pc "$stage/lib/pkgconfig/libxxhash.pc" xxhash "${upstream[libxxhash-dev]}" -lxxhash \
    "-I\${includedir}"
}

# Header-only libraries, copied from Debian's -dev packages (putting /usr/include itself on
# emscripten's path would pull in glibc's headers). spdlog is Debian's, configured for the
# external fmt in its tweakme.h; both are used header-only (FMT_HEADER_ONLY, no SPDLOG_COMPILED_LIB).
build_headers() {
  local d
  mkdir -p "$stage/include"
  for d in glm pcg_random.hpp pcg_extras.hpp pcg_uint128.hpp tl nlohmann spdlog fmt CLI tweeny; do
    cp -R "/usr/include/$d" "$stage/include/"
  done
}

# <coroutine> and <__coroutine/> from libc++ 14 for emscripten's libc++ 13, which only has
# <experimental/coroutine>. libc++ 13 has no std::compare_three_way, so the handles' operator<=>
# compares the addresses with <=> itself. A libc++ that has <coroutine> gets no copy.
build_coroutine() {
  local v1=/usr/lib/llvm-14/include/c++/v1
  mkdir -p "$stage/include-cxx"
  printf '#include <coroutine>\n' >has_coroutine.cpp
  if em++ -std=c++20 -fsyntax-only has_coroutine.cpp; then
    echo "emscripten's libc++ has <coroutine>: include-cxx stays empty"
    return 0
  fi
  cp "$v1/coroutine" "$stage/include-cxx/"
  cp -R "$v1/__coroutine" "$stage/include-cxx/"
  sed -i 's/return compare_three_way()(__x\.address(), __y\.address());/return __x.address() <=> __y.address();/' \
    "$stage/include-cxx/__coroutine/coroutine_handle.h"
  if grep -rq compare_three_way "$stage/include-cxx"; then
    die "libc++ 14's coroutine_handle.h changed: compare_three_way is still used"
  fi
  em++ -std=c++20 -fsyntax-only -isystem "$stage/include-cxx" has_coroutine.cpp
}

# Fails unless every member of the archive was compiled with the atomics and bulk-memory
# features (wasm's target_features section lists them as "+" and the name's length).
check_atomics() {
  local lib=$1 members atomics bulk
  members=$(emar t "$lib" | wc -l)
  atomics=$(LC_ALL=C grep -o -a -P '\x2b\x07atomics' "$lib" | wc -l)
  bulk=$(LC_ALL=C grep -o -a -P '\x2b\x0bbulk-memory' "$lib" | wc -l)
  if [ "$members" -ne "$atomics" ] || [ "$members" -ne "$bulk" ]; then
    echo "$lib: $members objects, $atomics with atomics, $bulk with bulk-memory"
    return 1
  fi
}

# What a library is built from, for the progress line.
describe() {
  case $1 in
    headers) echo "${HEADER_PACKAGES[*]}" ;;
    *) stamp_text "$1" | sed -n 's/^source: //p' ;;
  esac
}

# Builds one library into a fresh stage, then replaces what its previous build installed in the
# prefix with the stage's files and writes its stamp.
build() {
  local name=$1 t0=$SECONDS rc lib file
  local dir=$buildroot/$name log=$buildroot/$name.log
  stage_root=$dir/stage
  stage=$stage_root$prefix
  printf 'wasm-deps: %-9s %s ... ' "$name" "$(describe "$name")"
  if [ "$name" = sdl2 ] && [ -n "$sdl2_checks" ]; then
    wait "$sdl2_checks" || true
    sdl2_checks=""
  fi
  mkdir -p "$dir"
  rm -rf "$stage_root"
  mkdir -p "$stage"
  set +e
  (
    set -e
    cd "$dir"
    "build_$name"
    for lib in "$stage"/lib/*.a; do
      [ -e "$lib" ] || continue
      check_atomics "$lib"
    done
  ) >"$log" 2>&1
  rc=$?
  set -e
  if [ $rc -ne 0 ]; then
    echo "FAILED"
    echo "---- last lines of $log" >&2
    tail -n 40 "$log" >&2
    exit 1
  fi
  if [ -f "$stamps/$name.files" ]; then
    while IFS= read -r file; do rm -f "$prefix/$file"; done <"$stamps/$name.files"
  fi
  rm -f "$stamps/$name"
  mkdir -p "$stamps"
  cp -R "$stage"/. "$prefix"/
  (cd "$stage" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort) >"$stamps/$name.files"
  stamp_text "$name" >"$stamps/$name"
  echo "done ($((SECONDS - t0)) s)"
}

mkdir -p "$prefix/include" "$prefix/include-cxx" "$prefix/lib" "$srcroot" "$buildroot"
for name in "${todo[@]}"; do
  if [ -n "${srcpkg[$name]:-}" ]; then fetch_source "$name"; fi
done

# SDL's configure checks use about one core for minutes: they start now, in the background, and
# fill its CMake cache while the libraries before it build. build waits for them before building
# SDL, whose own configure then finds them cached; that configure's result is the one that counts.
sdl2_checks=""
stop_sdl2_checks() {
  if [ -n "$sdl2_checks" ]; then kill -- "-$sdl2_checks" 2>/dev/null || true; fi
}
trap stop_sdl2_checks EXIT
if [[ " ${todo[*]} " == *" sdl2 "* ]]; then
  mkdir -p "$buildroot/sdl2"
  # Started with job control on, so it gets a process group of its own and can be stopped whole.
  set -m
  (cd "$buildroot/sdl2"; configure_sdl2) >"$buildroot/sdl2-checks.log" 2>&1 &
  sdl2_checks=$!
  set +m
fi

for name in "${todo[@]}"; do
  build "$name"
done
write_versions
echo "wasm-deps: ${#todo[@]} of ${#COMPONENTS[@]} libraries built into $prefix in $((SECONDS - started)) s (JOBS=$jobs)"
