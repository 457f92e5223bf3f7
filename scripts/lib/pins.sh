# shellcheck shell=bash
# Sourced by the scripts: the pins of pins.env as shell variables
# (VORN_VERSION, JUCE8_VERSION, JUCE8_COMMIT, ...).
# shellcheck source=pins.env
. "$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/pins.env"
