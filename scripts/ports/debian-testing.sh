#!/usr/bin/env bash
# The README's two commands on Debian testing: ./build.sh and the unit tests.
# Not among the checks run when none is named: Debian testing changes daily.
set -euo pipefail
# shellcheck source=scripts/lib/ports.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib/ports.sh"

# shellcheck source=scripts/lib/readme-root.sh
source "$root/scripts/lib/readme-root.sh"

# Debian testing (Debian's newest JUCE, GCC and CMake): ./build.sh, then the
# unit tests.
check_debian_testing() {
    step "debian-testing: the README's commands on Debian testing"
    local folder
    folder=$(readme_root testing)
    run_in_readme_root "$folder" "./build.sh && cmake --build build --parallel $jobs --target vorn_tests vorn_pointer_tests" \
        "&& cd build && xvfb-run -a ctest --no-tests=error --output-on-failure --parallel $jobs -L unit"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    check_debian_testing
fi
