/*
 * Paints the editor's fixed face in three stages, in the order paint calls them: the panel (dark
 * fill, streak texture, bevel and header groove), the logo over its shadow, then the engraved
 * captions, so each later layer covers the earlier ones. The component is buffered to an image, so
 * the 2600-streak pass runs when that image is rebuilt rather than on every repaint of the editor.
 * The panel stage is static and reads no member; the logo and captions use the shared fonts.
 * Captions are placed by their drawn ink, not by their advance width.
 */
#include "Background.h"

#include "GuiConstants.h"
#include "Logo.h"
#include "StreakRandom.h"

namespace vorn::gui
{
namespace
{
const auto white = juce::Colours::white;
const auto black = juce::Colours::black;

// A new generator seeded with 7 on every call. Each streak takes four draws in a fixed order (x,
// y, length, shade), so changing that order or the count changes the whole texture.
void drawStreaks (juce::Graphics& g)
{
    const auto light = white.withAlpha (0.014f);
    const auto dark = black.withAlpha (0.022f);
    StreakRandom random (7);

    for (auto i = 0; i < 2600; ++i)
    {
        const auto x = random.next() * 430.0f;
        const auto y = random.next() * 300.0f;
        const auto length = random.next() * 26.0f + 6.0f;
        g.setColour (random.next() < 0.5f ? light : dark);
        g.fillRect (juce::Rectangle<float> (x, y, length, 0.5f));
    }
}

// One-pixel edges on the 430 x 300 panel: light top and left, dark right and bottom. A faint
// outline then runs one pixel inside them.
void drawBevel (juce::Graphics& g)
{
    g.setColour (white.withAlpha (0.14f));
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, 430.0f, 1.0f));
    g.setColour (white.withAlpha (0.06f));
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, 1.0f, 300.0f));
    g.setColour (black.withAlpha (0.65f));
    g.fillRect (juce::Rectangle<float> (429.0f, 0.0f, 1.0f, 300.0f));
    g.fillRect (juce::Rectangle<float> (0.0f, 299.0f, 430.0f, 1.0f));
    g.setColour (white.withAlpha (0.03f));
    g.drawRect (juce::Rectangle<float> (1.0f, 1.0f, 428.0f, 298.0f), 1.0f);
}

// A dark line at y 51 sits over a faint light one at y 52, both from x 30 to 400, so the groove
// reads as cut into the panel.
void drawDividerGroove (juce::Graphics& g)
{
    g.setColour (black.withAlpha (0.45f));
    g.fillRect (juce::Rectangle<float> (30.0f, 51.0f, 370.0f, 1.0f));
    g.setColour (white.withAlpha (0.07f));
    g.fillRect (juce::Rectangle<float> (30.0f, 52.0f, 370.0f, 1.0f));
}

/** The text laid out in the area as the framework's drawText lays it out,
    then moved sideways so that its ink (not its advance, which carries the
    extra kerning after the last letter too) ends at the area's right edge
    or is centred on the area's centre. */
juce::GlyphArrangement inkAlignedText (const juce::String& text, const juce::Font& font, juce::Rectangle<float> area,
                                       juce::Justification justification)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(), justification);

    juce::Path ink;
    glyphs.createPath (ink);
    const auto inkBounds = ink.getBounds();
    // Any justification without the right flag is centred. Example: if the ink of VORN ends at x
    // 396 in an area whose right edge is 400, every glyph moves 4 px right.
    const auto shift = justification.testFlags (juce::Justification::right) ? area.getRight() - inkBounds.getRight()
                                                                             : area.getCentreX() - inkBounds.getCentreX();
    glyphs.moveRangeOfGlyphs (0, -1, shift, 0.0f);
    return glyphs;
}

/** Text pressed into the panel: a dark edge above, a faint light edge below. */
void drawEngravedText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
                       juce::Rectangle<float> area, juce::Justification justification)
{
    const auto glyphs = inkAlignedText (text, font, area, justification);
    // The glyphs are laid out once and drawn three times. The true colour comes last at no offset
    // and covers the dark and light copies, except for the one-pixel rims they show above and
    // below.
    for (const auto& [dy, passColour] : { std::pair { -1.0f, black.withAlpha (0.65f) },
                                          std::pair { 1.0f, white.withAlpha (0.07f) },
                                          std::pair { 0.0f, colour } })
    {
        g.setColour (passColour);
        glyphs.draw (g, juce::AffineTransform::translation (0.0f, dy));
    }
}
} // namespace

Background::Background()
{
    // Opaque holds because the panel fill covers all 430 x 300 pixels of the fixed editor. Taking
    // no clicks, for itself or its children, lets mouse events reach the components behind it.
    setOpaque (true);
    setInterceptsMouseClicks (false, false);
    setBufferedToImage (true);
    // A picture with nothing a screen reader could use.
    setAccessible (false);
}

Background::~Background() = default;

void Background::paint (juce::Graphics& g)
{
    drawPanelBackground (g);
    drawLogo (g);
    drawCaptions (g);
}

void Background::drawPanelBackground (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff1b1d1f));
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, 430.0f, 300.0f));
    drawStreaks (g);
    drawBevel (g);
    drawDividerGroove (g);
}

void Background::drawLogo (juce::Graphics& g) const
{
    const auto topLeft = logoBounds.getTopLeft().toFloat();

    // The logo's shape in translucent black, one pixel higher, as its shadow.
    Logo::draw (g, *fonts, black.withAlpha (0.5f), topLeft.translated (0.0f, -1.0f), 34.0f);
    Logo::draw (g, *fonts, white, topLeft, 34.0f);
}

void Background::drawCaptions (juce::Graphics& g) const
{
    // The box runs to x 400, so the ink of the name ends flush with the right end of the header
    // groove.
    drawEngravedText (g, "VORN", fonts->getGothicLightFont (34.0f, 0.24f),
                      accentColour.withMultipliedSaturation (0.75f).withMultipliedBrightness (0.85f),
                      { 208.0f, 12.0f, 192.0f, 36.0f }, juce::Justification::centredRight);

    const auto captionColour = textColour.withAlpha (0.82f);
    drawEngravedText (g, "SKIMMING", fonts->getGothicFont (18.0f, 0.24f), captionColour,
                      { 20.0f, 62.0f, 200.0f, 18.0f }, juce::Justification::centred);
    drawEngravedText (g, "OUTPUT", fonts->getGothicFont (15.0f, 0.24f), captionColour,
                      { 259.0f, 92.0f, 120.0f, 15.0f }, juce::Justification::centred);
    // Right-aligned in a box that ends at x 383 and spans y 67 to 80, level with the clip LED,
    // whose face is drawn centred at (392, 74).
    drawEngravedText (g, "CLIP", fonts->getGothicFont (13.0f, 0.22f), textColour.withAlpha (0.7f),
                      { 327.0f, 67.0f, 56.0f, 13.0f }, juce::Justification::centredRight);
}
} // namespace vorn::gui
