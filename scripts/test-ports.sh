#!/usr/bin/env bash
# Builds and tests Vorn where the README's test command does not reach it:
#
#   arm64   cross-compiled for 64-bit ARM (the processor of today's Macs) and
#           run under qemu-aarch64: the unit tests, and a render that must
#           equal the x86-64 build's bit for bit
#   juce8   every format, the tools and the whole suite against JUCE 8, the
#           framework that builds with the current macOS SDK
#   clang   everything built with clang, the unit tests run
#
# Every check also renders a file with its build of vorn-render and with the
# README's (GCC, x86-64, the system's JUCE): the two must be the same bits.
#
# scripts/test-ports.sh [CHECK...]   (no CHECK runs them all)
#
# Each check has its own build folder (build-<check>/), builds only what it
# tests and treats a warning in Vorn's own code as an error. Everything
# compiles through ccache, with paths relative to the checkout. The JUCE releases come from offline archives
# (VORN_DEPS_DIR, or a shared/deps folder beside or above the checkout),
# unpacked once into ~/.cache/vorn/, outside the checkout, so that another
# clone's builds find them at the same path and hit the same cache.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

all_checks=(clang arm64 juce8)
checks=("$@")
[ ${#checks[@]} -gt 0 ] || checks=("${all_checks[@]}")

jobs=$(nproc)
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
juce_cache=${VORN_JUCE_CACHE:-$HOME/.cache/vorn}

common_options=(-DCMAKE_BUILD_TYPE=Release -DVORN_WARNINGS_AS_ERRORS=ON)

step() { printf '\n== %s ==\n' "$*"; }

find_deps_archive() {
    local name=$1 dir
    for dir in ${VORN_DEPS_DIR:+"$VORN_DEPS_DIR"} "$root/../shared/deps" "$root/../../shared/deps" /work/shared/deps; do
        if [ -f "$dir/$name" ]; then
            echo "$dir/$name"
            return
        fi
    done
    echo "$name not found: set VORN_DEPS_DIR to the folder that holds it." >&2
    return 1
}

# Prints the path of an unpacked JUCE release, unpacking its archive the
# first time (checked against its SHA-256).
juce_tree() {
    local version=$1 sha256=$2
    local tree="$juce_cache/JUCE-$version" stamp="$juce_cache/JUCE-$version.sha256"
    if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$sha256" ] || [ ! -d "$tree" ]; then
        local archive
        archive=$(find_deps_archive "juce-$version.tar.xz")
        echo "$sha256  $archive" | sha256sum --check --quiet >&2
        rm -rf "$tree" "$stamp"
        mkdir -p "$juce_cache"
        tar -xf "$archive" -C "$juce_cache"
        echo "$sha256" >"$stamp"
    fi
    echo "$tree"
}

juce8_tree() { juce_tree 8.0.12 dea08092c76d847be552a50247c99bd2ecffbfe6d84bb234aeb329630d00b2c8; }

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

# The render every other build must match bit for bit: the README's build
# (GCC, x86-64, the system's JUCE), brought up to date first.
reference_render() {
    cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$root/build" --parallel "$jobs" --target vorn-render >/dev/null
    echo "$root/build/tools/vorn-render"
}

check_clang() {
    step "clang: everything, the unit tests"
    scripts/install-deps.sh clang
    build build-clang -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
    local reference
    reference=$(reference_render)
    (cd build-clang && xvfb-run -a ctest --timeout 300 --output-on-failure --parallel "$jobs" -L unit)
    (cd build-clang && VORN_REFERENCE_RENDER=$reference ctest --timeout 300 --output-on-failure -R TheReferenceBuild)
}

check_arm64() {
    step "arm64: cross-built, tested under qemu-aarch64"
    scripts/install-deps.sh g++-aarch64-linux-gnu qemu-user libc6:arm64 libstdc++6:arm64 \
        libasound2-dev:arm64 libfreetype-dev:arm64 libpng-dev:arm64 libjpeg-dev:arm64 \
        libflac-dev:arm64 libvorbis-dev:arm64 libogg-dev:arm64 libgtest-dev:arm64 \
        libx11-dev:arm64 libxrandr-dev:arm64 libxinerama-dev:arm64 libxcursor-dev:arm64 \
        libxext-dev:arm64 libxcomposite-dev:arm64

    # The installed JUCE's modules are plain source; its build tools are the
    # build machine's own, as a cross build needs them.
    local juce_config
    juce_config=$(dirname "$(dpkg -L juce-modules-source | grep '/JUCEConfig.cmake$')")

    build build-arm64 \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/aarch64-linux-gnu.cmake" \
        -DJUCE_DIR="$juce_config" -DVORN_BUILD_BENCHMARKS=OFF \
        -- vorn_tests vorn_pointer_tests vorn_realtime_tests vorn_render_tests vorn-render

    local reference
    reference=$(reference_render)
    (cd build-arm64 && VORN_REFERENCE_RENDER=$reference \
        xvfb-run -a ctest --timeout 300 --output-on-failure --parallel "$jobs" -L 'unit|realtime|render')
}

check_juce8() {
    step "juce8: every format and the whole suite against JUCE 8.0.12"
    scripts/install-deps.sh libasound2-dev libfreetype-dev libfontconfig-dev \
        libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
    local tree
    tree=$(juce8_tree)
    build build-juce8 -DVORN_USE_SYSTEM_JUCE=OFF -DFETCHCONTENT_SOURCE_DIR_JUCE="$tree"
    local reference
    reference=$(reference_render)
    (cd build-juce8 && VORN_REFERENCE_RENDER=$reference \
        xvfb-run -a ctest --timeout 300 --output-on-failure --parallel "$jobs")
}

for check in "${checks[@]}"; do
    case "$check" in
        clang | arm64 | juce8) "check_$check" ;;
        *)
            echo "Unknown check '$check'; the checks are: ${all_checks[*]}" >&2
            exit 2
            ;;
    esac
done

echo
echo "Port checks passed: ${checks[*]}"
