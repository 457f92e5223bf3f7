#!/usr/bin/env bash
# Builds and tests Vorn where the README's test command does not reach it:
#
#   arm64          the arm64 release build (scripts/release.sh: Debian 11's
#                  cross compiler, upstream JUCE 7.0.5) with the tests built
#                  in the same folder, run under qemu-aarch64: the unit,
#                  real-time and render tests
#   juce8          every format, the tools and the tests against JUCE 8, the
#                  framework that builds with the current macOS SDK; its VST3
#                  and LV2 bundles are loaded by the README's build's hosts
#   clang          the plug-in's shared code, the tools and the unit tests
#                  built with clang, the unit tests run
#   windows        the VST3, the Standalone and the tests cross-built for
#                  64-bit Windows with MinGW-w64 against upstream JUCE 7.0.5,
#                  tested under Wine: the unit tests, the VST3 in a Windows
#                  host (its render must equal the x86-64 Linux build's bit for
#                  bit, its editor is read off the screen) and the Standalone;
#                  writes the download for Windows users to dist/
#   linux-release  the portable Linux downloads (scripts/release.sh, both
#                  processors) tried as users would try them in fresh minimal
#                  roots of Debian 11, 12, 13 and testing (x86-64) and Debian
#                  12 and 13 (arm64, under qemu-aarch64), then the x86-64
#                  package's plug-ins in the README's build's hosts
#   debian13       the README's two commands in a root of Debian 13: ./build.sh,
#                  then the suite of its build folder (./test.sh --no-sanitizers)
#   debian-testing the same on Debian testing: ./build.sh and the unit tests
#                  (not among the checks run when none is named)
#
# The builds of other processors and frameworks also render files with their
# vorn-render and with the README's (GCC, x86-64, the system's JUCE): the two
# must be the same bits.
#
# scripts/test-ports.sh [CHECK...]   (no CHECK runs all but debian-testing)
#
# Each check has its own build folder (build-<check>/, build-release-<cpu>/,
# or a build folder inside its root), builds only what it tests and treats a
# warning in Vorn's own code as an error. Everything compiles through ccache,
# with paths relative to the checkout. The JUCE releases come from offline
# archives (VORN_DEPS_DIR, or a shared/deps folder beside or above the
# checkout), unpacked once into ~/.cache/vorn/, outside the checkout, so that
# another clone's builds find them at the same path and hit the same cache;
# the Debian roots are kept there too (scripts/debian-root.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

