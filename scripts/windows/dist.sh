# shellcheck shell=bash
# The portable Windows folder and its zip. Sourced by scripts/build-windows after
# scripts/windows/dependencies.sh (for win_prefix_qt and triplet).

mingw_runtime=(
    /usr/lib/gcc/x86_64-w64-mingw32/12-posix/libstdc++-6.dll
    /usr/lib/gcc/x86_64-w64-mingw32/12-posix/libgcc_s_seh-1.dll
    /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll
)
qt_libraries=(Qt6Core Qt6Gui Qt6Widgets)
# Qt's plugins the program uses: the window system, the picture formats of the picture box, and
# the native look.
qt_plugins=(platforms/qwindows imageformats/qgif imageformats/qico imageformats/qjpeg
    styles/qwindowsvistastyle)

# AssembleDist BUILD_DIR DIST_DIR: sets dist_folder and dist_zip.
AssembleDist() {
    local build=$1 dist=$2
    dist_folder=$dist/miyoutong
    dist_zip=$dist/miyoutong-windows-x64.zip
    rm -rf "$dist_folder" "$dist_zip"
    mkdir -p "$dist_folder/skin"
    cp "$build/bin/miyoutong.exe" "$build/bin/miyoutong-cli.exe" "$build/bin/data.db" \
        "$dist_folder/"
    cp "${mingw_runtime[@]}" "$dist_folder/"
    local library plugin
    for library in "${qt_libraries[@]}"; do
        cp "$win_prefix_qt/bin/$library.dll" "$dist_folder/"
    done
    for plugin in "${qt_plugins[@]}"; do
        mkdir -p "$dist_folder/$(dirname "$plugin")"
        cp "$win_prefix_qt/plugins/$plugin.dll" "$dist_folder/$plugin.dll"
    done
    # The example skin is kept apart, as on Linux: copied beside the program, it applies.
    cp "$build/skin/SkinH_EL.dll" "$dist_folder/skin/"
    find "$dist_folder" -name '*.exe' -o -name '*.dll' | xargs "$triplet-strip" --strip-unneeded
    (cd "$dist" && zip -qr9 "$(basename "$dist_zip")" miyoutong)
}
