#!/usr/bin/env bash
# Renders the fixed check input (tests/data/render-check-input.wav) with a
# build's vorn-render at fixed settings, so that the renders made on
# different systems can be compared byte for byte.
#
#   scripts/render-check.sh VORN_RENDER FOLDER          writes FOLDER/render-check.wav
#   scripts/render-check.sh VORN_RENDER FOLDER OTHER    and fails unless it equals OTHER
set -euo pipefail
cd "$(dirname "$0")/.."

render=${1:?usage: scripts/render-check.sh VORN_RENDER FOLDER [OTHER_RENDER]}
folder=${2:?usage: scripts/render-check.sh VORN_RENDER FOLDER [OTHER_RENDER]}
mkdir -p "$folder"
"$render" tests/data/render-check-input.wav "$folder/render-check.wav" --skimming 70 --output -3 --block 256

if command -v sha256sum >/dev/null 2>&1; then
    sha256sum "$folder/render-check.wav"
else
    shasum -a 256 "$folder/render-check.wav"
fi

if [ $# -ge 3 ]; then
    cmp "$folder/render-check.wav" "$3"
    echo "the render equals $3, byte for byte"
fi
