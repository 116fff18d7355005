#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, with AddressSanitizer and UndefinedBehaviorSanitizer) in
# build/fuzz and runs each of them for the given number of seconds, side by side. Fails when any
# target finds an input that hangs, crashes, trips a sanitizer or breaks one of its checks; the
# input is then in build/fuzz/findings/.
#   scripts/fuzz.sh            60 seconds per target
#   scripts/fuzz.sh 3600       an hour per target
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
targets=(OutsideXmlFuzzer StateBlobFuzzer UserPresetFileFuzzer ExchangeFileFuzzer)
dir=build/fuzz

bash scripts/setup-deps.sh

CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DBRACKENVOX_FUZZ=ON \
    -DBRACKENVOX_BUILD_TESTS=OFF -DBRACKENVOX_BUILD_BENCH=OFF
cmake --build "$dir" --parallel "$(nproc)" --target "${targets[@]}"

mkdir -p "$dir/findings"
pids=()
for target in "${targets[@]}"; do
    # New inputs go to the first folder; the seeds and reproducers in the repo stay as they are.
    mkdir -p "$dir/corpus/$target"
    # -malloc_limit_mb: an input of 64 KiB never makes the plug-in allocate 64 MB at once (a size
    # that an input states, such as a count of binary data, is never allocated).
    "$dir/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -malloc_limit_mb=64 -max_len=65536 \
        -detect_leaks=0 -dict=fuzz/xml.dict -print_final_stats=1 \
        -artifact_prefix="$dir/findings/$target-" \
        "$dir/corpus/$target" "fuzz/corpus/$target" > "$dir/$target.log" 2>&1 &
    pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    if wait "${pids[$i]}"; then
        runs=$(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$dir/$target.log" | grep -o '[0-9]*$' || echo "?")
        echo "Fuzz: $target ran $runs inputs in ${seconds} s, no finding"
    else
        echo "Fuzz: $target FOUND A FAULT (log: $dir/$target.log)"
        tail -n 40 "$dir/$target.log"
        status=1
    fi
done
exit $status