all_checks=(clang arm64 juce8 windows linux-release debian13)
checks=("$@")
[ ${#checks[@]} -gt 0 ] || checks=("${all_checks[@]}")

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

# The arm64 release build (Debian 11's cross compiler, upstream JUCE 7.0.5),
# with the tests built in the same folder against the same JUCE library;
# run under qemu-aarch64 with the build root's arm64 libraries.
check_arm64() {
    step "arm64: cross-built, tested under qemu-aarch64"
    scripts/release.sh aarch64
    scripts/release.sh build aarch64 vorn_tests vorn_pointer_tests vorn_realtime_tests vorn_render_tests 2>&1 |
        tee build-release-aarch64/tests-build.log
    echo "build-release-aarch64: $(grep -c 'warning:' build-release-aarch64/tests-build.log || true) compiler warnings in the tests' build"

    local reference
    reference=$(reference_render)
    (cd build-release-aarch64 && VORN_REFERENCE_RENDER=$reference \
        xvfb-run -a ctest --no-tests=error --timeout 300 --output-on-failure --parallel "$jobs" -L 'unit|realtime|render')
}

# The README's build's host test programs (JUCE's VST3 and LV2 hosts),
# brought up to date: they load another build's bundles when told to.
reference_hosts() {
    cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$root/build" --parallel "$jobs" --target vorn_host_tests vorn_host_realtime_tests vorn_clap_tests vorn_clap_realtime_tests >/dev/null
}

check_juce8() {
    step "juce8: every format, the tools and the tests against JUCE 8.0.12"
    scripts/install-deps.sh libasound2-dev libfreetype-dev libfontconfig-dev \
        libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
    local tree
    tree=$(juce8_tree)
    build build-juce8 -DVORN_USE_SYSTEM_JUCE=OFF -DFETCHCONTENT_SOURCE_DIR_JUCE="$tree" -DVORN_BUILD_BENCHMARKS=OFF \
        -- Vorn_VST3 Vorn_LV2 Vorn_CLAP Vorn_Standalone vorn-render vorn_tests vorn_pointer_tests vorn_realtime_tests vorn_render_tests
    local reference
    reference=$(reference_render)
    (cd build-juce8 && VORN_REFERENCE_RENDER=$reference \
        xvfb-run -a ctest --no-tests=error --timeout 300 --output-on-failure --parallel "$jobs" -L 'unit|realtime|render')

    # The JUCE 8 bundles and CLAP in the README's build's hosts (rather than hosts
    # compiled against JUCE 8 as well, which would cost a second JUCE 8 build):
    # what hosts see, the sound, state, the editor, allocation-free process
    # calls and the binaries' exports.
    reference_hosts
    local artefacts="$root/build-juce8/Vorn_artefacts/Release"
    # shellcheck source=/dev/null
    . build-juce8/plugin-binaries.env
    (cd build && VORN_HOSTED_VST3="$artefacts/VST3/Vorn.vst3/$VORN_VST3_IN_BUNDLE" \
        VORN_HOSTED_LV2="$artefacts/LV2/Vorn.lv2/$VORN_LV2_IN_BUNDLE" VORN_HOSTED_CLAP="$artefacts/CLAP/Vorn.clap" \
        xvfb-run -a ctest --no-tests=error --timeout 300 --output-on-failure --parallel "$jobs" -L host -E StandaloneApp)
}

# The fresh systems the Linux downloads are tried on: x86-64 roots, entered
# and used as a user would, and arm64 roots, unpacked only (debootstrap's
# first stage), as library prefixes for qemu-aarch64. Each holds only what
# any desktop has (X11 through Xvfb, FreeType, ALSA's library) and xdotool,
# which the check uses to find the Standalone's window.
download_x86_suites=(bullseye bookworm trixie testing)
download_arm64_suites=(bookworm trixie)

# Debian testing changes every day, so a commit's result must not hang on
# it: what fails there is reported at the end, and does not fail the run.
report_only_suites=(testing)
reports=()

is_report_only() { [[ " ${report_only_suites[*]} " == *" $1 "* ]]; }

# Runs the command for the suite; a failure on a report-only suite is noted
# in reports instead of failing. (Where its failure is caught, errexit does
# not stop the command midway: it must end with the status of its steps, as
# one && chain does.)
on_suite() {
    local suite=$1
    shift
    if is_report_only "$suite"; then
        "$@" || reports+=("Debian $suite: '$*' failed (reported only: Debian $suite changes daily)")
    else
        "$@"
    fi
}

alsa_package() {
    case "$1" in
        bullseye | bookworm) echo libasound2 ;;
        *) echo libasound2t64 ;;
    esac
}

# Makes (once) and prints the folder of a suite's x86-64 desktop root.
desktop_root() {
    local suite=$1 extra=()
    [[ " ${download_arm64_suites[*]} " == *" $suite "* ]] && extra=(--add-architecture arm64)
    scripts/debian-root.sh make "$suite-amd64-desktop" "$suite" amd64 ${extra[@]+"${extra[@]}"} \
        xvfb xauth xdotool libx11-6 libxext6 libxrender1 libxrandr2 libxinerama1 libxcursor1 libxcomposite1 \
        libfreetype6 "$(alsa_package "$suite")"
}

# Makes (once) and prints the folder of a suite's unpacked arm64 root.
arm64_libraries_root() {
    local suite=$1
    scripts/debian-root.sh make "$suite-arm64-libraries" "$suite" arm64 --foreign libfreetype6 "$(alsa_package "$suite")"
}

# A report-only suite's root that cannot be made fails nothing: its tries
# fail later, and are reported.
make_download_roots() {
    local suite pids=() suites=() failed=0 i
    mkdir -p build-linux-release/roots
    for suite in "${download_x86_suites[@]}"; do
        desktop_root "$suite" >"build-linux-release/roots/$suite-amd64.log" 2>&1 &
        pids+=($!)
        suites+=("$suite")
    done
    for suite in "${download_arm64_suites[@]}"; do
        arm64_libraries_root "$suite" >"build-linux-release/roots/$suite-arm64.log" 2>&1 &
        pids+=($!)
        suites+=("$suite")
    done
    for i in "${!pids[@]}"; do
        wait "${pids[$i]}" || is_report_only "${suites[$i]}" || failed=1
    done
    return $failed
}

