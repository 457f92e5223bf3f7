// Draws the OKU Laboratories logo, as the editor draws it, into a PNG of the
// given height (white on a transparent ground), for documents; or Vorn's app
// icon, the logo's mark lit on a dark tile like the editor's panel.
//   vorn-logo FILE.png [HEIGHT]        (default height 264)
//   vorn-logo --icon FILE.png SIZE
#include "gui/GuiConstants.h"
#include "gui/Logo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdio>

namespace
{
using vorn::gui::Logo;

juce::Image logoImage (int height)
{
    const juce::SharedResourcePointer<vorn::gui::SharedFonts> fonts;
    const auto width = static_cast<int> (std::ceil (static_cast<float> (height) * Logo::designWidth / Logo::designHeight));
    juce::Image logo (juce::Image::ARGB, width, height, true);
    juce::Graphics g (logo);
    Logo::draw (g, *fonts, juce::Colours::white, {}, static_cast<float> (height));
    return logo;
}

/** A rounded tile shaded like the panel, with a faint rim, and the mark in
    the panel's accent green over a soft glow of the same colour. */
juce::Image iconImage (int size)
{
    juce::Image icon (juce::Image::ARGB, size, size, true);
    juce::Graphics g (icon);
    const auto side = static_cast<float> (size);
    const auto tile = juce::Rectangle<float> (side, side).reduced (side * 0.06f);
    const auto corner = side * 0.18f;

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff34383b), tile.getY(), juce::Colour (0xff1b1d1f), tile.getBottom()));
    g.fillRoundedRectangle (tile, corner);
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.drawRoundedRectangle (tile.reduced (side * 0.005f), corner, std::max (1.0f, side * 0.01f));

    const auto mark = tile.withSizeKeepingCentre (tile.getWidth() * 0.62f, tile.getWidth() * 0.62f);
    juce::Image glow (juce::Image::ARGB, size, size, true);
    {
        juce::Graphics glowGraphics (glow);
        Logo::drawMark (glowGraphics, vorn::gui::accentColour.withAlpha (0.55f), mark);
    }
    juce::ImageConvolutionKernel blur (std::max (3, size / 24) | 1);
    blur.createGaussianBlur (static_cast<float> (size) / 64.0f);
    blur.applyToImage (glow, glow, glow.getBounds());
    g.drawImageAt (glow, 0, 0);

    Logo::drawMark (g, vorn::gui::accentColour, mark);
    return icon;
}

bool writePng (const juce::Image& image, const char* path)
{
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    file.deleteFile();
    juce::FileOutputStream stream (file);
    if (stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream))
        return true;

    std::fprintf (stderr, "vorn-logo: cannot write %s\n", file.getFullPathName().toRawUTF8());
    return false;
}

int usage()
{
    std::fprintf (stderr, "usage: vorn-logo FILE.png [HEIGHT (8 to 4096)]\n"
                          "       vorn-logo --icon FILE.png SIZE (16 to 1024)\n");
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;

    if (argc >= 2 && juce::String (argv[1]) == "--icon")
    {
        const auto size = argc == 4 ? juce::String (argv[3]).getIntValue() : 0;
        if (size < 16 || size > 1024)
            return usage();
        return writePng (iconImage (size), argv[2]) ? 0 : 1;
    }

    const auto height = argc == 3 ? juce::String (argv[2]).getIntValue() : 264;
    if (argc < 2 || argc > 3 || height < 8 || height > 4096)
        return usage();
    return writePng (logoImage (height), argv[1]) ? 0 : 1;
}
