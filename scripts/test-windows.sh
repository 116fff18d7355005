#!/usr/bin/env bash
# The Windows part of the test command: builds the Windows module and the test programs for
# Windows in build/test-windows and runs them under Wine, in a fresh Wine prefix of that folder.
#   scripts/test-windows.sh <parallel jobs>
# Wine needs an X display for every program, also for those that open no window and for the
# prefix's own service processes: scripts/test.sh runs this through scripts/with-own-display.sh.
# The test programs that open windows run each on a display and a Windows desktop of their own
# (cmake/Tests.cmake).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$1
status=0

deps=$(bash scripts/setup-windows-deps.sh)
dir=build/test-windows
# A fresh Wine prefix for each run (scripts/wine-test-run.sh makes it on first use).
rm -rf "$dir/wine" "$dir/wine.lock"
bash scripts/configure-windows.sh "$dir" "$deps"
cmake --build "$dir" --parallel "$jobs"
bash scripts/check-windows-module.sh "$dir/Brackenvox_artefacts/Release/VST3/Brackenvox.vst3/Contents/x86_64-win/Brackenvox.vst3" \
    || status=1
# The prefix made before ctest lists the tests, so that its set-up never counts against the
# time allowed for listing them.
bash scripts/wine-test-run.sh "$PWD/$dir/wine" cmd /c exit
(cd "$dir" && ctest --output-on-failure --parallel "$jobs" --timeout 600) || status=1
WINEPREFIX="$PWD/$dir/wine" /usr/lib/wine/wineserver --kill 2>/dev/null || true

# Every test process ran as a throw-away user whose folders are gone: nothing else in the
# prefix holds the plug-in's folder.
leftovers=$(find "$dir/wine/drive_c/users" -name VelloranAudio 2>/dev/null)
if [ -n "$leftovers" ]; then
    echo "The Windows tests left the plug-in's folders outside their throw-away users:" "$leftovers"
    status=1
fi

exit $status
