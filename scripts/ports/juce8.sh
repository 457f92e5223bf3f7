#!/usr/bin/env bash
# Every format, the tools and the tests against JUCE 8, the framework that
# builds with the current macOS SDK; its VST3 and LV2 bundles and its CLAP are
# loaded by the reference build's hosts.
set -euo pipefail
# shellcheck source=scripts/lib/ports.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib/ports.sh"

check_juce8() {
    step "juce8: every format, the tools and the tests against JUCE 8.0.12"
    scripts/install-deps.sh libasound2-dev libfreetype-dev libfontconfig-dev \
        libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
    local tree
    tree=$(juce8_tree)
    build build-juce8 -DVORN_USE_SYSTEM_JUCE=OFF -DFETCHCONTENT_SOURCE_DIR_JUCE="$tree" -DVORN_BUILD_BENCHMARKS=OFF \
        -- Vorn_VST3 Vorn_LV2 Vorn_CLAP Vorn_Standalone vorn-render vorn_tests vorn_pointer_tests vorn_realtime_tests vorn_render_tests \
        vorn_accuracy_tests
    local reference
    reference=$(reference_render)
    (cd build-juce8 && VORN_REFERENCE_RENDER=$reference \
        xvfb-run -a ctest --no-tests=error --timeout 300 --output-on-failure --parallel "$jobs" -L 'unit|realtime|render|accuracy')

    # The JUCE 8 bundles and CLAP in the reference build's hosts (rather than hosts
    # compiled against JUCE 8 as well, which would cost a second JUCE 8 build):
    # what hosts see, the sound, state, the editor, allocation-free process
    # calls and the binaries' exports.
    reference_hosts
    local artefacts="$root/build-juce8/Vorn_artefacts/Release"
    # shellcheck source=/dev/null
    . build-juce8/plugin-binaries.env
    (cd build && VORN_HOSTED_VST3="$artefacts/VST3/Vorn.vst3/$VORN_VST3_IN_BUNDLE" \
        VORN_HOSTED_LV2="$artefacts/LV2/Vorn.lv2/$VORN_LV2_IN_BUNDLE" VORN_HOSTED_CLAP="$artefacts/CLAP/Vorn.clap" \
        xvfb-run -a ctest --no-tests=error --timeout 300 --output-on-failure --parallel "$jobs" -L host -E StandaloneApp)
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    check_juce8
fi
