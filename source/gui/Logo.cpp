#include "Logo.h"

namespace vorn::gui
{
namespace
{
/** A ring with three level lines of falling length inside it: a lens over a
    signal, the laboratory's mark. */
constexpr float markSize = 25.0f;

juce::Path mark()
{
    juce::Path path;
    const juce::Point<float> centre (markSize / 2.0f, markSize / 2.0f);
    juce::Path ring;
    ring.addEllipse (juce::Rectangle<float> (22.6f, 22.6f).withCentre (centre));
    juce::PathStrokeType (2.4f).createStrokedPath (path, ring);

    const float lengths[] { 12.6f, 9.4f, 5.8f };
    for (auto i = 0; i < 3; ++i)
    {
        const auto y = centre.y - 3.8f + 3.8f * static_cast<float> (i);
        path.addRoundedRectangle (juce::Rectangle<float> (lengths[i], 2.0f).withCentre ({ centre.x, y }), 1.0f);
    }
    return path;
}

juce::Path outlineOf (const juce::String& text, const juce::Font& font)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);
    return outline;
}

/** The text's outline, sized so that its ink (the letters themselves, not
    their advances) spans the given width, with its baseline at the given
    height. */
juce::Path textSpanning (const juce::String& text, juce::Font font, float left, float width, float baseline)
{
    // Ink grows in proportion to the font's height, extra kerning included.
    font.setHeight (100.0f);
    font.setHeight (100.0f * width / outlineOf (text, font).getBounds().getWidth());

    auto outline = outlineOf (text, font);
    outline.applyTransform (juce::AffineTransform::translation (left - outline.getBounds().getX(), baseline));
    return outline;
}

juce::Path artwork (const SharedFonts& fonts)
{
    auto path = mark();
    path.addPath (textSpanning ("OKU", fonts.getSansFont (24.0f, 0.04f), 29.0f, 41.0f, 20.5f));
    path.addPath (textSpanning ("LABORATORIES", fonts.getGothicFont (10.0f, 0.18f), 0.5f, 70.0f, 33.5f));
    return path;
}
} // namespace

void Logo::draw (juce::Graphics& g, const SharedFonts& fonts, juce::Colour colour, juce::Point<float> topLeft, float height)
{
    const auto scale = height / designHeight;
    g.setColour (colour);
    g.fillPath (artwork (fonts), juce::AffineTransform::scale (scale).translated (topLeft));
}

void Logo::drawMark (juce::Graphics& g, juce::Colour colour, juce::Rectangle<float> square)
{
    g.setColour (colour);
    g.fillPath (mark(), juce::AffineTransform::scale (square.getWidth() / markSize).translated (square.getPosition()));
}
} // namespace vorn::gui
