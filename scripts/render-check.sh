#!/usr/bin/env bash
# Renders the fixed check input (tests/data/render-check-input.wav) with a
# build's vorn-render at fixed settings, in the Classic and the Analog curve,
# so that the renders made on different systems can be compared byte for byte.
#
#   scripts/render-check.sh VORN_RENDER FOLDER          writes FOLDER/render-check.wav
#                                                       and FOLDER/render-check-analog.wav
#   scripts/render-check.sh VORN_RENDER FOLDER OTHER    and fails unless they equal OTHER
#                                                       and the -analog file beside it
set -euo pipefail
cd "$(dirname "$0")/.."

render=${1:?usage: scripts/render-check.sh VORN_RENDER FOLDER [OTHER_RENDER]}
folder=${2:?usage: scripts/render-check.sh VORN_RENDER FOLDER [OTHER_RENDER]}
mkdir -p "$folder"
"$render" tests/data/render-check-input.wav "$folder/render-check.wav" --skimming 70 --output -3 --block 256
"$render" tests/data/render-check-input.wav "$folder/render-check-analog.wav" --skimming 70 --output -3 --block 256 --curve analog

for name in render-check render-check-analog; do
    if command -v sha256sum >/dev/null 2>&1; then
        sha256sum "$folder/$name.wav"
    else
        shasum -a 256 "$folder/$name.wav"
    fi
done

if [ $# -ge 3 ]; then
    cmp "$folder/render-check.wav" "$3"
    echo "the render equals $3, byte for byte"
    other_analog="$(dirname "$3")/render-check-analog.wav"
    cmp "$folder/render-check-analog.wav" "$other_analog"
    echo "the Analog render equals $other_analog, byte for byte"
fi
