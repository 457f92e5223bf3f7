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
#   scripts/fuzz.sh [SECONDS]       each target for SECONDS (default 60), two at a time,
#                                   growing its working corpus
#   scripts/fuzz.sh --target NAME [SECONDS]
#                                   one target
#   scripts/fuzz.sh --runs N        each target over the kept corpus and the
#                                   reproducers, then N inputs of its own
#                                   (standalone_settings, which starts the
#                                   app's holder twice per input, N/10),
#                                   from a fixed seed and a scratch corpus:
#                                   the same inputs on any machine (CI's)
#
# After the targets, the CLAP format's reference validator fuzzes the
# Release build's Vorn.clap (build/) for SECONDS, or 30 s with --runs (its
# fuzzer takes no seed: the one part whose inputs vary from run to run).
#   scripts/fuzz.sh --seeds         writes each target's seeds (real states of
#                                   each format, real audio files, command
#                                   lines) into tests/fuzz/corpus/
#   scripts/fuzz.sh --keep-slice [N]
#                                   merges each working corpus and keeps N of
#                                   its inputs (default 12) in tests/fuzz/corpus/
#
# The working corpora grow in ~/.cache/vorn/fuzz/ (VORN_CACHE), outside the
# checkout, starting from tests/fuzz/corpus/. VORN_FUZZ_SEED fixes the
# fuzzer's random seed (--runs takes 1 without it); without it each run
# takes a new one. Every run, merges included, writes what it finds into
# ~/.cache/vorn/fuzz/findings/TARGET/, never into the checkout. An input
# that crashes a target, leaks, times out or breaks what must hold is copied
# to tests/fuzz/reproducers/TARGET/, the script says how to replay it, and it
# ends with an error. ./test.sh replays every reproducer and the kept corpus
# as ordinary tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

mode=run
seconds=60
runs=""
only=""
keep=12
usage() { echo "usage: scripts/fuzz.sh [SECONDS] | --target NAME [SECONDS] | --runs N | --seeds | --keep-slice [N]" >&2; exit 2; }
case "${1:-}" in
    --seeds) mode=seeds ;;
    --keep-slice) mode=slice; keep=${2:-12} ;;
    --target) only=${2:?--target needs a name}; seconds=${3:-60} ;;
    --runs) runs=${2:-}; [[ "$runs" =~ ^[0-9]+$ ]] || usage ;;
    "") ;;
    *[!0-9]*) usage ;;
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

# A --runs count for the target: the Standalone's settings target starts the
# framework's app holder twice per input, a hundred times slower than the rest.
runs_for() { [ "$1" = standalone_settings ] && echo $((runs / 10)) || echo "$runs"; }