# Made in the background while the other checks build, when linux-release
# is among the checks.
start_download_roots() {
    scripts/install-deps.sh debootstrap >/dev/null
    make_download_roots >/dev/null 2>&1 &
    download_roots_pid=$!
}

wait_for_download_roots() {
    if [ -n "${download_roots_pid:-}" ]; then
        wait "$download_roots_pid" || true
        download_roots_pid=
    fi
    # Made now if the background run did not make them (or failed: a second
    # try, with its log shown).
    if ! make_download_roots; then
        tail -n 30 build-linux-release/roots/*.log >&2
        return 1
    fi
}

# Writes a WAV file of white noise at full scale (16-bit).
write_noise_wav() {
    local file=$1 rate=$2 channels=$3 seconds=$4
    local data=$((rate * channels * 2 * seconds))
    le() {
        local value=$1 bytes=$2 i
        for ((i = 0; i < bytes; i++)); do
            printf '\\x%02x' $(((value >> (8 * i)) & 255))
        done
    }
    {
        printf 'RIFF'; printf "$(le $((36 + data)) 4)"; printf 'WAVEfmt '
        printf "$(le 16 4)$(le 1 2)$(le "$channels" 2)$(le "$rate" 4)$(le $((rate * channels * 2)) 4)$(le $((channels * 2)) 2)$(le 16 2)"
        printf 'data'; printf "$(le "$data" 4)"
        head -c "$data" /dev/urandom
    } >"$file"
}

# The cases every download must render as the README build does: speech
# (mono, 22.05 kHz, with its pauses) and stereo noise at 48 kHz, at settings
# and block sizes of their own.
make_reference_renders() {
    local renders=$1 reference
    reference=$(reference_render)
    rm -rf "$renders"
    mkdir -p "$renders"
    espeak-ng -s 160 -w "$renders/speech.in.wav" "Vorn, built once, runs on every Linux system."
    echo "--skimming 37 --output -6.5 --block 256 --bits 32" >"$renders/speech.options"
    write_noise_wav "$renders/noise.in.wav" 48000 2 2
    echo "--skimming 100 --output -12 --block 1000 --bits 32" >"$renders/noise.options"
    local case options
    for case in "$renders"/*.in.wav; do
        case=${case%.in.wav}
        read -r -a options <"$case.options"
        "$reference" "$case.in.wav" "$case.ref.wav" "${options[@]}" >/dev/null
    done
}

# The arm64 downloads, which no root here can run: apt resolves the
# package's dependencies in an x86-64 root of the release with arm64 added;
# the package's and the tarball's programs run under qemu-aarch64 with the
# release's arm64 libraries.
try_arm64_downloads() {
    local suite=$1 renders=$2 uri=$3 version deb tarball work libraries
    version=$VORN_VERSION
    deb=$root/dist/vorn_${version}_arm64.deb
    tarball=$root/dist/Vorn-$version-linux-aarch64.tar.gz
    libraries=$(arm64_libraries_root "$suite")
    local amd64_root
    amd64_root=$(desktop_root "$suite")
    echo "Debian $suite, arm64:"
    scripts/debian-root.sh run "$amd64_root" --scratch --bind "$root" -- apt-get install -s -q "$deb" >"$root/build-linux-release/apt-$suite-arm64.log" 2>&1 || {
        cat "$root/build-linux-release/apt-$suite-arm64.log" >&2
        echo "apt cannot resolve the arm64 package's dependencies on Debian $suite" >&2
        return 1
    }
    echo "  apt resolves $(basename "$deb"): $(grep -c '^Inst ' "$root/build-linux-release/apt-$suite-arm64.log") packages to install (simulated)"

    work=$root/build-linux-release/arm64-$suite
    rm -rf "$work"
    mkdir -p "$work/home"
    dpkg-deb -x "$deb" "$work/deb"
    tar -xzf "$tarball" -C "$work"
    local unpacked=$work/Vorn-$version-linux-aarch64
    local run=(qemu-aarch64 -L "$libraries") load_check=$root/build-release-aarch64/tools/vorn-load-check
    HOME=$work/home "$unpacked/install.sh" >/dev/null

    # Every render the same bits as the x86-64 README build's, quiet passages
    # (the speech's pauses) included.
    local render case options
    for render in "$work/deb/usr/bin/vorn-render" "$unpacked/vorn-render" "$work/home/.local/bin/vorn-render"; do
        for case in "$renders"/*.in.wav; do
            case=${case%.in.wav}
            read -r -a options <"$case.options"
            "${run[@]}" "$render" "$case.in.wav" "$work/out.wav" "${options[@]}" >/dev/null
            cmp "$work/out.wav" "$case.ref.wav"
        done
    done
    echo "  the package's, the tarball's and the installed vorn-render: the same bits as the x86-64 README build's"
    local prefix
    # shellcheck source=/dev/null
    . build-release-aarch64/plugin-binaries.env
    for prefix in "$work/deb/usr/lib/vst3" "$unpacked"; do
        "${run[@]}" "$load_check" vst3 "$prefix/Vorn.vst3/$VORN_VST3_IN_BUNDLE" | sed 's/^/  /'
    done
    for prefix in "$work/deb/usr/lib/lv2" "$unpacked"; do
        "${run[@]}" "$load_check" lv2 "$prefix/Vorn.lv2/$VORN_LV2_IN_BUNDLE" "$uri" | sed 's/^/  /'
    done
    for prefix in "$work/deb/usr/lib/clap" "$unpacked"; do
        "${run[@]}" "$load_check" clap "$prefix/Vorn.clap" | sed 's/^/  /'
    done
    HOME=$work/home "$unpacked/install.sh" --uninstall >/dev/null
    if [ -n "$(find "$work/home" -mindepth 1 | head -n 1)" ]; then
        echo "install.sh --uninstall left files in the scratch home" >&2
        return 1
    fi
    echo "  install.sh installed it into a scratch home, and --uninstall left nothing"
}

# The plug-in's LV2 URI, as CMakeLists.txt makes it.
lv2_uri() {
    echo "https://$(sed -n 's/^set(VORN_WEBSITE_HOST "\(.*\)")$/\1/p' CMakeLists.txt)/plugins/vorn"
}

try_x86_downloads() {
    local suite=$1 version=$2 uri=$3 renders=$4 folder
    folder=$(desktop_root "$suite") &&
        scripts/debian-root.sh run "$folder" --scratch --bind "$root" -- \
            "$root/scripts/try-download.sh" "$root/dist" "$version" "$root/build-release-x86_64/tools/vorn-load-check" "$uri" "$renders"
}

check_linux_release() {
    step "linux-release: the portable downloads, tried on Debian 11, 12, 13 and testing"
    scripts/install-deps.sh debootstrap qemu-user espeak-ng
    [ -n "${download_roots_pid:-}" ] || start_download_roots
    scripts/release.sh

    local renders=$root/build-linux-release/renders
    make_reference_renders "$renders"
    wait_for_download_roots

    local suite version uri
    version=$VORN_VERSION
    uri=$(lv2_uri)
    for suite in "${download_x86_suites[@]}"; do
        on_suite "$suite" try_x86_downloads "$suite" "$version" "$uri" "$renders"
    done
    for suite in "${download_arm64_suites[@]}"; do
        try_arm64_downloads "$suite" "$renders" "$uri"
    done

    # The x86-64 package's plug-ins in JUCE's hosts (the README build's test
    # programs): what hosts see, the sound, state, the editor and
    # allocation-free process calls.
    local unpacked=$root/build-linux-release/amd64-deb
    rm -rf "$unpacked"
    dpkg-deb -x "dist/vorn_${version}_amd64.deb" "$unpacked"
    reference_hosts
    # shellcheck source=/dev/null
    . build-release-x86_64/plugin-binaries.env
    (cd build && VORN_HOSTED_VST3="$unpacked/usr/lib/vst3/Vorn.vst3/$VORN_VST3_IN_BUNDLE" \
        VORN_HOSTED_LV2="$unpacked/usr/lib/lv2/Vorn.lv2/$VORN_LV2_IN_BUNDLE" VORN_HOSTED_CLAP="$unpacked/usr/lib/clap/Vorn.clap" \
        xvfb-run -a ctest --no-tests=error --timeout 300 --output-on-failure --parallel "$jobs" -L host -E StandaloneApp)
}

# The README's two commands on another Debian release, run as a new user of
# it would: in a root that starts as debootstrap leaves it (the commands
# install what they need), with the checkout's files at the same path inside.
# The root and its build folders are kept between runs, so a second run
# rebuilds only what changed.
readme_root() {
    local suite=$1 folder
    folder=$(scripts/debian-root.sh make "$suite-amd64-readme" "$suite" amd64)
    local copy=$folder$root
    mkdir -p "$copy"
    find "$copy" -mindepth 1 -maxdepth 1 ! -name 'build*' -exec rm -rf {} +
    git ls-files -z --cached --others --exclude-standard | tar -C "$root" --null -T - -cf - | tar -C "$copy" -xf -
    echo "$folder"
}

# The offline archives are seen inside the root at their own path, as a
# user's machine would have them beside the checkout or in VORN_DEPS_DIR.
# Without them (a hosted runner), the build fetches what it needs by commit.
run_in_readme_root() {
    local folder=$1 archive
    shift
    local deps_options=()
    if archive=$(find_deps_archive "$CLAP_WRAPPER_ARCHIVE" 2>/dev/null); then
        deps_options=(--bind "$(dirname "$archive")" --env "VORN_DEPS_DIR=$(dirname "$archive")")
    fi
    scripts/debian-root.sh run "$folder" "${deps_options[@]}" -- /bin/bash -c "cd '$root' && $*"
}

# Debian 13 (JUCE 8.0.6, GCC 14): ./build.sh, then the suite in its build
# folder; the sanitizer builds of the full ./test.sh are run there by hand
# (the README gives the date of the last run).
check_debian13() {
    step "debian13: the README's commands on Debian 13"
    local folder
    folder=$(readme_root trixie)
    run_in_readme_root "$folder" "./build.sh && ./test.sh --no-sanitizers"
}

# Debian testing (Debian's newest JUCE, GCC and CMake): ./build.sh, then the
# unit tests.
check_debian_testing() {
    step "debian-testing: the README's commands on Debian testing"
    local folder
    folder=$(readme_root testing)
    run_in_readme_root "$folder" "./build.sh && cmake --build build --parallel $jobs --target vorn_tests vorn_pointer_tests" \
        "&& cd build && xvfb-run -a ctest --no-tests=error --output-on-failure --parallel $jobs -L unit"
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

# Vorn-<version>-windows-x64.zip in dist/: the VST3 bundle, the Standalone,
# the licences and a short README.
package_windows() {
    local build=$1 version stage zip
    version=$VORN_VERSION
    stage="$build/package/Vorn-$version-windows-x64"
    zip="$root/dist/Vorn-$version-windows-x64.zip"
    rm -rf "$build/package" "$zip"
    mkdir -p "$stage/fonts" "$root/dist"
    cp -r "$build/Vorn_artefacts/Release/VST3/Vorn.vst3" "$stage/"
    cp "$build/Vorn_artefacts/Release/CLAP/Vorn.clap" "$stage/"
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
        -- Vorn_VST3 Vorn_CLAP Vorn_Standalone vorn-render vorn_tests vorn_pointer_tests vorn_host_tests vorn_clap_tests vorn_standalone_tests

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
    package_windows "$build"
    stop_wine
    trap - EXIT
}

for check in "${checks[@]}"; do
    case "$check" in
        clang | arm64 | juce8 | windows | linux-release | debian13 | debian-testing) ;;
        *)
            echo "Unknown check '$check'; the checks are: ${all_checks[*]} debian-testing" >&2
            exit 2
            ;;
    esac
done

# The roots the downloads are tried on are made while the other checks build.
[[ " ${checks[*]} " == *" linux-release "* ]] && start_download_roots

for check in "${checks[@]}"; do
    case "$check" in
        clang | arm64 | juce8 | windows) "check_$check" ;;
        linux-release) check_linux_release ;;
        debian13) check_debian13 ;;
        debian-testing) check_debian_testing ;;
        *)
            echo "Unknown check '$check'; the checks are: ${all_checks[*]}" >&2
            exit 2
            ;;
    esac
done

echo
for report in ${reports[@]+"${reports[@]}"}; do
    echo "REPORTED: $report"
done
echo "Port checks passed: ${checks[*]}"
