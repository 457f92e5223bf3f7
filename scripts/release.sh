#!/usr/bin/env bash
# Makes Vorn's Linux downloads, the ones that run on every current
# distribution, into dist/:
#
#   Vorn-<version>-linux-x86_64.tar.gz    vorn_<version>_amd64.deb
#   Vorn-<version>-linux-aarch64.tar.gz   vorn_<version>_arm64.deb
#
# scripts/release.sh [x86_64] [aarch64]   (no argument makes both)
# scripts/release.sh build PROCESSOR TARGET...
#     builds further targets (the tests, say) in that processor's release
#     build folder, build-release-PROCESSOR/, made by a release run before
# scripts/release.sh windows BUILD-FOLDER
#     packs the Windows download, dist/Vorn-<version>-windows-x64.zip, from a
#     MinGW build (scripts/test-ports.sh windows builds, tests and packs it)
#
# The binaries are built in a Debian 11 root (scripts/debian-root.sh), with
# its GCC 10 against its glibc 2.31, the arm64 ones with its cross compiler,
# so they ask for nothing newer than Debian 11 has. They are built against
# upstream JUCE 7.0.5 with its own FLAC, Ogg Vorbis, PNG, JPEG and zlib code
# compiled in, and the C++ runtime linked in: the plug-ins need only glibc
# and FreeType, the Standalone and vorn-render ALSA's library as well (X11
# and JACK are opened when the app starts, where they are installed). Each
# binary's needs are checked before anything is packed, and the Debian
# package's dependencies are read off the binaries in that root.
#
# The host's CMake drives the compilers of the root, which run inside it
# (chroot) through small wrappers in build-release-<processor>/toolchain/;
# the checkout is mounted at its own path inside the root, so that both see
# the same paths, and the root's ccache keeps what was compiled (the host's
# ccache stays out of it: it cannot see the root's headers).
set -euo pipefail
checkout=$(cd "$(dirname "$0")/.." && pwd)
cd "$checkout"
# shellcheck source=scripts/lib/pins.sh
. scripts/lib/pins.sh
# A launcher from the environment would wrap the root's compilers in the
# host's ccache, JUCE's nested build of its helper tool included.
unset CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER

# What a binary may ask of the system it runs on.
plugin_libraries="libc.so.6 libm.so.6 libdl.so.2 libpthread.so.0 libfreetype.so.6"
program_libraries="$plugin_libraries libasound.so.2"
glibc_baseline=2.31

build_root_packages=(
    build-essential ccache pkg-config
    libfreetype-dev libasound2-dev libjack-jackd2-dev libgtest-dev libgmock-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
    g++-aarch64-linux-gnu
    libfreetype-dev:arm64 libasound2-dev:arm64 libjack-jackd2-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64
    libx11-dev:arm64 libxrandr-dev:arm64 libxinerama-dev:arm64 libxcursor-dev:arm64
    libxext-dev:arm64 libxcomposite-dev:arm64
)

log() { printf '\n== %s ==\n' "$*"; }

# Prints the Debian 11 build root's folder, making it the first time.
build_root() {
    scripts/debian-root.sh make bullseye-amd64-build bullseye amd64 --add-architecture arm64 "${build_root_packages[@]}"
}

# The names of each processor: GNU triplet, Debian architecture, VST3 folder.
triplet_of() { echo "$1-linux-gnu"; }
debian_architecture_of() { case "$1" in x86_64) echo amd64 ;; aarch64) echo arm64 ;; esac; }

# Writes standard input to the file unless it already holds exactly that, so
# that an unchanged toolchain does not make CMake build everything again.
write_if_changed() {
    local file=$1 content
    content=$(cat)
    if [ ! -f "$file" ] || [ "$(cat "$file")" != "$content" ]; then
        printf '%s\n' "$content" >"$file"
    fi
}

