#!/bin/sh
# Runs a command in a virtual X server of its own and gives back its exit status.
#   with-xvfb.sh [--screen WIDTHxHEIGHTxDEPTH] command [arguments...]
# Any number of these can start at the same moment: a server that finds its
# display taken exits, and the next number is tried, until one says (through
# -displayfd) that it accepts clients. xvfb-run -a cannot: its servers race
# for a number, and the loser's exit status then replaces the command's (one
# GUI test in twenty failed so when CTest ran them in parallel). Displays
# start above 100, clear of :0, which JUCE opens when DISPLAY is not set (the
# tests that run without a display must not find one of these there).
set -eu

screen=1280x1024x24
if [ "${1:-}" = "--screen" ]; then
    screen=$2
    shift 2
fi

dir=$(mktemp -d "${TMPDIR:-/tmp}/with-xvfb.XXXXXX")
server=
finish() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || :
        wait "$server" 2>/dev/null || :
    fi
    rm -rf "$dir"
}
trap finish EXIT
trap 'exit 130' INT TERM

# True while the process runs (an exited child stays a zombie until waited for,
# and kill -0 still finds a zombie).
running() {
    [ -r "/proc/$1/stat" ] && [ "$(sed 's/.*) //' "/proc/$1/stat" | cut -c1)" != Z ]
}

# Up to 40 displays, each given up to 20 s to come up.
display=$((100 + $$ % 800))
attempts=0
while :; do
    : >"$dir/display"
    Xvfb ":$display" -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
    server=$!
    tries=0

    while [ ! -s "$dir/display" ] && running "$server" && [ "$tries" -lt 2000 ]; do
        tries=$((tries + 1))
        sleep 0.01
    done

    if [ -s "$dir/display" ]; then
        break
    fi

    kill "$server" 2>/dev/null || :
    wait "$server" 2>/dev/null || :
    server=
    attempts=$((attempts + 1))

    if [ "$attempts" -ge 40 ]; then
        echo "with-xvfb.sh: no virtual X server would start:" >&2
        cat "$dir/log" >&2
        exit 1
    fi

    display=$((display + 1))
done

status=0
DISPLAY=":$(head -n 1 "$dir/display")" "$@" || status=$?
exit "$status"
