#!/usr/bin/env bash
# The portable Linux downloads (scripts/release.sh, both processors) tried as
# users would try them in fresh minimal roots of Debian 11, 12, 13 and testing
# (x86-64) and Debian 12 and 13 (arm64, under qemu-aarch64), then the x86-64
# package's plug-ins in the reference build's hosts. Debian testing's tries
# are reported, not failed (REPORTED: lines at the end).
set -euo pipefail
# shellcheck source=scripts/lib/ports.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib/ports.sh"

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

# The cases every download must render as the reference build does: speech
# (mono, 22.05 kHz, with its pauses) and stereo noise at 48 kHz, at settings
# and block sizes of their own.
make_reference_renders() {
    local renders=$1 reference
    reference=$(reference_render)
    rm -rf "$renders"
    mkdir -p "$renders"
    espeak-ng -s 160 -w "$renders/speech.in.wav" "Vorn, built once, runs on every Linux system."
    echo "--skimming 37 --output -6.5 --block 256 --bits 32" >"$renders/speech.options"
    scripts/lib/wav.py noise "$renders/noise.in.wav" 48000 2 2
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

    # Every render the same bits as the x86-64 reference build's, quiet passages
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
    echo "  the package's, the tarball's and the installed vorn-render: the same bits as the x86-64 reference build's"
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
            "$root/scripts/try-download.sh" "$root/dist" "$version" "$root/build-release-x86_64/tools/vorn-load-check" "$uri" "$renders" \
            "$root/build-release-x86_64/plugin-binaries.env"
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

    # The x86-64 package's plug-ins in JUCE's hosts (the reference build's test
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

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    start_download_roots
    check_linux_release
    print_reports
fi
