# shellcheck shell=bash
# The Windows builds of the program's dependencies, made from Debian's source packages.
# Sourced by scripts/build-windows from the repository root.
#
# They are kept outside the clone, in MIYOUTONG_WINDOWS_DEPS (default
# ${XDG_CACHE_HOME:-$HOME/.cache}/miyoutong/windows-deps), so every clone on the machine shares
# them. Each build lives in <name>-<Debian version>-r<recipe hash>-gcc<mingw GCC version>/: the hash
# covers the recipe's text, the toolchain file and the host tools the recipe uses, so a changed
# recipe, a new Debian revision or another cross compiler each make a build of their own. A build
# is made in a staging folder and renamed into place with its .complete mark; a folder without the
# mark is never used. The newest two builds of each dependency are kept.

deps_root=${MIYOUTONG_WINDOWS_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/miyoutong/windows-deps}
toolchain=$PWD/cmake/toolchains/mingw-w64-x86_64.cmake
triplet=x86_64-w64-mingw32
jobs=${MIYOUTONG_JOBS:-2}
deps_kept=2

# The Qt the Windows program in BUILD_DIR (default build/windows/program) was built against.
BuiltQtPrefix() {
    local cache=${1:-build/windows/program}/CMakeCache.txt prefix
    prefix=$(sed -n 's/^MIYOUTONG_WINDOWS_PREFIX:[A-Z]*=\([^;]*\).*/\1/p' "$cache" 2>/dev/null)
    if [ -z "$prefix" ] || [ ! -f "$prefix/.complete" ]; then
        echo "build-windows: no built Qt for $cache; run scripts/build-windows" >&2
        return 1
    fi
    echo "$prefix"
}