# Copies what a run found to the target's reproducers and says how to replay
# it; fails when the run failed or found anything.
report_findings() {
    local target=$1 status=$2 findings=$3 log=$4 what=$5
    if [ "$status" -eq 0 ] && [ -z "$(ls -A "$findings")" ]; then
        return 0
    fi
    mkdir -p tests/fuzz/reproducers/"$target"
    for found in "$findings"/*; do
        [ -e "$found" ] || continue
        cp "$found" tests/fuzz/reproducers/"$target"/
        echo "$target: FOUND $(basename "$found"), kept in tests/fuzz/reproducers/$target/;" \
             "replay: $(program "$target") tests/fuzz/reproducers/$target/$(basename "$found")"
    done
    echo "$target: $what failed; its log is $log"
    grep -E '^(==|SUMMARY|.*broken after this input)' "$log" | head -5
    return 1
}

fuzz_one() {
    local target=$1 findings=$cache/findings/$1 log=build-fuzz/fuzz-$1.log corpus
    if [ -n "$runs" ]; then
        corpus=$(mktemp -d "${TMPDIR:-/tmp}/vorn-fuzz-$1.XXXXXX")
    else
        corpus=$cache/corpus/$1
    fi
    mkdir -p "$corpus" "$findings"
    rm -f "$findings"/*
    # The kept corpus and the reproducers of faults found before run first.
    local inputs=("$corpus" tests/fuzz/corpus/"$target")
    [ -d tests/fuzz/reproducers/"$target" ] && inputs+=(tests/fuzz/reproducers/"$target")
    local options=(-timeout=20 -rss_limit_mb=4096 -max_len="$(max_length "$target")"
                   -dict=tests/fuzz/dictionaries/"$target".dict -artifact_prefix="$findings/" -print_final_stats=1)
    if [ -n "$runs" ]; then
        options+=(-runs="$(runs_for "$target")" -seed="${VORN_FUZZ_SEED:-1}")
    else
        options+=(-max_total_time="$seconds")
        [ -n "${VORN_FUZZ_SEED:-}" ] && options+=(-seed="$VORN_FUZZ_SEED")
    fi
    local status=0
    "${display[@]}" "$(program "$target")" "${inputs[@]}" "${options[@]}" >"$log" 2>&1 || status=$?
    [ -n "$runs" ] && rm -rf "$corpus"
    local count
    count=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | tail -n 1 | grep -o '[0-9]*$' || true)
    count=${count:-$(grep -o '^#[0-9]*' "$log" | tail -n 1 | tr -d '#')}
    report_findings "$target" "$status" "$findings" "$log" "fuzzing, after $count inputs," || return 1
    if [ -n "$runs" ]; then
        echo "$target: $count inputs from seed ${VORN_FUZZ_SEED:-1}, nothing found"
    else
        echo "$target: $count inputs in ${seconds} s, nothing found ($(find "$corpus" -type f | wc -l) inputs in its corpus)"
    fi
}

# The reference CLAP validator's own fuzzer: random parameter events,
# transport and audio, in the plug-in as users run it (the sanitizers'
# runtime cannot be loaded into the validator).
validator_fuzz() {
    local clap=build/Vorn_artefacts/Release/CLAP/Vorn.clap
    [ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build --parallel "$jobs" --target Vorn_CLAP >/dev/null
    scripts/clap-validator.sh fuzz "$1" "$clap"
}

keep_slice() {
    local target=$1 merged findings=$cache/findings/$1 log=build-fuzz/merge-$1.log status=0
    merged=$(mktemp -d)
    mkdir -p "$findings"
    rm -f "$findings"/*
    "${display[@]}" "$(program "$target")" -merge=1 -timeout=20 -rss_limit_mb=4096 -artifact_prefix="$findings/" \
        "$merged" "$cache/corpus/$target" >"$log" 2>&1 || status=$?
    if ! report_findings "$target" "$status" "$findings" "$log" "the merge of its corpus"; then
        rm -rf "$merged"
        return 1
    fi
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
        failed=0
        for target in "${targets[@]}"; do keep_slice "$target" || failed=1; done
        [ "$failed" -eq 0 ] || { echo "merging found faults (see above)"; exit 1; } ;;
    run)
        if [ -n "$runs" ]; then
            echo "fuzzing ${#targets[@]} targets with $runs inputs each from seed ${VORN_FUZZ_SEED:-1}, $jobs at a time"
        else
            echo "fuzzing ${#targets[@]} targets for $seconds s each, $jobs at a time"
        fi
        export -f fuzz_one report_findings program max_length runs_for
        export seconds runs cache
        display_line="${display[*]}"
        export display_line
        failed=0
        printf '%s\n' "${targets[@]}" |
            xargs -P "$jobs" -I{} bash -c 'display=($display_line); fuzz_one {}' || failed=1
        validator_seconds=$seconds
        [ -n "$runs" ] && validator_seconds=30
        [ -n "$only" ] || validator_fuzz "$validator_seconds" || failed=1
        [ "$failed" -eq 0 ] || { echo "fuzzing found faults (see above)"; exit 1; }
        echo "fuzzing found nothing" ;;
esac
