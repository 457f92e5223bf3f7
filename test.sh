#!/usr/bin/env bash
# Builds everything and runs the whole test suite, then runs the unit tests
# again in a separate AddressSanitizer/UndefinedBehaviorSanitizer build, and
# the tests where threads meet in a ThreadSanitizer build.
#
#   ./test.sh                   all of it
#   ./test.sh --no-sanitizers   the build and its suite only
set -euo pipefail
cd "$(dirname "$0")"

sanitizers=1
case "${1:-}" in
    "") ;;
    --no-sanitizers) sanitizers=0 ;;
    *) echo "usage: ./test.sh [--no-sanitizers]" >&2; exit 2 ;;
esac

scripts/install-deps.sh

# Compiler cache entries keyed on paths relative to this checkout: another
# clone of it reuses them.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "$jobs"
(cd build && xvfb-run -a ctest --no-tests=error --output-on-failure --parallel "$jobs")

if [ "$sanitizers" -eq 0 ]; then
    echo "The suite passed (the sanitizer builds were left out)."
    exit 0
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Leaks of libraries that are neither Vorn's nor the framework's (JACK's,
# opened by the Standalone settings replays) are left out of the leak check.
export LSAN_OPTIONS="suppressions=$PWD/tests/fuzz/leak-sanitizer.supp"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_SANITIZE=ON
cmake --build build-sanitize --parallel "$jobs" --target vorn_tests vorn_pointer_tests vorn_fuzz_replay_tests
(cd build-sanitize && xvfb-run -a ctest --no-tests=error --output-on-failure --parallel "$jobs" -L unit)

# Where the audio thread and the message thread meet, under ThreadSanitizer:
# the unit tests (editors opened and closed while audio runs and clips,
# parameters and slots changed during processing), the real-time tests, and
# the built plug-ins in JUCE's hosts, all built with it.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/thread-sanitizer.supp"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_THREAD_SANITIZE=ON -DVORN_BUILD_BENCHMARKS=OFF
cmake --build build-tsan --parallel "$jobs" --target vorn_tests vorn_realtime_tests vorn_host_tests vorn_host_realtime_tests
(cd build-tsan && xvfb-run -a ctest --no-tests=error --output-on-failure --parallel "$jobs" -L 'unit|realtime|host')

echo "All tests passed."
