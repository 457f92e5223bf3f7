#!/usr/bin/env bash
# Coverage-guided fuzzing of every place where outside bytes or text enter
# Vorn: the processor's saved state, the VST3, LV2 and CLAP states as their
# wrappers read them, the Standalone's settings file, the read-outs' and the
# hosts' text parsing, vorn-render's options and its audio file reading.
# Each target is a libFuzzer program built with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang) in build-fuzz/; each checks, after every
# input, what must hold (parameters finite and in range, slot A or B, a
# saved state that loads back to itself, finite audio, a refused input that
# changes nothing).
#
#   scripts/fuzz.sh [SECONDS]       each target for SECONDS (default 60), two at a time
#   scripts/fuzz.sh --target NAME [SECONDS]
#                                   one target
#   scripts/fuzz.sh --seeds         writes each target's seeds (real states of
#                                   each format, real audio files, command
#                                   lines) into tests/fuzz/corpus/
#   scripts/fuzz.sh --keep-slice [N]
#                                   merges each working corpus and keeps N of
#                                   its inputs (default 12) in tests/fuzz/corpus/
#
# The working corpora grow in ~/.cache/vorn/fuzz/ (VORN_CACHE), outside the
# checkout, starting from tests/fuzz/corpus/. VORN_FUZZ_SEED fixes the
# fuzzer's random seed, so that a short run from the same corpus is repeated
# alike (CI's); without it each run takes a new one. An input that crashes a target
# or breaks what must hold is copied to tests/fuzz/reproducers/TARGET/, the
# script says how to replay it, and it ends with an error. ./test.sh replays
# every reproducer and the kept corpus as ordinary tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

mode=run
seconds=60
only=""
keep=12
case "${1:-}" in
    --seeds) mode=seeds ;;
    --keep-slice) mode=slice; keep=${2:-12} ;;
    --target) only=${2:?--target needs a name}; seconds=${3:-60} ;;
    "") ;;
    *[!0-9]*) echo "usage: scripts/fuzz.sh [SECONDS] | --target NAME [SECONDS] | --seeds | --keep-slice [N]" >&2; exit 2 ;;
    *) seconds=$1 ;;
esac

# libFuzzer and the sanitizers' runtimes come with clang's runtime package,
# named after its major version.
scripts/install-deps.sh clang
scripts/install-deps.sh "libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"
jobs=$(nproc)
cache=${VORN_CACHE:-$HOME/.cache/vorn}/fuzz
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1

# Everything in the fuzz build carries the sanitizers and the fuzzer's
# coverage, the framework and the plug-in bundles included.
cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVORN_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_BUILD_BENCHMARKS=OFF -DVORN_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build-fuzz --parallel "$jobs" --target vorn_fuzzers 2>&1 | tee build-fuzz/build.log | grep -E 'warning|error|Built target vorn_fuzz' || true
[ "${PIPESTATUS[0]}" -eq 0 ] || { echo "the fuzz build failed" >&2; exit 1; }

read -r -a targets < build-fuzz/fuzz-targets.txt
if [ -n "$only" ]; then
    [[ " ${targets[*]} " == *" $only "* ]] || { echo "no fuzz target $only (there are: ${targets[*]})" >&2; exit 2; }
    targets=("$only")
fi

export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$root/tests/fuzz/leak-sanitizer.supp"

# The hosts and the Standalone's holder want a display.
display=()
[ -n "${DISPLAY:-}" ] || display=(xvfb-run -a)

program() { echo "build-fuzz/tests/vorn_fuzz_$1"; }

write_seeds() {
    local target=$1 folder=tests/fuzz/corpus/$1
    rm -f "$folder"/seed-*
    mkdir -p "$folder"
    local scratch
    scratch=$(mktemp -d)
    VORN_FUZZ_WRITE_SEEDS=$scratch "${display[@]}" "$(program "$target")" >/dev/null 2>&1
    for seed in "$scratch"/*; do cp "$seed" "$folder/seed-$(basename "$seed")"; done
    rm -rf "$scratch"
    echo "$target: $(find "$folder" -name 'seed-*' | wc -l) seeds"
}

# The largest input a target is given: audio files need room for a header
# and some frames; the rest are states, settings and text.
max_length() { [ "$1" = audio_file ] && echo 65536 || echo 16384; }

fuzz_one() {
    local target=$1 corpus=$cache/corpus/$1 findings=$cache/findings/$1 log=build-fuzz/fuzz-$1.log
    mkdir -p "$corpus" "$findings"
    rm -f "$findings"/*
    # The kept corpus and the reproducers of faults found before run first.
    local inputs=("$corpus" tests/fuzz/corpus/"$target")
    [ -d tests/fuzz/reproducers/"$target" ] && inputs+=(tests/fuzz/reproducers/"$target")
    local seed_option=()
    [ -n "${VORN_FUZZ_SEED:-}" ] && seed_option=(-seed="$VORN_FUZZ_SEED")
    local status=0
    "${display[@]}" "$(program "$target")" "${inputs[@]}" ${seed_option[@]+"${seed_option[@]}"} \
        -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len="$(max_length "$target")" \
        -dict=tests/fuzz/dictionaries/"$target".dict -artifact_prefix="$findings/" -print_final_stats=1 \
        >"$log" 2>&1 || status=$?
    local runs
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | tail -n 1 | grep -o '[0-9]*$' || true)
    runs=${runs:-$(grep -o '^#[0-9]*' "$log" | tail -n 1 | tr -d '#')}
    if [ "$status" -ne 0 ] || [ -n "$(ls -A "$findings")" ]; then
        mkdir -p tests/fuzz/reproducers/"$target"
        for found in "$findings"/*; do
            [ -e "$found" ] || continue
            cp "$found" tests/fuzz/reproducers/"$target"/
            echo "$target: FOUND $(basename "$found"), kept in tests/fuzz/reproducers/$target/;" \
                 "replay: $(program "$target") tests/fuzz/reproducers/$target/$(basename "$found")"
        done
        echo "$target: failed after $runs inputs; its log is $log"
        grep -E '^(==|SUMMARY|.*broken after this input)' "$log" | head -5
        return 1
    fi
    echo "$target: $runs inputs in ${seconds} s, nothing found ($(find "$corpus" -type f | wc -l) inputs in its corpus)"
}

keep_slice() {
    local target=$1 merged
    merged=$(mktemp -d)
    "${display[@]}" "$(program "$target")" -merge=1 "$merged" "$cache/corpus/$target" >/dev/null 2>&1 || true
    local folder=tests/fuzz/corpus/$target
    rm -f "$folder"/slice-*
    find "$merged" -type f -size -16k | sort | head -n "$keep" | while read -r input; do
        cp "$input" "$folder/slice-$(basename "$input")"
    done
    rm -rf "$merged"
    echo "$target: kept $(find "$folder" -name 'slice-*' | wc -l) inputs of its merged corpus"
}

case "$mode" in
    seeds)
        for target in "${targets[@]}"; do write_seeds "$target"; done ;;
    slice)
        for target in "${targets[@]}"; do keep_slice "$target"; done ;;
    run)
        echo "fuzzing ${#targets[@]} targets for $seconds s each, $jobs at a time"
        export -f fuzz_one program max_length
        export seconds cache
        display_line="${display[*]}"
        export display_line
        failed=0
        printf '%s\n' "${targets[@]}" |
            xargs -P "$jobs" -I{} bash -c 'display=($display_line); fuzz_one {}' || failed=1
        [ "$failed" -eq 0 ] || { echo "fuzzing found faults (see above)"; exit 1; }
        echo "fuzzing found nothing" ;;
esac
