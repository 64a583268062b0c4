# shellcheck shell=bash
# The Windows program as a user meets it, under Wine, driven from outside (xdotool on the virtual
# display). The zip is unpacked into a folder whose name has Chinese characters and a space, so
# every path the programs build goes through the wide file APIs, and the example skin is copied
# beside the program.
#   - miyoutong-demo.exe, the double-click start: the window comes up with the demo service behind
#     it; a search for women with the photo download (55 pages at 50 ms), the completion box, the
#     photos in f\ (byte for byte what the Linux command line saves from the same service), a row
#     picked shows its photo, 导出全部… from the list's menu writes a CSV that holds the Linux
#     command line's rows of the same search; Esc closes the window, and then nothing listens on
#     the port and no service process is left;
#   - the launcher killed while the window is open: the service goes with it;
#   - the port taken by another program: the launcher says so and starts nothing;
#   - miyoutong-cli stopped by Ctrl-C while it saves photos: exit code 130, every row written, no
#     .part file left;
#   - miyoutong.exe alone with no service: the search says it failed (no completion box, no
#     download), the options come back;
#   - miyoutong.exe started without data.db: the region database message, Cancel, exit code 0.
# Sourced after scripts/windows/wine.sh, with Wine started.

source scripts/lib/port.sh

e2e_port=18080
e2e_poll=0.1        # s between two looks for a window
e2e_wait_steps=1200 # looks before a window or a box counts as missing
e2e_client_x=0 # the client area's place in the window's X window
e2e_client_y=0

# The window's controls, in its client area (the widgets have fixed places).
e2e_gender=(98 186)
e2e_photo_box=(32 424)
e2e_search=(168 424)
e2e_first_row=(300 70)
e2e_preview=(8 8 224 150) # x y w h of the picture box

E2eFail() {
    echo "end-to-end: $*" >&2
    return 1
}

# E2eWaitWindow NAME [GONE_ID]: prints the id of a window titled NAME (not GONE_ID).
E2eWaitWindow() {
    local name=$1 gone=${2:-} id _
    for _ in $(seq 1 "$e2e_wait_steps"); do
        for id in $(xdotool search --name "^$name\$" 2>/dev/null); do
            if [ "$id" != "$gone" ] && xdotool getwindowgeometry "$id" >/dev/null 2>&1; then
                echo "$id"
                return 0
            fi
        done
        sleep "$e2e_poll"
    done
    return 1
}

E2eWaitGone() {
    local id=$1 _
    for _ in $(seq 1 "$e2e_wait_steps"); do
        xdotool getwindowgeometry "$id" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}

# E2eClickNow WINDOW X Y: a click at a place of the window's client area; returns once the
# button's release has gone out.
E2eClickNow() {
    xdotool mousemove --window "$1" $(($2 + e2e_client_x)) $(($3 + e2e_client_y)) click 1
}

# E2eClick WINDOW X Y: the same, and time for the program to act on it.
E2eClick() {
    E2eClickNow "$@"
    sleep 0.3
}

E2eKey() {
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    xdotool key "$2"
}

# The picture box's pixels, as a checksum.
E2ePreviewSum() {
    import -window root -crop "${e2e_preview[2]}x${e2e_preview[3]}+$(($1 + e2e_preview[0]))+$(($2 + e2e_preview[1]))" \
        rgb:- 2>/dev/null | md5sum | cut -d' ' -f1
}

# RunWindowsEndToEnd DIST_ZIP LINUX_BIN: LINUX_BIN holds the Linux demo service and CLI.
RunWindowsEndToEnd() {
    local zip=$1 linux_bin=$2
    local root=$PWD/build/windows/end-to-end
    local program="$root/觅友通 试用/miyoutong"
    RequireFreePort "$e2e_port" end-to-end || return
    rm -rf "$root"
    mkdir -p "$root"
    unzip -q "$zip" -d "$root/觅友通 试用" || E2eFail "the zip did not unpack" || return
    cp "$program/skin/SkinH_EL.dll" "$program/"
    # The folder has to stand on its own: no test paths to Qt or the runtime.
    local -x WINEPATH="" QT_PLUGIN_PATH=""

    E2eLauncher "$program" "$linux_bin" "$root" || return
    E2eLauncherTwice "$program" "$root" || return
    E2eLauncherKilled "$program" "$root" || return
    E2eServiceMissingDll "$program" "$root" || return
    "$linux_bin/miyoutong-demo-service" --port "$e2e_port" --data "$linux_bin/data.db" \
        >"$root/service.out" 2>"$root/service.log" &
    local service=$! status=0
    E2eWaitListening "$root/service.out" || status=$?
    [ "$status" -ne 0 ] || E2ePortTaken "$program" "$root" || status=$?
    [ "$status" -ne 0 ] || E2eCliInterrupt "$program" "$root" "127.0.0.1:$e2e_port" || status=$?
    kill "$service" 2>/dev/null || true
    wait "$service" 2>/dev/null || true
    [ "$status" -eq 0 ] || return "$status"
    E2eWithoutService "$program" "$root" || return
    E2eWithoutDatabase "$program" "$root"
}

