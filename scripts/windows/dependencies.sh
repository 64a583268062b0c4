# shellcheck shell=bash
# The Windows builds of the program's dependencies, made from Debian's source packages.
# Sourced by scripts/build-windows from the repository root. Each dependency is built once into
# build/windows/deps/<name>-<version>-r<recipe>/ and reused while its version and its recipe
# stay the same (the folder holds .complete when the build finished).

deps_root=$PWD/build/windows/deps
toolchain=$PWD/cmake/toolchains/mingw-w64-x86_64.cmake
triplet=x86_64-w64-mingw32
jobs=${MIYOUTONG_JOBS:-2}

# The newest Qt built into deps_root, for the scripts that run what scripts/build-windows made.
BuiltQtPrefix() {
    find "$deps_root" -maxdepth 1 -name 'qt-*' -type d ! -name '*.build' | sort -V | tail -1
}

# apt-get source needs deb-src entries: mirror the machine's own deb entries as deb-src.
EnsureSourceEntries() {
    local list=/etc/apt/sources.list.d/miyoutong-deb-src.sources
    if apt-cache showsrc pcre2 2>/dev/null | grep -q '^Package:'; then
        return
    fi
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    local entries=""
    [ -f /etc/apt/sources.list.d/debian.sources ] &&
        entries=$(sed 's/^Types: *deb *$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources)
    if [ -z "$entries" ] && [ -f /etc/apt/sources.list ]; then
        entries=$(grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /')
        list=/etc/apt/sources.list.d/miyoutong-deb-src.list
    fi
    [ -n "$entries" ] || { echo "build-windows: no apt source entry to derive deb-src from" >&2; return 1; }
    echo "$entries" | $sudo tee "$list" >/dev/null
    $sudo apt-get update -q
}

# The versions of a source package the archive offers, newest first.
SourceVersions() {
    apt-cache showsrc "$1" | awk '/^Version:/ { print $2 }' | sort -rV | uniq
}

# FetchSource PACKAGE: unpacks the newest fetchable version into $deps_root/src and sets
# source_dir and source_version. A security update's files are sometimes not fetchable while
# its index is: then an older version is taken.
FetchSource() {
    local package=$1 version
    mkdir -p "$deps_root/src"
    for version in $(SourceVersions "$package"); do
        local upstream=${version#*:}
        upstream=${upstream%-*}
        local dir
        dir=$(find "$deps_root/src" -maxdepth 1 -type d -name "$package-${upstream%+*}*" | head -1)
        if [ -z "$dir" ]; then
            (cd "$deps_root/src" && apt-get source -q "$package=$version" >/dev/null 2>&1) || continue
            dir=$(find "$deps_root/src" -maxdepth 1 -type d -name "$package-${upstream%+*}*" | head -1)
        fi
        if [ -n "$dir" ]; then
            source_dir=$dir
            source_version=$upstream
            return 0
        fi
    done
    echo "build-windows: no fetchable source of $package" >&2
    return 1
}

# RunRecipe NAME PACKAGE RECIPE_REVISION FUNCTION: builds with FUNCTION SOURCE_DIR PREFIX unless
# the prefix is complete; sets win_prefix_NAME.
RunRecipe() {
    local name=$1 package=$2 revision=$3 recipe=$4
    local source_dir source_version
    if [ "$package" = - ]; then
        source_dir=""
        source_version=$(dpkg-query -W -f='${Version}' "$5" | sed 's/^[0-9]*://; s/-[^-]*$//')
    else
        FetchSource "$package"
    fi
    local prefix=$deps_root/$name-$source_version-r$revision
    if [ ! -f "$prefix/.complete" ]; then
        echo "==== build-windows: $name $source_version ===="
        rm -rf "$prefix" "$prefix.build"
        mkdir -p "$prefix"
        local start=$SECONDS
        "$recipe" "$source_dir" "$prefix"
        rm -rf "$prefix.build"
        echo "$((SECONDS - start)) s" >"$prefix/.complete"
    fi
    printf -v "win_prefix_$name" '%s' "$prefix"
}

CrossCMake() {
    cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release "$@"
}

QtRecipe() {
    local src=$1 prefix=$2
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
        testlib_selfcover sqlmodel)
    local off=()
    for f in "${features[@]}"; do off+=("-DFEATURE_$f=OFF"); done
    CrossCMake -S "$src" -B "$prefix.build" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DBUILD_SHARED_LIBS=ON \
        -DINPUT_opengl=no "${off[@]}"
    nice cmake --build "$prefix.build" -j"$jobs"
    cmake --install "$prefix.build" >/dev/null
}

# HTTP only, static, no TLS: the program speaks plain HTTP to its service.
CurlRecipe() {
    local src=$1 prefix=$2
    CrossCMake -S "$src" -B "$prefix.build" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DHTTP_ONLY=ON \
        -DCURL_USE_OPENSSL=OFF -DCURL_USE_SCHANNEL=OFF -DCURL_ZLIB=OFF -DUSE_LIBIDN2=OFF \
        -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF \
        -DUSE_NGHTTP2=OFF -DENABLE_UNIX_SOCKETS=OFF -DCURL_DISABLE_LDAP=ON
    nice cmake --build "$prefix.build" -j"$jobs"
    cmake --install "$prefix.build" >/dev/null
}

Pcre2Recipe() {
    local src=$1 prefix=$2
    CrossCMake -S "$src" -B "$prefix.build" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DBUILD_SHARED_LIBS=OFF -DPCRE2_SUPPORT_JIT=ON -DPCRE2_BUILD_PCRE2GREP=OFF \
        -DPCRE2_BUILD_TESTS=OFF
    nice cmake --build "$prefix.build" -j"$jobs"
    cmake --install "$prefix.build" >/dev/null
}

# The amalgamation is made on the host (it needs tclsh) and compiled for Windows.
SqliteRecipe() {
    local src=$1 prefix=$2
    mkdir -p "$prefix.build" "$prefix/include" "$prefix/lib"
    (cd "$prefix.build" && "$src/configure" >/dev/null && make -s sqlite3.c >/dev/null)
    $triplet-gcc-posix -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION \
        -c "$prefix.build/sqlite3.c" -o "$prefix.build/sqlite3.o"
    $triplet-gcc-ar-posix rcs "$prefix/lib/libsqlite3.a" "$prefix.build/sqlite3.o"
    cp "$prefix.build/sqlite3.h" "$src/src/sqlite3ext.h" "$prefix/include/" 2>/dev/null ||
        cp "$prefix.build/sqlite3.h" "$prefix/include/"
}

GoogleTestRecipe() {
    local prefix=$2
    CrossCMake -S /usr/src/googletest -B "$prefix.build" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -Dgtest_disable_pthreads=OFF
    nice cmake --build "$prefix.build" -j"$jobs"
    cmake --install "$prefix.build" >/dev/null
}

# Header-only libraries: CLI11 as the Linux build has it, and cpp-httplib's own single header
# from its source (Debian's package splits it into a header and a Linux library).
HeadersRecipe() {
    local src=$1 prefix=$2
    mkdir -p "$prefix/include"
    cp -r /usr/include/CLI "$prefix/include/"
    cp "$src/httplib.h" "$prefix/include/"
}

# Builds what is missing; sets win_prefix_path, the list of prefixes for CMake.
BuildDependencies() {
    EnsureSourceEntries
    RunRecipe qt qt6-base 1 QtRecipe
    RunRecipe curl curl 1 CurlRecipe
    RunRecipe pcre2 pcre2 1 Pcre2Recipe
    RunRecipe sqlite sqlite3 1 SqliteRecipe
    RunRecipe googletest - 1 GoogleTestRecipe googletest
    RunRecipe headers cpp-httplib 2 HeadersRecipe
    # shellcheck disable=SC2154  # set by RunRecipe
    win_prefix_path="$win_prefix_qt;$win_prefix_curl;$win_prefix_pcre2;$win_prefix_sqlite;$win_prefix_googletest;$win_prefix_headers"
}
