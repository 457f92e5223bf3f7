#pragma once

#include "SharedFonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vorn::gui
{
/** The small "ANALOG" under the product name that says the Analog curve is
    on. The editor shows it only then; it takes no clicks, so a right-click
    on it opens the panel's menu as anywhere on the panel. */
class CurveModeBadge : public juce::Component
{
public:
    CurveModeBadge();

    void paint (juce::Graphics&) override;

private:
    juce::SharedResourcePointer<SharedFonts> fonts;

    JUCE_DECLARE_NON_COPYABLE (CurveModeBadge)
};
} // namespace vorn::gui
