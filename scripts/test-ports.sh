#!/usr/bin/env bash
# Builds and tests Vorn where the README's test command does not reach it:
#
#   arm64   cross-compiled for 64-bit ARM (the processor of today's Macs) and
#           run under qemu-aarch64: the unit tests, and a render that must
#           equal the x86-64 build's bit for bit
#   juce8   every format, the tools and the tests against JUCE 8, the
#           framework that builds with the current macOS SDK; its VST3 and
#           LV2 bundles are loaded by the README's build's hosts
#   clang   the plug-in's shared code, the tools and the unit tests built
#           with clang, the unit tests run
#   windows the VST3, the Standalone and the tests cross-built for 64-bit
#           Windows with MinGW-w64 against upstream JUCE 7.0.5, tested under
#           Wine: the unit tests, the VST3 in a Windows host (its render must
#           equal the x86-64 Linux build's bit for bit, its editor is read off
#           the screen) and the Standalone; writes the download for Windows
#           users to dist/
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

all_checks=(clang arm64 juce8 windows)
checks=("$@")
[ ${#checks[@]} -gt 0 ] || checks=("${all_checks[@]}")

jobs=$(nproc)
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
# JUCE builds its helper program in a nested build while configuring: in
# parallel and through ccache as well.
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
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
juce7_tree() { juce_tree 7.0.5 1b8d56b1d9ce690ad4869003f00e7c297a78ed6105826226a6c6578ceb8b825f; }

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
    step "clang: the plug-in's code, the tools and the unit tests"
    scripts/install-deps.sh clang
    # Everything of Vorn's own but the programs that host the built bundles:
    # those would compile a second JUCE (with hosting) for no code of Vorn's.
    build build-clang -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -- Vorn vorn_tests vorn_pointer_tests vorn_render_tests vorn-render vorn-benchmark vorn-logo
    local reference
    reference=$(reference_render)
    (cd build-clang && xvfb-run -a ctest --no-tests=error --timeout 300 --output-on-failure --parallel "$jobs" -L unit)
    (cd build-clang && VORN_REFERENCE_RENDER=$reference ctest --no-tests=error --timeout 300 --output-on-failure -R TheReferenceBuild)
}

check_arm64() {
    step "arm64: cross-built, tested under qemu-aarch64"
    scripts/install-deps.sh g++-aarch64-linux-gnu qemu-user libc6:arm64 libstdc++6:arm64 \
        libasound2-dev:arm64 libfreetype-dev:arm64 libpng-dev:arm64 libjpeg-dev:arm64 \
        libflac-dev:arm64 libvorbis-dev:arm64 libogg-dev:arm64 libgtest-dev:arm64 \
        libx11-dev:arm64 libxrandr-dev:arm64 libxinerama-dev:arm64 libxcursor-dev:arm64 \
        libxext-dev:arm64 libxcomposite-dev:arm64 libjack-jackd2-dev:arm64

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
        xvfb-run -a ctest --no-tests=error --timeout 300 --output-on-failure --parallel "$jobs" -L 'unit|realtime|render')
}

# The README's build's host test programs (JUCE's VST3 and LV2 hosts),
# brought up to date: they load another build's bundles when told to.
reference_hosts() {
    cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$root/build" --parallel "$jobs" --target vorn_host_tests vorn_host_realtime_tests >/dev/null
}

check_juce8() {
    step "juce8: every format, the tools and the tests against JUCE 8.0.12"
    scripts/install-deps.sh libasound2-dev libfreetype-dev libfontconfig-dev \
        libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
    local tree
    tree=$(juce8_tree)
    build build-juce8 -DVORN_USE_SYSTEM_JUCE=OFF -DFETCHCONTENT_SOURCE_DIR_JUCE="$tree" -DVORN_BUILD_BENCHMARKS=OFF \
        -- Vorn_VST3 Vorn_LV2 Vorn_Standalone vorn-render vorn_tests vorn_pointer_tests vorn_realtime_tests vorn_render_tests
    local reference
    reference=$(reference_render)
    (cd build-juce8 && VORN_REFERENCE_RENDER=$reference \
        xvfb-run -a ctest --no-tests=error --timeout 300 --output-on-failure --parallel "$jobs" -L 'unit|realtime|render')

    # The JUCE 8 bundles in the README's build's hosts (rather than hosts
    # compiled against JUCE 8 as well, which would cost a second JUCE 8 build):
    # what hosts see, the sound, state, the editor, allocation-free process
    # calls and the binaries' exports.
    reference_hosts
    local artefacts="$root/build-juce8/Vorn_artefacts/Release"
    (cd build && VORN_HOSTED_VST3="$artefacts/VST3/Vorn.vst3/Contents/x86_64-linux/Vorn.so" \
        VORN_HOSTED_LV2="$artefacts/LV2/Vorn.lv2/libVorn.so" \
        xvfb-run -a ctest --no-tests=error --timeout 300 --output-on-failure --parallel "$jobs" -L host -E StandaloneApp)
}

# Starts a private X display for Wine, whose X11 driver fails with the
# authority file that xvfb-run sets up; sets DISPLAY and wine_display_pid.
start_wine_display() {
    local n=90
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    wine_display_pid=$!
    local i
    for i in $(seq 100); do
        [ -e "/tmp/.X11-unix/X$n" ] && break
        sleep 0.1
    done
    export DISPLAY=":$n"
}

