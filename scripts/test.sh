#!/usr/bin/env bash
# Builds and runs every test: the plain Release suite, the same suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer, the thread tests under ThreadSanitizer, a
# short run of each fuzz target, and the Windows module with the suite built for Windows, run
# under Wine.
#   scripts/test.sh                 everything
#   scripts/test.sh --sanitize      the same (what CI runs)
#   scripts/test.sh --plain         the plain suite only
#   scripts/test.sh --sanitize-only the sanitized suites and the fuzz runs only
#   scripts/test.sh --windows-only  the Windows module and its suite only
# BRACKENVOX_FUZZ_SECONDS sets how long each fuzz target runs (default 60),
# BRACKENVOX_HOST_THREADS_SECONDS how long the thread tests drive the plug-in (default 3).
set -euo pipefail
cd "$(dirname "$0")/.."

plain=1
sanitized=1
windows=1
case "${1:-}" in
    ""|--sanitize) ;;
    --plain) sanitized=0; windows=0 ;;
    --sanitize-only) plain=0; windows=0 ;;
    --windows-only) plain=0; sanitized=0 ;;
    *) echo "usage: $0 [--sanitize|--plain|--sanitize-only|--windows-only]" >&2; exit 2 ;;
esac

bash scripts/setup-deps.sh

# GUI tests need an X display: start a virtual one when none is set.
if [ -z "${DISPLAY:-}" ]; then
    display=":$((90 + RANDOM % 100))"
    Xvfb "$display" -screen 0 2560x1440x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
    export DISPLAY="$display"
    for _ in $(seq 50); do
        [ -e "/tmp/.X11-unix/X${display#:}" ] && break
        sleep 0.1
    done
fi

jobs="${BRACKENVOX_JOBS:-$(nproc)}"
status=0

run_suite() {
    local dir=$1; shift
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@"
    cmake --build "$dir" --parallel "$jobs"
    (cd "$dir" && ctest --output-on-failure --parallel "$jobs" --timeout 600) || status=1
}

if [ $plain = 1 ]; then
    echo "== Test suite =="
    run_suite build/test
fi

if [ $sanitized = 1 ]; then
    echo "== Test suite under AddressSanitizer and UndefinedBehaviorSanitizer =="
    # An allocation above 512 MB is a fault: no input may make the plug-in allocate what it claims.
    export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:max_allocation_size_mb=512"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    run_suite build/test-sanitized -DBRACKENVOX_SANITIZE=ON -DBRACKENVOX_BUILD_BENCH=OFF

    echo "== Thread tests under ThreadSanitizer =="
    # Only the program that drives the plug-in from a host's threads at once; any race reported
    # fails it.
    dir=build/test-thread-sanitized
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DBRACKENVOX_THREAD_SANITIZE=ON -DBRACKENVOX_BUILD_BENCH=OFF
    cmake --build "$dir" --parallel "$jobs" --target ThreadTests
    (cd "$dir" && TSAN_OPTIONS="second_deadlock_stack=1" ctest -L threads --output-on-failure --timeout 600) || status=1

    echo "== Fuzz targets, ${BRACKENVOX_FUZZ_SECONDS:-60} s each =="
    bash scripts/fuzz.sh "${BRACKENVOX_FUZZ_SECONDS:-60}" || status=1
fi

if [ $windows = 1 ]; then
    echo "== Windows module and test suite under Wine =="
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
fi

exit $status