E2eWaitListening() {
    local _
    for _ in $(seq 1 100); do
        grep -q '^listening on ' "$1" && return 0
        sleep 0.1
    done
    E2eFail "the demo service did not start"
}

# Nothing may listen on the port and no service process may be left once the launcher has ended.
E2eServiceGone() {
    local _
    for _ in $(seq 1 50); do
        [ -z "$(PortHolder "$e2e_port")" ] && ! pgrep -f miyoutong-demo-service.exe >/dev/null &&
            return 0
        sleep 0.1
    done
    E2eFail "$1: port $e2e_port still held by $(PortHolder "$e2e_port"), service processes:" \
        "$(pgrep -af miyoutong-demo-service.exe | tr '\n' ' ')"
}

# E2eStartLauncher PROGRAM_FOLDER LOG [SERVICE_ARGUMENT...]: sets e2e_launcher (its process).
E2eStartLauncher() {
    local program=$1 log=$2
    shift 2
    (cd "$program" && exec "$wine" miyoutong-demo.exe "$@") >"$log" 2>&1 &
    e2e_launcher=$!
}

E2eLauncher() {
    local program=$1 linux_bin=$2 root=$3
    local start
    start=$(date +%s.%N)
    E2eStartLauncher "$program" "$root/launcher.log" --latency-ms 50
    local window
    window=$(E2eWaitWindow "觅友通 - .*") || E2eFail "the launcher showed no window" || return
    echo "end-to-end: launcher to the window $(echo "$(date +%s.%N) - $start" | bc) s"
    [ -n "$(PortHolder "$e2e_port")" ] || E2eFail "no service listens behind the window" || return
    sleep 1
    import -window root "$root/skinned.png"
    E2eSearch "$window" "$root" || return
    E2eComparePhotos "$program" "$linux_bin" "$root" || return
    E2eExport "$window" "$root" || return
    E2ePreview "$window" "$root" || return

    E2eKey "$window" Escape
    local code=0
    wait "$e2e_launcher" || code=$?
    [ "$code" -eq 0 ] || E2eFail "the launcher ended with $code" || return
    E2eServiceGone "the window closed" || return
    echo "end-to-end: window closed: the service ended with it, the port is free"
}

# E2eSearch WINDOW ROOT: women, photos ticked, 搜索; the completion box, then the photos' box.
E2eSearch() {
    local window=$1 root=$2
    E2eClientOrigin "$window"
    e2e_preview_before=$(E2ePreviewSum "$e2e_window_x" "$e2e_window_y")
    E2eClick "$window" "${e2e_gender[@]}"
    xdotool key Down Down Return
    sleep 0.3
    E2eClick "$window" "${e2e_photo_box[@]}"
    E2eClickNow "$window" "${e2e_search[@]}"
    local clicked
    clicked=$(date +%s.%N)
    local box
    box=$(E2eWaitWindow "提示") || E2eFail "no completion box after the search" || return
    echo "end-to-end: click to the completion box $(echo "$(date +%s.%N) - $clicked" | bc) s"
    eval "$(xdotool getwindowgeometry --shell "$box")"
    e2e_completion_height=$HEIGHT
    import -window root "$root/walked.png"
    E2eKey "$box" Return
    E2eWaitGone "$box" || E2eFail "the completion box stayed" || return
    local done_box
    done_box=$(E2eWaitWindow "提示" "$box") || E2eFail "no box after the photos" || return
    E2eKey "$done_box" Return
    E2eWaitGone "$done_box" || E2eFail "the download box stayed" || return
}

E2ePreview() {
    local window=$1 root=$2
    E2eClick "$window" "${e2e_first_row[@]}"
    sleep 1
    import -window root "$root/preview.png"
    [ "$(E2ePreviewSum "$e2e_window_x" "$e2e_window_y")" != "$e2e_preview_before" ] ||
        E2eFail "picking a row showed no photo"
}

