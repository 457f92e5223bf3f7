#!/usr/bin/env bash
# Builds Vorn (VST3, LV2, CLAP and Standalone on Linux), installs the plug-ins where
# hosts look for them, makes a Debian package and a tarball for this system
# in build/packages/, and renders a short demo through the real processor.
# (The downloads for every Linux system come from scripts/release.sh.)
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
# shellcheck source=scripts/lib/pins.sh
. scripts/lib/pins.sh

# Compiler cache entries keyed on paths relative to this checkout: another
# clone of it reuses them.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

build_dir=build
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" --parallel "$(nproc)" --target Vorn_VST3 Vorn_LV2 Vorn_CLAP Vorn_Standalone vorn-render vorn-benchmark vorn_package_files

artefacts="$build_dir/Vorn_artefacts/Release"

install_bundle() {
    local source=$1 destination_dir=$2
    mkdir -p "$destination_dir"
    rm -rf "$destination_dir/$(basename "$source")"
    cp -a "$source" "$destination_dir/"
}

install_bundle "$artefacts/VST3/Vorn.vst3" "$HOME/.vst3"
install_bundle "$artefacts/LV2/Vorn.lv2" "$HOME/.lv2"
install_bundle "$artefacts/CLAP/Vorn.clap" "$HOME/.clap"

# Packages of this build: they link this system's libraries, and so run on
# this system and its release only.
(cd "$build_dir" && cpack -B packages >/dev/null)
version=$VORN_VERSION
deb=vorn_${version}_$(dpkg --print-architecture).deb
tarball=Vorn-${version}-linux-$(uname -m).tar.gz

# The demo: a spoken sentence rendered dry and through the full curve, and
# the curve measured from the processor itself.
render="$build_dir/tools/vorn-render"
mkdir -p demo
espeak-ng -s 150 -w demo/speech.wav \
    "This is Vorn. Listen to the low end thin out and the top open up as the curve comes in."
echo
"$render" demo/speech.wav demo/speech-dry.wav --skimming 0
"$render" demo/speech.wav demo/speech-vorn.wav --skimming 100 --output -6
"$render" --plot demo/vorn-curve.png --rate 48000 --skimming 50
"$render" --plot demo/vorn-curve-classic-rates.png --rate 44100,48000,96000,192000 --curve classic
"$render" --plot demo/vorn-curve-analog-rates.png --rate 44100,48000,96000,192000 --curve analog
"$render" --screenshot demo/vorn-editor.png --skimming 37 --output -6.5

echo
echo "Vorn $version is built."
echo "  VST3 plug-in:   $HOME/.vst3/Vorn.vst3"
echo "  LV2 plug-in:    $HOME/.lv2/Vorn.lv2"
echo "  CLAP plug-in:   $HOME/.clap/Vorn.clap"
echo "  Standalone app: $(realpath "$artefacts/Standalone/Vorn")"
echo "  Demo:           $(realpath demo)/speech.wav -> speech-dry.wav, speech-vorn.wav, vorn-curve*.png, vorn-editor.png"
echo "  Packages:       $(realpath "$build_dir/packages")/{$deb,$tarball}"
echo "                  (for this system only: they link its libraries; scripts/release.sh makes"
echo "                  the downloads for every Linux system, in dist/)"
