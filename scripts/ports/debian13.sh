#!/usr/bin/env bash
# The README's two commands in a root of Debian 13: ./build.sh, then the suite
# of its build folder (./test.sh --no-sanitizers).
set -euo pipefail
# shellcheck source=scripts/lib/ports.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib/ports.sh"

# shellcheck source=scripts/lib/readme-root.sh
source "$root/scripts/lib/readme-root.sh"

# Debian 13 (JUCE 8.0.6, GCC 14): ./build.sh, then the suite in its build
# folder; the sanitizer builds of the full ./test.sh are run there by hand
# (docs/testing.md gives the command).
check_debian13() {
    step "debian13: the README's commands on Debian 13"
    local folder
    folder=$(readme_root trixie)
    run_in_readme_root "$folder" "./build.sh && ./test.sh --no-sanitizers"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    check_debian13
fi