# The launcher killed outright (as the task manager ends it): its job takes the service along; the
# window stays, as it is not in the job.
E2eLauncherKilled() {
    local program=$1 root=$2
    E2eStartLauncher "$program" "$root/killed.log"
    local window
    window=$(E2eWaitWindow "觅友通 - .*") || E2eFail "the launcher showed no window" || return
    kill -KILL "$e2e_launcher"
    wait "$e2e_launcher" 2>/dev/null || true
    E2eServiceGone "the launcher killed" || return
    xdotool getwindowgeometry "$window" >/dev/null 2>&1 || E2eFail "the window went too" || return
    E2eKey "$window" Escape
    E2eWaitGone "$window" || E2eFail "the window stayed after Esc" || return
    echo "end-to-end: launcher killed: the service ended with it"
}

# The service logs of the launches that left theirs in the prefix's temporary folder.
E2eServiceLogs() {
    find "$WINEPREFIX/drive_c" -name 'miyoutong-demo-service-*.log' 2>/dev/null | sort
}

# Two double-clicks 0.2 s apart: one of them (the second, unless Wine started it first) says the
# program is starting and starts nothing; the other brings up the one window over the one service,
# and its log goes when the window closes.
E2eLauncherTwice() {
    local program=$1 root=$2 _
    local logsBefore
    logsBefore=$(E2eServiceLogs)
    E2eStartLauncher "$program" "$root/first.log"
    local first=$e2e_launcher
    sleep 0.2
    E2eStartLauncher "$program" "$root/second.log"
    local second=$e2e_launcher
    local box
    box=$(E2eWaitWindow "觅友通") || E2eFail "neither launch said it was started twice" || return
    import -window root "$root/launched-twice.png"
    E2eKey "$box" Return
    local refused="" kept=""
    for _ in $(seq 1 100); do
        if ! kill -0 "$second" 2>/dev/null; then
            refused=$second kept=$first
        elif ! kill -0 "$first" 2>/dev/null; then
            refused=$first kept=$second
        fi
        [ -z "$refused" ] || break
        sleep 0.1
    done
    [ -n "$refused" ] || E2eFail "launched twice: both launches run on" || return
    local code=0
    wait "$refused" || code=$?
    [ "$code" -eq 1 ] || E2eFail "the launch that said so ended with $code" || return
    local window
    window=$(E2eWaitWindow "觅友通 - .*") || E2eFail "launched twice: no window" || return
    sleep 1
    local windows services
    windows=$(xdotool search --name "^觅友通 - " 2>/dev/null | wc -l)
    services=$(pgrep -fc miyoutong-demo-service.exe || true)
    [ "$windows" -eq 1 ] && [ "$services" -eq 1 ] ||
        E2eFail "launched twice: $windows windows, $services services" || return
    E2eKey "$window" Escape
    code=0
    wait "$kept" || code=$?
    [ "$code" -eq 0 ] || E2eFail "the launch with the window ended with $code" || return
    E2eServiceGone "launched twice, the window closed" || return
    [ "$(E2eServiceLogs)" = "$logsBefore" ] ||
        E2eFail "a log of a launch that went well was left: $(E2eServiceLogs)" || return
    echo "end-to-end: launched twice: one said so and started nothing; one window, one service," \
        "no log left"
}

# A folder unpacked in part (a DLL of the service missing): the service ends before it listens, and
# the launcher says so with its exit code instead of waiting, and keeps the log it names.
E2eServiceMissingDll() {
    local program=$1 root=$2
    local partial="$root/partial/miyoutong"
    mkdir -p "$root/partial"
    cp -r "$program" "$partial"
    rm "$partial/Qt6Gui.dll"
    local logsBefore
    logsBefore=$(E2eServiceLogs)
    E2eLaunchRefused "$partial" "$root" service-ended "with a DLL missing" || return
    [ "$(E2eServiceLogs)" != "$logsBefore" ] || E2eFail "the failed start kept no log" || return
    echo "end-to-end: a DLL missing: the service's early end said, exit code 1, its log kept"
}

# E2eLaunchRefused PROGRAM ROOT NAME WHEN: a launch that shows its message box (kept as NAME.png)
# and, once it is answered, ends with exit code 1 and no window.
E2eLaunchRefused() {
    local program=$1 root=$2 name=$3 when=$4
    E2eStartLauncher "$program" "$root/$name.log"
    local box
    box=$(E2eWaitWindow "觅友通") || E2eFail "no message $when" || return
    import -window root "$root/$name.png"
    E2eKey "$box" Return
    local code=0
    wait "$e2e_launcher" || code=$?
    [ "$code" -eq 1 ] || E2eFail "$when the launcher ended with $code" || return
    [ -z "$(xdotool search --name "^觅友通 - " 2>/dev/null)" ] ||
        E2eFail "a window opened $when" || return
}

