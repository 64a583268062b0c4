# shellcheck shell=bash
# Who holds a TCP port on this machine: a check that runs before a service is started on it, so a
# taken port is said at once, with its holder, instead of failing later as a timeout.

# PortHolder PORT: "name (pid N)" of what listens on PORT, "something" when it cannot be named,
# empty when nothing listens.
PortHolder() {
    local line
    line=$(ss -Hltnp "sport = :$1" 2>/dev/null | head -1)
    [ -n "$line" ] || return 0
    local named
    named=$(sed -n 's/.*users:(("\([^"]*\)",pid=\([0-9]*\).*/\1 (pid \2)/p' <<<"$line")
    echo "${named:-something}"
}

# RequireFreePort PORT WHO: fails with a message naming the holder when PORT is taken.
RequireFreePort() {
    local holder
    holder=$(PortHolder "$1")
    [ -z "$holder" ] && return 0
    echo "$2: port $1 is taken by $holder; stop it first (a demo service left running?)" >&2
    return 1
}
