#!/usr/bin/env bash
# Builds and runs every test: the plain Release suite, the same suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer, the thread tests under ThreadSanitizer, a
# short run of each fuzz target, and the Windows module with the suite built for Windows, run
# under Wine. The test programs that open windows run each on an X display of their own
# (scripts/with-own-display.sh); no display needs to be set.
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

# Nothing runs on a display that happens to be set: the window tests bring their own.
unset DISPLAY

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
    bash scripts/with-own-display.sh --opengl bash scripts/test-windows.sh "$jobs" || status=1
fi

exit $status