# Another program on the port: the launcher says so and starts neither the service nor the window.
E2ePortTaken() {
    local program=$1 root=$2
    E2eLaunchRefused "$program" "$root" port-taken "with the port taken" || return
    ! pgrep -f miyoutong-demo-service.exe >/dev/null || E2eFail "a service started" || return
    echo "end-to-end: port taken: the message, nothing started, exit code 1"
}

# The program alone with no service: the search fails and says so in a box of its own, taller
# than the completion box (the address and the cause), with no download after it.
E2eWithoutService() {
    local program=$1 root=$2
    (cd "$program" && exec "$wine" miyoutong.exe) >"$root/no-service.log" 2>&1 &
    local run=$!
    local window
    window=$(E2eWaitWindow "觅友通 - .*") || E2eFail "no window" || return
    sleep 1
    E2eClick "$window" "${e2e_gender[@]}"
    xdotool key Down Down Return
    sleep 0.3
    E2eClick "$window" "${e2e_photo_box[@]}"
    E2eClickNow "$window" "${e2e_search[@]}"
    local clicked box
    clicked=$(date +%s.%N)
    box=$(E2eWaitWindow "提示") || E2eFail "no box after a search without service" || return
    echo "end-to-end: no service: click to the failure box $(echo "$(date +%s.%N) - $clicked" | bc) s"
    import -window root "$root/search-failed.png"
    eval "$(xdotool getwindowgeometry --shell "$box")"
    [ "$HEIGHT" -gt "$e2e_completion_height" ] ||
        E2eFail "no service: the box is no taller than the completion box" || return
    E2eKey "$box" Return
    E2eWaitGone "$box" || E2eFail "the failure box stayed" || return
    ! e2e_wait_steps=20 E2eWaitWindow "提示" "$box" >/dev/null ||
        E2eFail "no service: a second box (a download?) followed" || return
    E2eKey "$window" Escape
    local code=0
    wait "$run" || code=$?
    [ "$code" -eq 0 ] || E2eFail "no service: the program ended with $code" || return
    echo "end-to-end: no service: the search said it failed, no download followed"
}

# The same search from the Linux command line: the same files, byte for byte.
E2eComparePhotos() {
    local program=$1 linux_bin=$2 root=$3
    # Exit code 1: some photos failed, as the demo service breaks a few on purpose.
    local code=0
    "$linux_bin/miyoutong-cli" search --host "127.0.0.1:$e2e_port" --gender 1 \
        --download "$root/linux" -o "$root/linux.csv" 2>"$root/linux.log" || code=$?
    [ "$code" -le 1 ] || E2eFail "the Linux command line failed: $(tail -1 "$root/linux.log")" ||
        return
    local count
    count=$(find "$program/f" -type f | wc -l)
    [ "$count" -gt 0 ] || E2eFail "no photo in f\\" || return
    [ -z "$(find "$program/m" -type f 2>/dev/null)" ] || E2eFail "photos in m\\ for women" || return
    diff -r "$program/f" "$root/linux/f" >/dev/null ||
        E2eFail "the photos differ from the Linux run's" || return
    echo "end-to-end: $count photos in f\\, the same files as the Linux run's"
}

