// Draws the OKU Laboratories logo, as the editor draws it, into a PNG of the
// given height (white on a transparent ground), for icons and documents.
//   vorn-logo FILE.png [HEIGHT]     (default height 264)
#include "gui/Logo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdio>

int main (int argc, char** argv)
{
    const auto height = argc == 3 ? juce::String (argv[2]).getIntValue() : 264;
    if (argc < 2 || argc > 3 || height < 8 || height > 4096)
    {
        std::fprintf (stderr, "usage: vorn-logo FILE.png [HEIGHT (8 to 4096)]\n");
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::SharedResourcePointer<vorn::gui::SharedFonts> fonts;

    using vorn::gui::Logo;
    const auto width = static_cast<int> (std::ceil (static_cast<float> (height) * Logo::designWidth / Logo::designHeight));
    juce::Image logo (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g (logo);
        Logo::draw (g, *fonts, juce::Colours::white, {}, static_cast<float> (height));
    }

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    file.deleteFile();
    juce::FileOutputStream stream (file);

    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (logo, stream))
    {
        std::fprintf (stderr, "vorn-logo: cannot write %s\n", file.getFullPathName().toRawUTF8());
        return 1;
    }

    return 0;
}
