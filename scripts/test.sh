#!/usr/bin/env bash
# Builds and runs every test: the plain Release suite, the same suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer, and a short run of each fuzz target.
#   scripts/test.sh                 everything
#   scripts/test.sh --sanitize      the same (what CI runs)
#   scripts/test.sh --plain         the plain suite only
#   scripts/test.sh --sanitize-only the sanitized suite and the fuzz runs only
# BRACKENVOX_FUZZ_SECONDS sets how long each fuzz target runs (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."

plain=1
sanitized=1
case "${1:-}" in
    ""|--sanitize) ;;
    --plain) sanitized=0 ;;
    --sanitize-only) plain=0 ;;
    *) echo "usage: $0 [--sanitize|--plain|--sanitize-only]" >&2; exit 2 ;;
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

jobs="$(nproc)"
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
    export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    run_suite build/test-sanitized -DBRACKENVOX_SANITIZE=ON -DBRACKENVOX_BUILD_BENCH=OFF

    echo "== Fuzz targets, ${BRACKENVOX_FUZZ_SECONDS:-60} s each =="
    bash scripts/fuzz.sh "${BRACKENVOX_FUZZ_SECONDS:-60}" || status=1
fi

exit $status
