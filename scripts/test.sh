#!/usr/bin/env bash
# Builds and runs the whole test suite: first a plain Release build, then (with --sanitize or
# when CI is set) the same suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
#   scripts/test.sh              plain suite
#   scripts/test.sh --sanitize   plain suite, then the sanitized one
#   scripts/test.sh --sanitize-only
set -euo pipefail
cd "$(dirname "$0")/.."

plain=1
sanitized=0
case "${1:-}" in
    --sanitize) sanitized=1 ;;
    --sanitize-only) plain=0; sanitized=1 ;;
    "") [ -n "${CI:-}" ] && sanitized=1 ;;
    *) echo "usage: $0 [--sanitize|--sanitize-only]" >&2; exit 2 ;;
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
fi

exit $status
