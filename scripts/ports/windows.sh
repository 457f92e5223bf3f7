#!/usr/bin/env bash
# The VST3, the CLAP, the Standalone and the tests cross-built for 64-bit
# Windows with MinGW-w64 against upstream JUCE 7, tested under Wine: the unit
# tests, the VST3 in a Windows host (its render must equal the x86-64 Linux
# build's bit for bit, its editor is read off the screen), the CLAP in the
# suite's CLAP host, and the Standalone; then scripts/release.sh windows
# writes the download for Windows users to dist/.
set -euo pipefail
# shellcheck source=scripts/lib/ports.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib/ports.sh"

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
# Fails unless the plug-in DLL exports exactly its entry points and imports
# only what Windows has.
check_windows_dll() {
    local dll=$1 entry_points=$2 exports imports name
    exports=$(x86_64-w64-mingw32-objdump -p "$dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk '/^\t\[ *[0-9]+\]/ { print $NF }' | sort | tr '\n' ' ')
    imports=$(x86_64-w64-mingw32-objdump -p "$dll" | awk '/DLL Name:/ { print $3 }' | sort -f | tr '\n' ' ')
    echo "$(basename "$dll") exports: $exports"
    echo "$(basename "$dll") imports: $imports"
    if [ "$exports" != "$entry_points " ]; then
        echo "$dll exports more or less than its entry points ($entry_points)." >&2
        return 1
    fi
    for name in $imports; do
        if ! find "$WINEPREFIX/drive_c/windows/system32" -maxdepth 1 -iname "$name" | grep -q .; then
            echo "$dll imports $name, which is not part of Windows." >&2
            return 1
        fi
    done
}

check_windows() {
    step "windows: cross-built with MinGW-w64 against JUCE 7.0.5, tested under Wine"
    scripts/install-deps.sh g++-mingw-w64-x86-64-posix wine64 xvfb
    local tree build=build-windows
    tree=$(juce7_tree)
    build "$build" \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/x86_64-w64-mingw32.cmake" \
        -DFETCHCONTENT_SOURCE_DIR_JUCE="$tree" -DVORN_BUILD_BENCHMARKS=OFF \
        -- Vorn_VST3 Vorn_CLAP Vorn_Standalone vorn-render vorn_tests vorn_pointer_tests vorn_accuracy_tests vorn_host_tests vorn_clap_tests \
        vorn_standalone_tests

    start_wine_display
    trap stop_wine EXIT
    prepare_wine_prefix

    local compare="$root/$build/compare"
    rm -rf "$compare"
    mkdir -p "$compare"
    # One at a time: the editor and the Standalone are read off the screen.
    # The fuzz replays are not built here: the Linux builds run them.
    (cd "$build" && VORN_HOSTED_RENDER_FOLDER=$(winepath -w "$compare") VORN_SCREENSHOT_FOLDER=$(winepath -w "$compare") \
        ctest --no-tests=error --timeout 600 --output-on-failure -E '^vorn_fuzz_')
    echo "Tests passed under Wine: $(grep -hc '^\[       OK \]' "$build"/Testing/Temporary/LastTest.log)"

    # The hosted VST3's render and Windows' vorn-render against the Linux
    # x86-64 build's vorn-render of the same input.
    local reference settings=(--skimming 100 --output -6 --block 256 --bits 32)
    reference=$(reference_render)
    "$reference" "$compare/in.wav" "$compare/linux.wav" "${settings[@]}"
    wine "$build/tools/vorn-render.exe" "$(winepath -w "$compare/in.wav")" "$(winepath -w "$compare/windows.wav")" "${settings[@]}"
    cmp "$compare/hosted.wav" "$compare/linux.wav" && echo "hosted Windows VST3 = Linux vorn-render: identical"
    cmp "$compare/windows.wav" "$compare/linux.wav" && echo "Windows vorn-render = Linux vorn-render: identical"

    # shellcheck source=/dev/null
    . "$build/plugin-binaries.env"
    check_windows_dll "$build/Vorn_artefacts/Release/VST3/Vorn.vst3/$VORN_VST3_IN_BUNDLE" "$VORN_VST3_EXPORTS"
    check_windows_dll "$build/Vorn_artefacts/Release/CLAP/Vorn.clap" "$VORN_CLAP_EXPORTS"
    scripts/release.sh windows "$build"
    stop_wine
    trap - EXIT
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    check_windows
fi