Sudo() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# apt-get source needs deb-src entries: mirror the machine's own deb entries as deb-src.
EnsureSourceEntries() {
    local list=/etc/apt/sources.list.d/miyoutong-deb-src.sources
    if apt-cache showsrc pcre2 2>/dev/null | grep -q '^Package:'; then
        return
    fi
    local entries=""
    [ -f /etc/apt/sources.list.d/debian.sources ] &&
        entries=$(sed 's/^Types: *deb *$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources)
    if [ -z "$entries" ] && [ -f /etc/apt/sources.list ]; then
        entries=$(grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /')
        list=/etc/apt/sources.list.d/miyoutong-deb-src.list
    fi
    [ -n "$entries" ] || { echo "build-windows: no apt source entry to derive deb-src from" >&2; return 1; }
    echo "$entries" | Sudo tee "$list" >/dev/null
    Sudo apt-get update -q
}

# The versions of a source package the archive offers, newest first.
SourceVersions() {
    apt-cache showsrc "$1" | awk '/^Version:/ { print $2 }' | sort -rV | uniq
}

# FetchSource PACKAGE VERSION: sets source_dir to the unpacked source. It is unpacked in a
# folder of its own and renamed into place whole, so a cut-off extraction is never taken for a
# source. apt-get's output goes to a log whose tail is shown when the fetch fails.
FetchSource() {
    local package=$1 version=$2
    source_dir=$deps_root/src/$package-${version//:/_}
    [ -d "$source_dir" ] && return 0
    local fetch=$deps_root/src/.fetch-$package-$$ log=$deps_root/logs/fetch-$package-${version//:/_}.log
    mkdir -p "$deps_root/logs"
    rm -rf "$fetch"
    mkdir -p "$fetch"
    if ! (cd "$fetch" && apt-get source -q "$package=$version") >"$log" 2>&1; then
        echo "build-windows: apt-get source $package=$version failed (an older version is tried" \
            "next, if any); the end of $log:" >&2
        tail -n 15 "$log" | sed 's/^/    /' >&2
        rm -rf "$fetch"
        return 1
    fi
    local unpacked
    unpacked=$(find "$fetch" -mindepth 1 -maxdepth 1 -type d | head -1)
    [ -n "$unpacked" ] && mv "$unpacked" "$source_dir"
    rm -rf "$fetch"
    [ -d "$source_dir" ]
}

# The C++ runtime's DLLs the Windows programs need beside them, as the cross compiler finds them.
MingwRuntimeDlls() {
    local dll
    for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
        realpath "$($triplet-g++-posix -print-file-name="$dll")"
    done
}

# What every cross build depends on besides its own recipe.
CrossCompilerVersion() {
    $triplet-gcc-posix -dumpfullversion
}

ToolchainInputs() {
    cat "$toolchain"
    dpkg-query -W -f='${Package} ${Version}\n' mingw-w64-x86-64-dev gcc-mingw-w64-x86-64-posix \
        g++-mingw-w64-x86-64-posix cmake 2>/dev/null
}

# RecipeHash FUNCTION [HOST_PACKAGE...]: the recipe's text, the shared cross-build steps, the
# toolchain and the versions of the host packages the recipe reads.
RecipeHash() {
    local recipe=$1
    shift
    {
        declare -f "$recipe" CrossCMake InstallStaged
        ToolchainInputs
        [ $# -eq 0 ] || dpkg-query -W -f='${Package} ${Version}\n' "$@"
    } | sha256sum | cut -c1-10
}

# PruneBuilds NAME KEEP: removes all but the newest builds of NAME (by their last use), never KEEP.
PruneBuilds() {
    local name=$1 keep=$2 old
    touch "$keep"
    find "$deps_root" -maxdepth 1 -type d -name "$name-*" ! -name '*.build' ! -name '*.stage' -printf '%T@ %p\n' | sort -rn |
        tail -n +$((deps_kept + 1)) | cut -d' ' -f2- | while IFS= read -r old; do
        [ "$old" = "$keep" ] || rm -rf "$old"
    done
}

# RunRecipe NAME PACKAGE RECIPE [HOST_PACKAGE...]: builds NAME from the newest fetchable version
# of Debian's source PACKAGE with RECIPE SOURCE_DIR PREFIX STAGE unless that build is there;
# sets win_prefix_NAME. PACKAGE "-" builds from the installed HOST_PACKAGE's files instead.
RunRecipe() {
    local name=$1 package=$2 recipe=$3
    shift 3
    local hash gcc versions version prefix source_dir
    hash=$(RecipeHash "$recipe" "$@")
    gcc=$(CrossCompilerVersion)
    if [ "$package" = - ]; then
        versions=$(dpkg-query -W -f='${Version}' "$1")
    else
        versions=$(SourceVersions "$package")
    fi
    for version in $versions; do
        prefix=$deps_root/$name-${version//:/_}-r$hash-gcc$gcc
        if [ -f "$prefix/.complete" ]; then
            break
        fi
        source_dir=""
        if [ "$package" != - ]; then
            # A security update's files are sometimes not fetchable while its index is: then an
            # older version is taken.
            FetchSource "$package" "$version" || { prefix=""; continue; }
        fi
        BuildInto "$recipe" "$source_dir" "$prefix" "$name $version"
        [ -z "$source_dir" ] || rm -rf "$source_dir"
        break
    done
    if [ -z "$prefix" ] || [ ! -f "$prefix/.complete" ]; then
        echo "build-windows: no fetchable source of $package" >&2
        return 1
    fi
    PruneBuilds "$name" "$prefix"
    printf -v "win_prefix_$name" '%s' "$prefix"
}

# BuildInto RECIPE SOURCE_DIR PREFIX LABEL: the recipe installs into STAGE$PREFIX; the finished
# tree is renamed to PREFIX with its .complete mark already inside.
BuildInto() {
    local recipe=$1 src=$2 prefix=$3 label=$4
    local stage=$prefix.stage start=$SECONDS
    echo "==== build-windows: $label ===="
    rm -rf "$prefix" "$prefix.build" "$stage"
    mkdir -p "$stage$prefix"
    "$recipe" "$src" "$prefix" "$stage"
    echo "$((SECONDS - start)) s" >"$stage$prefix/.complete"
    mv "$stage$prefix" "$prefix"
    rm -rf "$prefix.build" "$stage"
}

CrossCMake() {
    cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release "$@"
}

# InstallStaged BUILD_DIR STAGE: cmake's install under the staging root.
InstallStaged() {
    DESTDIR=$2 cmake --install "$1" >/dev/null
}

# Only what the program and its tests use: Core, Gui, Widgets and Test, the Windows and offscreen
# platforms, the GIF, ICO and JPEG readers, the native style.
QtRecipe() {
    local src=$1 prefix=$2 stage=$3
    # Debian's source leaves out the tablet headers; Wine's LGPL ones stand in, behind the two
    # Wine-only macros they use.
    local wintab=$src/src/3rdparty/wintab
    mkdir -p "$wintab"
    cp /usr/include/wine/wine/windows/wintab.h "$wintab/wine_wintab.h"
    cp /usr/include/wine/wine/windows/pktdef.h "$wintab/"
    cat >"$wintab/wintab.h" <<'HEADER'
#pragma once
#include <windows.h>
#ifndef DECL_WINELIB_TYPE_AW
#define DECL_WINELIB_TYPE_AW(type) typedef type##W type;
#endif
#ifndef API
#define API WINAPI
#endif
#include "wine_wintab.h"
HEADER
    # directwrite3 goes with direct2d: without it the platform plugin would not link.
    local features=(sql network dbus opengl printsupport concurrent xml vulkan icu direct2d directwrite3
        testlib_selfcover sqlmodel pdf textodfwriter textmarkdownreader textmarkdownwriter)
    local off=()
    for f in "${features[@]}"; do off+=("-DFEATURE_$f=OFF"); done
    CrossCMake -S "$src" -B "$prefix.build" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_TOOLS_WHEN_CROSSCOMPILING=OFF \
        -DBUILD_SHARED_LIBS=ON -DINPUT_opengl=no "${off[@]}"
    nice cmake --build "$prefix.build" -j"$jobs"
    InstallStaged "$prefix.build" "$stage"
}

# HTTP only, static, no TLS: the program speaks plain HTTP to its service.
CurlRecipe() {
    local src=$1 prefix=$2 stage=$3
    CrossCMake -S "$src" -B "$prefix.build" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DHTTP_ONLY=ON \
        -DCURL_USE_OPENSSL=OFF -DCURL_USE_SCHANNEL=OFF -DCURL_ZLIB=OFF -DUSE_LIBIDN2=OFF \
        -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF \
        -DUSE_NGHTTP2=OFF -DENABLE_UNIX_SOCKETS=OFF -DCURL_DISABLE_LDAP=ON
    nice cmake --build "$prefix.build" -j"$jobs"
    InstallStaged "$prefix.build" "$stage"
}

Pcre2Recipe() {
    local src=$1 prefix=$2 stage=$3
    CrossCMake -S "$src" -B "$prefix.build" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DBUILD_SHARED_LIBS=OFF -DPCRE2_SUPPORT_JIT=ON -DPCRE2_BUILD_PCRE2GREP=OFF \
        -DPCRE2_BUILD_TESTS=OFF
    nice cmake --build "$prefix.build" -j"$jobs"
    InstallStaged "$prefix.build" "$stage"
}

# The amalgamation is made on the host (it needs tclsh) and compiled for Windows.
SqliteRecipe() {
    local src=$1 prefix=$2 stage=$3
    local out=$stage$prefix
    mkdir -p "$prefix.build" "$out/include" "$out/lib"
    (cd "$prefix.build" && "$src/configure" >/dev/null && make -s sqlite3.c >/dev/null)
    $triplet-gcc-posix -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION \
        -c "$prefix.build/sqlite3.c" -o "$prefix.build/sqlite3.o"
    $triplet-gcc-ar-posix rcs "$out/lib/libsqlite3.a" "$prefix.build/sqlite3.o"
    cp "$prefix.build/sqlite3.h" "$out/include/"
}

GoogleTestRecipe() {
    local prefix=$2 stage=$3
    CrossCMake -S /usr/src/googletest -B "$prefix.build" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -Dgtest_disable_pthreads=OFF
    nice cmake --build "$prefix.build" -j"$jobs"
    InstallStaged "$prefix.build" "$stage"
}

# Header-only libraries: CLI11 as the Linux build has it, and cpp-httplib's own single header
# from its source (Debian's package splits it into a header and a Linux library).
HeadersRecipe() {
    local src=$1 prefix=$2 stage=$3
    mkdir -p "$stage$prefix/include"
    cp -r /usr/include/CLI "$stage$prefix/include/"
    cp "$src/httplib.h" "$stage$prefix/include/"
}

# Builds what is missing; sets win_prefix_path, the list of prefixes for CMake.
# Two builds on one machine share the cache: the second waits for the first's dependencies
# instead of building, pruning or renaming the same folders beside it.
BuildDependencies() {
    EnsureSourceEntries
    mkdir -p "$deps_root"
    echo "build-windows: dependencies in $deps_root"
    local lock
    exec {lock}>"$deps_root/.lock"
    if ! flock -n "$lock"; then
        echo "build-windows: another build is using $deps_root; waiting for it"
        flock "$lock"
    fi
    RunRecipe qt qt6-base QtRecipe qt6-base-dev-tools libwine-dev
    RunRecipe curl curl CurlRecipe
    RunRecipe pcre2 pcre2 Pcre2Recipe
    RunRecipe sqlite sqlite3 SqliteRecipe tcl
    RunRecipe googletest - GoogleTestRecipe googletest
    RunRecipe headers cpp-httplib HeadersRecipe libcli11-dev
    # shellcheck disable=SC2154  # set by RunRecipe
    win_prefix_path="$win_prefix_qt;$win_prefix_curl;$win_prefix_pcre2;$win_prefix_sqlite;$win_prefix_googletest;$win_prefix_headers"
    exec {lock}>&-
}
