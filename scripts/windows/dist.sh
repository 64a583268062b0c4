# shellcheck shell=bash
# The portable Windows folder and its zip. Sourced by scripts/build-windows after
# scripts/windows/dependencies.sh (for win_prefix_qt, triplet and MingwRuntimeDlls).

# The programs of the folder: the window, its double-click start with the demo service, the
# service itself and the command line.
dist_programs=(miyoutong.exe miyoutong-demo.exe miyoutong-demo-service.exe miyoutong-cli.exe)
qt_libraries=(Qt6Core Qt6Gui Qt6Widgets)
# Qt's plugins the program uses: the window system, the picture formats of the picture box (and
# of the service's photos), and the native look.
qt_plugins=(platforms/qwindows imageformats/qgif imageformats/qico imageformats/qjpeg
    styles/qwindowsvistastyle)

# AssembleDist BUILD_DIR DIST_DIR: sets dist_folder and dist_zip.
AssembleDist() {
    local build=$1 dist=$2
    dist_folder=$dist/miyoutong
    dist_zip=$dist/miyoutong-windows-x64.zip
    rm -rf "$dist_folder" "$dist_zip"
    mkdir -p "$dist_folder/skin"
    local program library plugin dll
    for program in "${dist_programs[@]}"; do
        cp "$build/bin/$program" "$dist_folder/"
    done
    cp "$build/bin/data.db" "$dist_folder/"
    while IFS= read -r dll; do
        cp "$dll" "$dist_folder/"
    done < <(MingwRuntimeDlls)
    for library in "${qt_libraries[@]}"; do
        cp "$win_prefix_qt/bin/$library.dll" "$dist_folder/"
    done
    for plugin in "${qt_plugins[@]}"; do
        mkdir -p "$dist_folder/$(dirname "$plugin")"
        cp "$win_prefix_qt/plugins/$plugin.dll" "$dist_folder/$plugin.dll"
    done
    # The example skin is kept apart, as on Linux: copied beside the program, it applies.
    cp "$build/skin/SkinH_EL.dll" "$dist_folder/skin/"
    find "$dist_folder" \( -name '*.exe' -o -name '*.dll' \) -exec "$triplet-strip" --strip-unneeded {} +
    (cd "$dist" && zip -qr9 "$(basename "$dist_zip")" miyoutong)
}
