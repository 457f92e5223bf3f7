#pragma once

#include "SharedFonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vorn::gui
{
/** The editor's static face: textured panel, bevel, divider groove, logo and
    engraved captions. Opaque, drawn once into an image, transparent to the
    mouse. */
class Background : public juce::Component
{
public:
    Background();
    ~Background() override;

    void paint (juce::Graphics&) override;

    /** The textured panel with its bevel and the groove under the header. */
    static void drawPanelBackground (juce::Graphics&);

private:
    void drawLogo (juce::Graphics&) const;
    void drawCaptions (juce::Graphics&) const;

    juce::SharedResourcePointer<SharedFonts> fonts;

    JUCE_DECLARE_NON_COPYABLE (Background)
};
} // namespace vorn::gui
