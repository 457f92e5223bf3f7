#pragma once

#include "curve/CurveMode.h"

#include <juce_graphics/juce_graphics.h>

namespace vorn::render
{
/** Vorn's editor as a host would show it, drawn off screen: a real processor
    with the given settings, its real editor, its timers run once. */
struct EditorScreenshot
{
    struct Settings
    {
        float skimmingPercent = 0.0f;
        float outputDb = 0.0f;
        int activeSlot = 0;
        bool clipped = false;
        int scale = 1;
        int zoomPercent = 100;
        CurveMode curveMode = CurveMode::classic;
    };

    /** 430 x 300 pixels times the zoom and the scale, drawn at both. */
    static juce::Image take (const Settings&);
};
} // namespace vorn::render
