#!/usr/bin/env bash
# Runs one program on an X display of its own: a virtual X server (Xvfb) started for it alone and
# stopped when it ends. Every test program that opens windows runs through it (ctest and test
# discovery call it with the program and its arguments), so the keyboard focus, the pointer and
# the order of the windows on its screen are its own, whatever other test processes show at the
# same time.
#   scripts/with-own-display.sh [--opengl] <program> [arguments]
# --opengl gives the server its OpenGL extension (GLX), which Wine's windows need; without it the
# server starts in a third of the time.
# The server chooses a free display number itself (-displayfd), so servers started side by side
# never take the same one. It runs in this script's process group: ctest, stopping a test that
# ran out of time, stops the whole group, the server with it.
set -uo pipefail

opengl=(-extension GLX)
if [ "${1:-}" = --opengl ]; then
    opengl=()
    shift
fi

here=$(mktemp -d)
mkfifo "$here/number"
Xvfb -displayfd 3 -screen 0 2560x1440x24 -nolisten tcp "${opengl[@]}" \
    3>"$here/number" >/dev/null 2>"$here/server.log" &
server=$!

stop_server() {
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    rm -rf "$here"
}
trap stop_server EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# The server writes its display number once it accepts connections; a server that could not
# start closes the pipe without a word.
read -r number <"$here/number"
if [ -z "$number" ]; then
    echo "with-own-display.sh: the X server did not start:" >&2
    cat "$here/server.log" >&2
    exit 1
fi

DISPLAY=:$number "$@"
status=$?

# A program that a signal ended ends this script by the same signal, so ctest reports it as
# such (a crash, an abort) and not as an ordinary failure.
if [ $status -gt 128 ] && [ $status -lt 160 ]; then
    stop_server
    trap - EXIT HUP INT TERM
    signal=$((status - 128))
    trap - "$signal" 2>/dev/null
    kill -s "$signal" $$
fi
exit $status
