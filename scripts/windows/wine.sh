# shellcheck shell=bash
# Wine for the Windows tests: a prefix of the build's own, one long-lived virtual display and one
# persistent wineserver (without it ctest waits on Wine's background processes, which keep its
# output pipe open, and every test pays the server's start). Sourced from the repository root
# after scripts/windows/dependencies.sh.

wine=/usr/lib/wine/wine64
export WINEPREFIX=$PWD/build/windows/wine-prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

WindowsPath() {
    printf 'Z:%s' "${1//\//\\}"
}

# StartVirtualDisplay: a virtual display on a number no other display uses (Xvfb picks it);
# sets DISPLAY and xvfb_pid.
StartVirtualDisplay() {
    local number_file _
    number_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 200); do
        [ -s "$number_file" ] && break
        sleep 0.05
    done
    local number
    number=$(head -1 "$number_file")
    rm -f "$number_file"
    [ -n "$number" ] || { echo "wine: the virtual display did not start" >&2; return 1; }
    export DISPLAY=:$number
}

# StartWine: sets DISPLAY and WINEPATH (Qt's and the C++ runtime's DLLs for the test programs).
StartWine() {
    StartVirtualDisplay || return 1
    export WINEPATH
    WINEPATH=$(WindowsPath "$win_prefix_qt/bin")
    local dll
    for dll in $(MingwRuntimeDlls); do
        WINEPATH+=";$(WindowsPath "$(dirname "$dll")")"
    done
    export QT_PLUGIN_PATH
    QT_PLUGIN_PATH=$(WindowsPath "$win_prefix_qt/plugins")
    mkdir -p "$WINEPREFIX"
    local start=$SECONDS
    # The prefix is made (or updated) first, then the server stays for every test. A server
    # left by an earlier run would keep the first wait from ending.
    wineserver -k 2>/dev/null || true
    "$wine" wineboot -i >/dev/null 2>&1 || true
    wineserver -w
    wineserver -p
    echo "wine: prefix ready in $((SECONDS - start)) s"
}

StopWine() {
    wineserver -k 2>/dev/null || true
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
}
