#!/usr/bin/env bash
# The plug-in's shared code, the tools and the unit tests built with clang
# (the compiler closest to Apple's), warning-free; the unit tests run, and
# the render must be the reference build's bits.
set -euo pipefail
# shellcheck source=scripts/lib/ports.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib/ports.sh"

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

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    check_clang
fi
