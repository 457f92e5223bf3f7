#pragma once

#include "ResponseMeasurement.h"

#include <juce_graphics/juce_graphics.h>

namespace vorn::render
{
/** Draws a measured response as a picture in the plug-in's colours. */
class ResponsePlot
{
public:
    static constexpr int width = 1200;
    static constexpr int height = 600;

    static inline const juce::Colour background { 0xff00293f };
    static inline const juce::Colour wetColour { 0xff42b78a };
    static inline const juce::Colour blendColour { 0xffdfe9e5 };
    static inline const juce::Colour gridColour { 0x33dfe9e5 };
    static inline const juce::Colour textColour { 0xffdfe9e5 };

    static constexpr double minimumDb = -36.0;
    static constexpr double maximumDb = 36.0;

    /** The area of the picture that holds the curves. */
    static juce::Rectangle<float> plotArea();

    static float frequencyToX (double frequency);
    static float decibelsToY (double decibels);

    /** One rate's measured response. */
    struct Measured
    {
        double sampleRate;
        std::vector<ResponseMeasurement::Point> points;
    };

    /** One rate: the wet path, and the output at the Skimming when below
        100 %. Several rates: the output at the Skimming for each, in a
        colour of its own, so that the rates can be compared. */
    static juce::Image draw (const std::vector<Measured>& responses, float skimmingPercent, CurveMode curveMode);

    /** The colour of the curve of the n-th of several rates. */
    static juce::Colour rateColour (size_t index);
};
} // namespace vorn::render
