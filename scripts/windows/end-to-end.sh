# shellcheck shell=bash
# The Windows program from its portable folder, under Wine, driven from outside as a user would
# (xdotool on the virtual display) against the Linux demo service on 127.0.0.1:18080:
#   - a search for women with the photo download: 55 pages, the completion box, the photos in f\,
#     byte for byte the files the Linux command line saves from the same service;
#   - a row picked: the preview shows its photo;
#   - Esc closes the window with exit code 0;
#   - started without data.db: the region database message, Cancel, exit code 0;
#   - miyoutong-cli stopped by Ctrl-C while it saves photos: exit code 130, every row written, no
#     .part file left.
# The folder is copied under a Chinese name, so every path the program builds goes through the
# wide file APIs. Sourced after scripts/windows/wine.sh, with Wine started.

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

# RunWindowsEndToEnd DIST_FOLDER LINUX_BIN: LINUX_BIN holds the Linux demo service and CLI.
RunWindowsEndToEnd() {
    local dist=$1 linux_bin=$2
    local root=$PWD/build/windows/end-to-end
    local program=$root/觅友通
    rm -rf "$root"
    mkdir -p "$root"
    cp -r "$dist" "$program"
    # The folder has to stand on its own: no test paths to Qt or the runtime.
    local -x WINEPATH="" QT_PLUGIN_PATH=""

    "$linux_bin/miyoutong-demo-service" --port 18080 --data "$linux_bin/data.db" \
        --latency-ms 50 >"$root/service.out" 2>"$root/service.log" &
    local service=$!
    local status=0
    E2eWithService "$program" "$linux_bin" "$root" || status=$?
    [ "$status" -ne 0 ] || E2eCliInterrupt "$program" "$root" 127.0.0.1:18080 || status=$?
    kill "$service" 2>/dev/null || true
    wait "$service" 2>/dev/null || true
    [ "$status" -eq 0 ] || return "$status"
    E2eWithoutDatabase "$program" "$root"
}

E2eWithService() {
    local program=$1 linux_bin=$2 root=$3 _
    for _ in $(seq 1 100); do
        grep -q '^listening on ' "$root/service.out" && break
        sleep 0.1
    done
    grep -q '^listening on ' "$root/service.out" || E2eFail "the demo service did not start" || return

    local start
    start=$(date +%s.%N)
    (cd "$program" && exec "$wine" miyoutong.exe) >"$root/program.log" 2>&1 &
    local run=$!
    local window
    window=$(E2eWaitWindow "觅友通 - .*") || E2eFail "no window appeared" || return
    echo "end-to-end: start to the window $(echo "$(date +%s.%N) - $start" | bc) s"
    sleep 1
    E2eClientOrigin "$window"
    local before
    before=$(E2ePreviewSum "$e2e_window_x" "$e2e_window_y")

    E2eClick "$window" "${e2e_gender[@]}"
    xdotool key Down Down Return
    sleep 0.3
    E2eClick "$window" "${e2e_photo_box[@]}"
    E2eClickNow "$window" "${e2e_search[@]}"
    local clicked
    clicked=$(date +%s.%N)
    local box
    box=$(E2eWaitWindow "提示") || E2eFail "no completion box after the search" || return
    local walked
    walked=$(date +%s.%N)
    echo "end-to-end: click to the completion box $(echo "$walked - $clicked" | bc) s;" \
        "the service's own time for the $(grep -c getfastmdata "$root/service.log") pages" \
        "$(awk '/getfastmdata/ { ms += $(NF - 1) } END { printf "%.2f", ms / 1000 }' \
            "$root/service.log") s"
    import -window root "$root/walked.png"
    E2eKey "$box" Return
    E2eWaitGone "$box" || E2eFail "the completion box stayed" || return
    local done_box
    done_box=$(E2eWaitWindow "提示" "$box") || E2eFail "no box after the photos" || return
    echo "end-to-end: photos saved $(echo "$(date +%s.%N) - $walked" | bc) s after the box"
    E2eKey "$done_box" Return
    E2eWaitGone "$done_box" || E2eFail "the download box stayed" || return

    E2eClick "$window" "${e2e_first_row[@]}"
    sleep 1
    import -window root "$root/preview.png"
    [ "$(E2ePreviewSum "$e2e_window_x" "$e2e_window_y")" != "$before" ] ||
        E2eFail "picking a row showed no photo" || return

    E2eKey "$window" Escape
    local code=0
    wait "$run" || code=$?
    [ "$code" -eq 0 ] || E2eFail "the program ended with $code" || return
    E2eComparePhotos "$program" "$linux_bin" "$root"
}

# The same search from the Linux command line: the same files, byte for byte.
E2eComparePhotos() {
    local program=$1 linux_bin=$2 root=$3
    # Exit code 1: some photos failed, as the demo service breaks a few on purpose.
    local code=0
    "$linux_bin/miyoutong-cli" search --host 127.0.0.1:18080 --gender 1 \
        --download "$root/linux" -o "$root/linux.tsv" 2>"$root/linux.log" || code=$?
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
