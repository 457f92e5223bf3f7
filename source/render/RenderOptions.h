#pragma once

#include "curve/CurveMode.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <variant>
#include <vector>

namespace vorn::render
{
/** What the command line asks vorn-render to do. */
struct RenderOptions
{
    enum class Mode
    {
        render,
        plot,
        response,
        tail,
        screenshot,
        help,
        version
    };

    Mode mode = Mode::render;
    juce::File input, output;
    float skimmingPercent = 100.0f;
    float outputDb = 0.0f;
    int blockSize = 512;
    std::optional<int> bits;
    double rate = 48000.0;

    /** Every rate given to --rate, in order: --plot draws one curve for each. */
    std::vector<double> rates { 48000.0 };

    CurveMode curveMode = CurveMode::classic;

    // --screenshot only: the editor's state, its zoom and the picture's scale.
    int activeSlot = 0;
    bool clipped = false;
    int scale = 1;
    int zoomPercent = 100;

    /** Parses the arguments (without the program name); on failure returns
        the one-line message to show. */
    static std::variant<RenderOptions, juce::String> parse (const juce::StringArray& arguments);

    static juce::String usage();
};
} // namespace vorn::render
