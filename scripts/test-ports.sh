#!/usr/bin/env bash
# Builds and tests Vorn where the test command (./test.sh) does not reach it.
# Each check is a script of its own in scripts/ports/, which also runs alone
# (scripts/ports/juce8.sh, say); this one runs the checks named, or all but
# debian-testing:
#
#   arm64          the arm64 release build (scripts/release.sh: Debian 11's
#                  cross compiler, upstream JUCE 7.0.5) with the tests built
#                  in the same folder, run under qemu-aarch64: the unit,
#                  real-time and render tests
#   juce8          every format, the tools and the tests against JUCE 8, the
#                  framework that builds with the current macOS SDK; its VST3
#                  and LV2 bundles are loaded by the reference build's hosts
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
#                  package's plug-ins in the reference build's hosts
#   debian13       the two commands in a root of Debian 13: ./build.sh,
#                  then the suite of its build folder (./test.sh --no-sanitizers)
#   debian-testing the same on Debian testing: ./build.sh and the unit tests
#                  (not among the checks run when none is named)
#
# The builds of other processors and frameworks also render files with their
# vorn-render and with the reference build's, ./build.sh's (GCC, x86-64, the
# system's JUCE): the two must be the same bits.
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
# shellcheck source=scripts/lib/ports.sh
source "$(dirname "$0")/lib/ports.sh"

all_checks=(clang arm64 juce8 windows linux-release debian13)
checks=("$@")
[ ${#checks[@]} -gt 0 ] || checks=("${all_checks[@]}")

for check in "${checks[@]}"; do
    case "$check" in
        clang | arm64 | juce8 | windows | linux-release | debian13 | debian-testing) ;;
        *)
            echo "Unknown check '$check'; the checks are: ${all_checks[*]} debian-testing" >&2
            exit 2
            ;;
    esac
    # shellcheck source=/dev/null
    source "scripts/ports/$check.sh"
done

# The roots the downloads are tried on are made while the other checks build.
[[ " ${checks[*]} " == *" linux-release "* ]] && start_download_roots

for check in "${checks[@]}"; do
    "check_${check//-/_}"
done

echo
print_reports
echo "Port checks passed: ${checks[*]}"
