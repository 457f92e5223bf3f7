#!/usr/bin/env bash
# The arm64 release build (scripts/release.sh: Debian 11's cross compiler,
# upstream JUCE 7) with the tests built in the same folder, run under
# qemu-aarch64: the unit, real-time and render tests.
set -euo pipefail
# shellcheck source=scripts/lib/ports.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib/ports.sh"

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

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    check_arm64
fi
