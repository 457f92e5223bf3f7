#pragma once

#include "SharedFonts.h"

#include <juce_graphics/juce_graphics.h>

namespace vorn::gui
{
/** The OKU Laboratories logo, drawn as shapes and text at whatever size it
    is shown, so it stays sharp at every zoom and display scale. It is
    designed for 34 px: at that height the "LABORATORIES" line has letters
    about 7 px tall. */
class Logo
{
public:
    /** The logo's own width and height, in the pixels it is designed for. */
    static constexpr float designWidth = 71.0f, designHeight = 34.0f;

    /** Draws the logo in one colour with its top-left corner at the given
        point, scaled to the given height. */
    static void draw (juce::Graphics&, const SharedFonts&, juce::Colour, juce::Point<float> topLeft, float height);

    /** Draws the logo's mark alone (the ring with its three lines) in one
        colour, filling the given square: the app's icon uses it. */
    static void drawMark (juce::Graphics&, juce::Colour, juce::Rectangle<float> square);
};
} // namespace vorn::gui