# 导出全部… after the search: a right click on the list, the menu's last item (Up from none picked),
# a file name typed into the save dialog. The file, read by Python's csv module as UTF-8 with its
# byte-order mark, holds the rows of the Linux command line's search (E2eComparePhotos): every
# cell the same but the saved path, the window's under its folder (f\ID.jpg) and the command
# line's under --download. It is written into a folder of ASCII letters, which xdotool can type.
E2eExport() {
    local window=$1 root=$2 folder _
    folder=$(mktemp -d)
    xdotool mousemove --window "$window" $((e2e_first_row[0] + e2e_client_x)) \
        $((e2e_first_row[1] + e2e_client_y)) click 3
    sleep 0.5
    xdotool key Up Return
    E2eWaitWindow "导出全部" >/dev/null || E2eFail "导出全部… opened no save dialog" || return
    sleep 0.5
    # Wine's dialog is the largest window of that name (a small one of its own shares it); its
    # file name field and Save button sit at fixed places from its lower right corner.
    local dialog
    dialog=$(for id in $(xdotool search --name "^导出全部\$"); do
        eval "$(xdotool getwindowgeometry --shell "$id")"
        echo "$((WIDTH * HEIGHT)) $id"
    done | sort -n | tail -1 | cut -d' ' -f2)
    eval "$(xdotool getwindowgeometry --shell "$dialog")"
    xdotool mousemove $((X + WIDTH - 340)) $((Y + HEIGHT - 42)) click 1
    sleep 0.3
    xdotool key End shift+Home BackSpace
    xdotool type --delay 20 "$(WindowsPath "$folder/exported.csv")"
    xdotool mousemove $((X + WIDTH - 113)) $((Y + HEIGHT - 16)) click 1
    E2eWaitGone "$dialog" || E2eFail "the save dialog stayed" || return
    for _ in $(seq 1 50); do
        [ -s "$folder/exported.csv" ] && break
        sleep 0.1
    done
    mv "$folder/exported.csv" "$root/exported.csv" 2>/dev/null
    rm -rf "$folder"
    [ -s "$root/exported.csv" ] || E2eFail "导出全部… wrote no file" || return
    python3 - "$root/exported.csv" "$root/linux.csv" <<'PYTHON' || E2eFail "the export differs"
import csv, sys
with open(sys.argv[1], encoding="utf-8-sig", newline="") as f:
    window = list(csv.reader(f))
with open(sys.argv[2], encoding="utf-8", newline="") as f:
    linux = list(csv.reader(f))
assert len(window) == len(linux) == 1101, (len(window), len(linux))
assert window[0] == linux[0], window[0]
for w, c in zip(window[1:], linux[1:]):
    assert w[:8] == c[:8], (w, c)
    assert w[8] == c[8] == "" or c[8].endswith("/" + w[8].replace("\\", "/")), (w, c)
print("end-to-end: 导出全部: %d rows, the command line's cells" % (len(window) - 1))
PYTHON
}

# Where the client area starts on the screen. Without a window manager Wine's X window is the
# client area itself.
E2eClientOrigin() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    # shellcheck disable=SC2153  # X, Y, WIDTH come from xdotool
    e2e_window_x=$((X + e2e_client_x))
    e2e_window_y=$((Y + e2e_client_y))
}

E2eWithoutDatabase() {
    local program=$1 root=$2
    rm "$program/data.db"
    (cd "$program" && exec "$wine" miyoutong.exe) >"$root/no-database.log" 2>&1 &
    local run=$!
    local box
    box=$(E2eWaitWindow "提示") || E2eFail "no message without data.db" || return
    import -window root "$root/no-database.png"
    E2eKey "$box" Escape
    local code=0
    wait "$run" || code=$?
    [ "$code" -eq 0 ] || E2eFail "without data.db the program ended with $code" || return
    [ -z "$(xdotool search --name "^觅友通 - " 2>/dev/null)" ] ||
        E2eFail "a window opened without data.db" || return
    echo "end-to-end: without data.db the message, Cancel, exit code 0"
}

# E2eCliInterrupt PROGRAM_FOLDER ROOT HOST: the command line's photo download into a Chinese-named
# folder, stopped by Ctrl-C once 20 photos are saved (Wine hands a SIGINT to the program as the
# console's Ctrl-C): exit code 130, the header and all 1,100 rows written whole, no .part file.
E2eCliInterrupt() {
    local program=$1 root=$2 host=$3 _
    local folder=$root/中断 rows=$root/interrupted.tsv
    (cd "$program" && exec "$wine" miyoutong-cli.exe search --host "$host" --gender 1 \
        --download "$(WindowsPath "$folder")" -o "$(WindowsPath "$rows")") 2>"$root/interrupted.log" &
    local cli=$!
    for _ in $(seq 1 600); do
        [ "$(find "$folder/f" -name '*.jpg' 2>/dev/null | wc -l)" -ge 20 ] && break
        sleep 0.1
    done
    kill -INT "$cli"
    local code=0
    wait "$cli" || code=$?
    [ "$code" -eq 130 ] || E2eFail "Ctrl-C: the command line ended with $code" || return
    [ -z "$(find "$folder" -name '*.part')" ] || E2eFail "Ctrl-C left a .part file" || return
    grep -q "interrupted" "$root/interrupted.log" || E2eFail "Ctrl-C: no word of it" || return
    local lines
    lines=$(wc -l <"$rows")
    [ "$lines" -eq 1101 ] && [ -z "$(tail -c 1 "$rows")" ] ||
        E2eFail "Ctrl-C: $lines lines written, not the header and 1,100 whole rows" || return
    echo "end-to-end: Ctrl-C during the photos: exit code 130, $(find "$folder/f" -name '*.jpg' | wc -l)" \
        "photos saved, every row written, no .part file"
}
