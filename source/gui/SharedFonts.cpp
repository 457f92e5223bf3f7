/*
 * Builds three typefaces once from font data embedded in the binary. It turns them into juce::Font
 * objects of a requested height and extra kerning, using the JUCE 8 options API or the older
 * setters, chosen at compile time.
 */
#include "SharedFonts.h"

#include "VornResources.h"

namespace vorn::gui
{
SharedFonts::SharedFonts()
    : gothic (juce::Typeface::createSystemTypefaceFor (vorn_resources::BarlowCondensedRegular_ttf,
                                                       static_cast<size_t> (vorn_resources::BarlowCondensedRegular_ttfSize))),
      gothicLight (juce::Typeface::createSystemTypefaceFor (vorn_resources::BarlowCondensedLight_ttf,
                                                            static_cast<size_t> (vorn_resources::BarlowCondensedLight_ttfSize))),
      sans (juce::Typeface::createSystemTypefaceFor (vorn_resources::BarlowMedium_ttf,
                                                     static_cast<size_t> (vorn_resources::BarlowMedium_ttfSize)))
{
}

juce::Font SharedFonts::getGothicFont (float height, float extraKerning) const { return makeFont (gothic, height, extraKerning); }
juce::Font SharedFonts::getGothicLightFont (float height, float extraKerning) const { return makeFont (gothicLight, height, extraKerning); }
juce::Font SharedFonts::getSansFont (float height, float extraKerning) const { return makeFont (sans, height, extraKerning); }

// Lays the text out from x = 0 and takes the right edge of all its glyphs, whitespace included, so
// a trailing space still counts toward the width.
float SharedFonts::getTextWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getRight();
}

// Both branches give a font with the same typeface, height and kerning factor.
juce::Font SharedFonts::makeFont (const juce::Typeface::Ptr& typeface, float height, float extraKerning)
{
#if JUCE_MAJOR_VERSION >= 8
    // JUCE 8 describes a font by its options; the typeface constructor is deprecated.
    return juce::Font (juce::FontOptions (typeface).withHeight (height).withKerningFactor (extraKerning));
#else
    juce::Font font (typeface);
    font.setHeight (height);
    font.setExtraKerningFactor (extraKerning);
    return font;
#endif
}
} // namespace vorn::gui