# Writes the wrappers that run the root's tools, for one processor; the
# toolchain file that names them is cmake/toolchains/debian-build-root.cmake.
write_toolchain() {
    local processor=$1 root=$2 build=$3
    local tools=$checkout/$build/toolchain triplet
    triplet=$(triplet_of "$processor")
    mkdir -p "$tools"

    write_if_changed "$tools/run" <<EOF
#!/bin/sh
# Runs a program of the Debian 11 build root in the current folder, which is
# at the same path inside the root.
exec chroot '$root' /usr/bin/env -i PATH=/usr/bin:/bin HOME=/root LANG=C.UTF-8 \\
    CCACHE_BASEDIR='$checkout' CCACHE_NOHASHDIR=1 \\
    PKG_CONFIG_LIBDIR=/usr/lib/$triplet/pkgconfig:/usr/share/pkgconfig:/usr/lib/pkgconfig \\
    /bin/sh -c 'cd "\$0" && exec "\$@"' "\$PWD" "\$@"
EOF
    # The compilers' dependency files name the root's headers by their paths
    # inside it; make, outside, finds them under the root's folder.
    local compiler
    for compiler in "cc:$triplet-gcc" "c++:$triplet-g++"; do
        write_if_changed "$tools/${compiler%%:*}" <<EOF
#!/bin/sh
"\$(dirname "\$0")/run" ccache ${compiler#*:} "\$@" || exit
while [ \$# -gt 1 ]; do
    if [ "\$1" = -MF ] && [ -f "\$2" ]; then
        sed -i 's# /usr/# $root/usr/#g; s# /lib/# $root/lib/#g' "\$2"
    fi
    shift
done
EOF
    done
    local tool
    for tool in "ar:$triplet-ar" "ranlib:$triplet-ranlib" \
                "strip:$triplet-strip" "nm:$triplet-nm" "objcopy:$triplet-objcopy" "objdump:$triplet-objdump" \
                "readelf:$triplet-readelf" "pkg-config:pkg-config"; do
        printf '#!/bin/sh\nexec "$(dirname "$0")/run" %s "$@"\n' "${tool#*:}" | write_if_changed "$tools/${tool%%:*}"
    done
    chmod +x "$tools"/*
}

# The dependencies of the Debian package, read off its binaries by the
# root's dpkg-shlibdeps against Debian 11's libraries.
package_depends() {
    local processor=$1 build=$2
    shift 2
    local work=$checkout/$build/shlibdeps
    rm -rf "$work"
    mkdir -p "$work/debian"
    printf 'Source: vorn\n\nPackage: vorn\nArchitecture: any\n' >"$work/debian/control"
    (cd "$work" && "$checkout/$build/toolchain/run" env DEB_HOST_ARCH="$(debian_architecture_of "$processor")" \
        DEB_HOST_MULTIARCH="$(triplet_of "$processor")" dpkg-shlibdeps -O "$@" 2> >(grep -v 'should already be installed' >&2)) |
        sed -n 's/^shlibs:Depends=//p'
}

# Fails unless the binary needs only the given libraries and glibc symbols of
# the baseline or older, and no C++ or GCC runtime; prints what it needs.
check_binary_needs() {
    local binary=$1 allowed=$2
    local needed glibc newest extra="" library
    needed=$(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
    glibc=$(readelf -V "$binary" | grep -o 'GLIBC_[0-9.]*' | sort -u -V | tail -n 1)
    newest=$(printf '%s\n%s\n' "GLIBC_$glibc_baseline" "$glibc" | sort -V | tail -n 1)
    printf '  %-24s needs %s (newest %s)\n' "$(basename "$binary")" "$needed" "$glibc"
    for library in $needed; do
        # glibc's dynamic loader is part of glibc.
        case "$library" in ld-linux-*.so.*) continue ;; esac
        case " $allowed " in
            *" $library "*) ;;
            *) extra+=" $library" ;;
        esac
    done
    if [ -n "$extra" ]; then
        echo "$binary needs$extra, which a download may not ask for." >&2
        return 1
    fi
    if [ "$newest" != "GLIBC_$glibc_baseline" ]; then
        echo "$binary needs $glibc, newer than Debian 11's glibc $glibc_baseline." >&2
        return 1
    fi
    if readelf -V "$binary" | grep -qE 'GLIBCXX_|CXXABI_|GCC_[0-9]'; then
        echo "$binary asks for the system's C++ or GCC runtime." >&2
        return 1
    fi
}

# Fails unless the plug-in exports exactly its format's entry points.
check_exports() {
    local binary=$1 expected=$2 exported
    exported=$(readelf --dyn-syms -W "$binary" | awk '$1 ~ /^[0-9]+:$/ && $5 != "LOCAL" && $7 != "UND" && $8 != "" { sub(/@.*/, "", $8); print $8 }' | sort -u | tr '\n' ' ')
    if [ "$exported" != "$expected " ]; then
        echo "$binary exports '$exported', not exactly '$expected'." >&2
        return 1
    fi
}