stop_wine() {
    wineserver -k 2>/dev/null || true
    [ -n "${wine_display_pid:-}" ] && kill "$wine_display_pid" 2>/dev/null || true
}

# A Wine prefix of the build's own, made once; its first start would
# otherwise wait on the installers of Mono and Gecko, which nothing here uses.
prepare_wine_prefix() {
    export WINEPREFIX="$root/build-windows/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wine wineboot -i >/dev/null 2>&1
        wineserver -w
    fi
}

# The DLL's exports must be the VST3 entry points alone, and its imports
# Windows' own DLLs (found in the prefix's system folder), no compiler runtime.
check_windows_dll() {
    local dll=$1 exports imports name
    exports=$(x86_64-w64-mingw32-objdump -p "$dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk '/^\t\[ *[0-9]+\]/ { print $NF }' | sort | tr '\n' ' ')
    imports=$(x86_64-w64-mingw32-objdump -p "$dll" | awk '/DLL Name:/ { print $3 }' | sort -f | tr '\n' ' ')
    echo "exports: $exports"
    echo "imports: $imports"
    if [ "$exports" != "ExitDll GetPluginFactory InitDll " ]; then
        echo "The VST3 exports more or less than its entry points." >&2
        return 1
    fi
    for name in $imports; do
        if ! find "$WINEPREFIX/drive_c/windows/system32" -maxdepth 1 -iname "$name" | grep -q .; then
            echo "The VST3 imports $name, which is not part of Windows." >&2
            return 1
        fi
    done
}

# Vorn-<version>-windows-x64.zip in dist/: the VST3 bundle, the Standalone,
# the licences and a short README.
package_windows() {
    local build=$1 version stage zip
    version=$(head -n 1 VERSION)
    stage="$build/package/Vorn-$version-windows-x64"
    zip="$root/dist/Vorn-$version-windows-x64.zip"
    rm -rf "$build/package" "$zip"
    mkdir -p "$stage/fonts" "$root/dist"
    cp -r "$build/Vorn_artefacts/Release/VST3/Vorn.vst3" "$stage/"
    cp "$build/Vorn_artefacts/Release/Standalone/Vorn.exe" "$stage/"
    cp LICENSE "$stage/LICENSE.txt"
    cp resources/fonts/OFL-*.txt "$stage/fonts/"
    cp resources/windows/README.txt "$stage/"
    (cd "$build/package" && cmake -E tar cf "$zip" --format=zip "Vorn-$version-windows-x64")
    echo "$zip ($(du -k "$zip" | cut -f1) KiB):"
    cmake -E tar tvf "$zip"
}

check_windows() {
    step "windows: cross-built with MinGW-w64 against JUCE 7.0.5, tested under Wine"
    scripts/install-deps.sh g++-mingw-w64-x86-64-posix wine64 xvfb
    local tree build=build-windows
    tree=$(juce7_tree)
    build "$build" \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/x86_64-w64-mingw32.cmake" \
        -DFETCHCONTENT_SOURCE_DIR_JUCE="$tree" -DVORN_BUILD_BENCHMARKS=OFF \
        -- Vorn_VST3 Vorn_Standalone vorn-render vorn_tests vorn_pointer_tests vorn_host_tests vorn_standalone_tests

    start_wine_display
    trap stop_wine EXIT
    prepare_wine_prefix

    local compare="$root/$build/compare"
    rm -rf "$compare"
    mkdir -p "$compare"
    # One at a time: the editor and the Standalone are read off the screen.
    (cd "$build" && VORN_HOSTED_RENDER_FOLDER=$(winepath -w "$compare") VORN_SCREENSHOT_FOLDER=$(winepath -w "$compare") \
        ctest --no-tests=error --timeout 600 --output-on-failure)
    echo "Tests passed under Wine: $(grep -hc '^\[       OK \]' "$build"/Testing/Temporary/LastTest.log)"

    # The hosted VST3's render and Windows' vorn-render against the Linux
    # x86-64 build's vorn-render of the same input.
    local reference settings=(--skimming 100 --output -6 --block 256 --bits 32)
    reference=$(reference_render)
    "$reference" "$compare/in.wav" "$compare/linux.wav" "${settings[@]}"
    wine "$build/tools/vorn-render.exe" "$(winepath -w "$compare/in.wav")" "$(winepath -w "$compare/windows.wav")" "${settings[@]}"
    cmp "$compare/hosted.wav" "$compare/linux.wav" && echo "hosted Windows VST3 = Linux vorn-render: identical"
    cmp "$compare/windows.wav" "$compare/linux.wav" && echo "Windows vorn-render = Linux vorn-render: identical"

    check_windows_dll "$build/Vorn_artefacts/Release/VST3/Vorn.vst3/Contents/x86_64-win/Vorn.vst3"
    package_windows "$build"
    stop_wine
    trap - EXIT
}

for check in "${checks[@]}"; do
    case "$check" in
        clang | arm64 | juce8 | windows) "check_$check" ;;
        *)
            echo "Unknown check '$check'; the checks are: ${all_checks[*]}" >&2
            exit 2
            ;;
    esac
done

echo
echo "Port checks passed: ${checks[*]}"
