#!/usr/bin/env bash
# Runs one Windows test program under Wine: the emulator of the Windows test build, so ctest and
# test discovery call it with the program and its arguments.
#   scripts/wine-test-run.sh <Wine prefix> <program.exe> [arguments]
# The prefix is made on first use, with its Unix home folder inside it, so that none of its
# folders leads to the real home. Each process runs as a Windows user of its own, made for it
# and removed afterwards: its roaming application data folder is its own, so test programs run
# side by side and no test sees another's settings or presets. Needs an X display (DISPLAY).
set -uo pipefail
prefix=$1
shift

export WINEPREFIX=$prefix
export WINEDEBUG=${WINEDEBUG:--all}
export HOME=$prefix/unix-home
wine=/usr/lib/wine/wine64

if [ ! -e "$prefix/.ready" ]; then
    mkdir -p "$HOME"
    (
        flock 9
        if [ ! -e "$prefix/.ready" ]; then
            # No .NET or browser engine: the tests need neither, and Wine would offer to fetch them.
            USER=brackenvox-setup WINEDLLOVERRIDES="mscoree=;mshtml=" "$wine" wineboot --init >/dev/null 2>&1
            # Windows not handed to a window manager: the virtual display has none, and Wine
            # would wait two seconds for one each time a window closes.
            USER=brackenvox-setup "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
            "${wine%/*}/wineserver" --wait
            touch "$prefix/.ready"
        fi
    ) 9>"$prefix.lock"
fi

user=brackenvox-test-$$-$RANDOM
export USER=$user LOGNAME=$user USERNAME=$user
profile=$prefix/drive_c/users/$user
# The folders a new Windows profile has (Wine makes them only for a user it has set up).
mkdir -p "$profile/AppData/Roaming" "$profile/AppData/Local" "$profile/Documents" "$profile/Desktop" "$profile/Temp"

# Wine starts its own service processes with the first program of a session, and they keep
# that program's output open after it ends: the output goes through files, so that ctest, which
# reads until every writer has closed, is not held up by them.
out=$(mktemp) err=$(mktemp)
trap 'rm -rf "$profile" "$out" "$err"' EXIT
"$wine" "$@" </dev/null >"$out" 2>"$err"
status=$?
# A program that Wine could not start at all (its server shutting down just then) printed
# nothing, not even the test runner's first line: it gets one more start.
if [ $status -ne 0 ] && [ ! -s "$out" ]; then
    "$wine" "$@" </dev/null >"$out" 2>"$err"
    status=$?
fi
cat "$out"
cat "$err" >&2
exit $status