# Inside the build root's mount namespace: configure, build, check and pack
# one processor's download.
build_inside() {
    local processor=$1 root=$2 juce=$3
    local build=build-release-$processor
    write_toolchain "$processor" "$root" "$build"

    local cross=OFF
    [ "$processor" = "$(uname -m)" ] || cross=ON
    cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$checkout/cmake/toolchains/debian-build-root.cmake" \
        -DVORN_ROOT="$root" -DVORN_ROOT_TOOLS="$checkout/$build/toolchain" -DVORN_ROOT_PROCESSOR="$processor" -DVORN_ROOT_CROSS=$cross \
        -DCMAKE_BUILD_TYPE=Release -DVORN_PORTABLE=ON -DVORN_WARNINGS_AS_ERRORS=ON \
        -DVORN_USE_CCACHE=OFF -DCMAKE_C_COMPILER_LAUNCHER= -DCMAKE_CXX_COMPILER_LAUNCHER= \
        -DVORN_USE_SYSTEM_JUCE=OFF -DFETCHCONTENT_SOURCE_DIR_JUCE="$juce" -DVORN_BUILD_BENCHMARKS=OFF
    cmake --build "$build" --parallel "$(nproc)" \
        --target Vorn_VST3 Vorn_LV2 Vorn_CLAP Vorn_Standalone vorn-render vorn-load-check vorn_package_files

    local artefacts=$checkout/$build/Vorn_artefacts/Release
    # shellcheck source=/dev/null
    . "$checkout/$build/plugin-binaries.env"
    local vst3=$artefacts/VST3/Vorn.vst3/$VORN_VST3_IN_BUNDLE lv2=$artefacts/LV2/Vorn.lv2/$VORN_LV2_IN_BUNDLE
    local clap=$artefacts/CLAP/Vorn.clap
    local app=$artefacts/Standalone/Vorn render=$checkout/$build/tools/vorn-render
    echo "What each binary asks of the system (allowed: $program_libraries, glibc $glibc_baseline):"
    check_binary_needs "$vst3" "$plugin_libraries"
    check_binary_needs "$lv2" "$plugin_libraries"
    check_binary_needs "$clap" "$plugin_libraries"
    check_binary_needs "$app" "$program_libraries"
    check_binary_needs "$render" "$program_libraries"
    check_exports "$vst3" "$VORN_VST3_EXPORTS"
    check_exports "$lv2" "$VORN_LV2_EXPORTS"
    check_exports "$clap" "$VORN_CLAP_EXPORTS"

    local depends
    depends=$(package_depends "$processor" "$build" "$vst3" "$lv2" "$clap" "$app" "$render")
    echo "Package dependencies: $depends"
    [ -n "$depends" ]
    rm -rf "$build/packages"
    (cd "$build" && cpack -G "DEB;TGZ" -B packages \
        -D CPACK_DEBIAN_PACKAGE_SHLIBDEPS=OFF -D "CPACK_DEBIAN_PACKAGE_DEPENDS=$depends" >/dev/null)
}

release() {
    local processor=$1 root=$2 juce=$3
    log "Vorn for $processor Linux, built in Debian 11"
    local started=$SECONDS
    scripts/debian-root.sh run "$root" --bind "$checkout" --bind "$juce" --self --host -- \
        "$checkout/scripts/release.sh" __build "$processor" "$root" "$juce"

    local version deb tarball packages=build-release-$processor/packages
    version=$VORN_VERSION
    deb=vorn_${version}_$(debian_architecture_of "$processor").deb
    tarball=Vorn-$version-linux-$processor.tar.gz
    mkdir -p dist
    cp "$packages/$deb" "$packages/$tarball" dist/
    echo "dist/$deb ($(du -k "dist/$deb" | cut -f1) KiB), dist/$tarball ($(du -k "dist/$tarball" | cut -f1) KiB), in $((SECONDS - started)) s"
}

main() {
    local processors=("$@") processor
    [ ${#processors[@]} -gt 0 ] || processors=(x86_64 aarch64)
    for processor in "${processors[@]}"; do
        case "$processor" in
            x86_64 | aarch64) ;;
            *) echo "usage: scripts/release.sh [x86_64] [aarch64]" >&2; exit 2 ;;
        esac
    done

    local extra=()
    [[ " ${processors[*]} " == *" aarch64 "* ]] && extra+=(qemu-user)
    scripts/install-deps.sh debootstrap ${extra[@]+"${extra[@]}"}
    # shellcheck source=scripts/lib/juce-archives.sh
    source scripts/lib/juce-archives.sh
    local juce root
    juce=$(juce7_tree)
    root=$(build_root)
    for processor in "${processors[@]}"; do
        release "$processor" "$root" "$juce"
    done
}

# Builds further targets in a release build folder, inside the build root.
build_targets() {
    local processor=$1
    shift
    local build=build-release-$processor root juce
    [ -f "$build/CMakeCache.txt" ] || { echo "No $build/: run scripts/release.sh $processor first." >&2; exit 1; }
    # shellcheck source=scripts/lib/juce-archives.sh
    source scripts/lib/juce-archives.sh
    juce=$(juce7_tree)
    root=$(build_root)
    scripts/debian-root.sh run "$root" --bind "$checkout" --bind "$juce" --self --host -- \
        cmake --build "$build" --parallel "$(nproc)" --target "$@"
}

# Vorn-<version>-windows-x64.zip in dist/, from a MinGW build folder (the
# windows port check's, which tests it first): the VST3 bundle, the CLAP, the
# Standalone, the licences and a short README.
package_windows() {
    local build=$1 version stage zip
    version=$VORN_VERSION
    stage="$build/package/Vorn-$version-windows-x64"
    zip="$checkout/dist/Vorn-$version-windows-x64.zip"
    rm -rf "$build/package" "$zip"
    mkdir -p "$stage/fonts" "$checkout/dist"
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


case "${1:-}" in
    __build) shift; build_inside "$@" ;;
    build) shift; build_targets "$@" ;;
    windows) shift; package_windows "$@" ;;
    *) main "$@" ;;
esac
