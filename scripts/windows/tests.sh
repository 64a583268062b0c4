# shellcheck shell=bash
# The Windows build's tests under Wine, run by ctest (their case lists are read at test time,
# through Wine). Sourced from the repository root after scripts/windows/wine.sh, with
# win_prefix_qt set:
#   RunWindowsTests BUILD_DIR [CTEST_ARGUMENT...]
# Starts Wine unless it runs already (and then leaves it running), stops what it started whatever
# happens, and returns ctest's status. MIYOUTONG_WINDOWS_TEST_TIMEOUT: seconds a test may take
# when it names no time of its own (default 300).

# The prefix as the tests need it:
#   - the machine's Chinese fonts in the Windows font folder, where a Chinese Windows has SimSun
#     and where Qt's offscreen platform looks for fonts on Windows (Wine's own GDI finds them
#     through fontconfig, but that folder is empty);
#   - a crash prints its backtrace and ends the program, instead of a dialog on the virtual
#     display that would keep ctest waiting until the test's time is up.
# Its first Wine program also starts Wine's services with their output on /dev/null, so that they
# do not hold the first test's output pipe open.
PrepareWineForTests() {
    local fonts=$WINEPREFIX/drive_c/windows/Fonts file
    mkdir -p "$fonts"
    while IFS= read -r file; do
        ln -sf "$file" "$fonts/"
    done < <(fc-list :lang=zh file | sed 's/: *$//')
    "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
        </dev/null >/dev/null 2>&1
}

RunWindowsTests() {
    local build=$1 status=0 started=0 start=$SECONDS
    shift
    if [ -z "${xvfb_pid:-}" ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
        StartWine || {
            StopWine
            return 1
        }
        started=1
    fi
    PrepareWineForTests
    ctest --test-dir "$build" -j2 --output-on-failure \
        --timeout "${MIYOUTONG_WINDOWS_TEST_TIMEOUT:-300}" "$@" || status=$?
    if [ "$started" -eq 1 ]; then
        StopWine
    fi
    echo "windows tests: ctest ended with status $status in $((SECONDS - start)) s"
    return "$status"
}

# Run directly: bash scripts/windows/tests.sh [BUILD_DIR [CTEST_ARGUMENT...]]
# (BUILD_DIR defaults to build/windows/program, where scripts/build-windows builds the tests; Qt
# is the one the build was made with unless win_prefix_qt names one).
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -uo pipefail
    cd "$(dirname "$0")/../.." || exit 1
    source scripts/windows/dependencies.sh
    source scripts/windows/wine.sh
    win_prefix_qt=${win_prefix_qt:-$(BuiltQtPrefix "${1:-build/windows/program}")} || exit 1
    RunWindowsTests "${1:-build/windows/program}" "${@:2}"
    exit
fi
