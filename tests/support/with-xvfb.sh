#!/bin/sh
# Runs a command in a virtual X server of its own and gives back its exit status.
#   with-xvfb.sh [--screen WIDTHxHEIGHTxDEPTH] command [arguments...]
# Xvfb picks a free display itself (-displayfd) and says which once it accepts
# clients, so any number of these can start at the same moment. xvfb-run -a
# cannot: its servers race for a display number, and the loser's exit status
# then replaces the command's (one GUI test in twenty failed so when CTest ran
# them in parallel).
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

Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
server=$!

# Up to 20 s for the server to come up.
tries=0
while [ ! -s "$dir/display" ]; do
    if ! kill -0 "$server" 2>/dev/null || [ "$tries" -ge 2000 ]; then
        echo "with-xvfb.sh: Xvfb did not start:" >&2
        cat "$dir/log" >&2
        exit 1
    fi
    tries=$((tries + 1))
    sleep 0.01
done

status=0
DISPLAY=":$(head -n 1 "$dir/display")" "$@" || status=$?
exit "$status"
