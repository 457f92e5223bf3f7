# shellcheck shell=bash
# Sourced by the port checks (scripts/ports/*.sh) and their dispatcher
# (scripts/test-ports.sh): the checkout, the compiler cache, and building.
# Each check has its own build folder, builds only what it tests and treats a
# warning in Vorn's own code as an error. Everything compiles through ccache,
# with paths relative to the checkout.
[ -z "${vorn_ports_lib:-}" ] || return 0
vorn_ports_lib=1

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$root" || return 1

jobs=$(nproc)
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
# JUCE builds its helper program in a nested build while configuring: in
# parallel and through ccache as well.
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache

common_options=(-DCMAKE_BUILD_TYPE=Release -DVORN_WARNINGS_AS_ERRORS=ON)

step() { printf '\n== %s ==\n' "$*"; }

# shellcheck source=scripts/lib/juce-archives.sh
source scripts/lib/juce-archives.sh

# Configures and builds the given targets, keeping the log; fails on any
# warning in Vorn's own code (they are errors there) and reports the count of
# warnings from anywhere else.
build() {
    local dir=$1
    shift
    local configure=() targets=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do configure+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    targets=("$@")

    cmake -S . -B "$dir" "${common_options[@]}" "${configure[@]}"
    cmake --build "$dir" --parallel "$jobs" ${targets[@]:+--target "${targets[@]}"} 2>&1 | tee "$dir/build.log"
    echo "$dir: $(grep -c 'warning:' "$dir/build.log" || true) compiler warnings in this build"
}

# The render every other build must match bit for bit: the reference
# build, ./build.sh's (GCC, x86-64, the system's JUCE), brought up to date first.
reference_render() {
    cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$root/build" --parallel "$jobs" --target vorn-render >/dev/null
    echo "$root/build/tools/vorn-render"
}

# The reference build's host test programs (JUCE's VST3 and LV2 hosts),
# brought up to date: they load another build's bundles when told to.
reference_hosts() {
    cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$root/build" --parallel "$jobs" --target vorn_host_tests vorn_host_realtime_tests vorn_clap_tests vorn_clap_realtime_tests >/dev/null
}


# What a check reports without failing (Debian testing's tries), printed at
# the end of a run.
reports=()

print_reports() {
    local report
    for report in ${reports[@]+"${reports[@]}"}; do
        echo "REPORTED: $report"
    done
}
