#include "CurveModeBadge.h"

#include "GuiConstants.h"

namespace vorn::gui
{
CurveModeBadge::CurveModeBadge()
{
    setInterceptsMouseClicks (false, false);
    setTitle ("Analog curve");
}

void CurveModeBadge::paint (juce::Graphics& g)
{
    // In the product name's colour, dimmed: there to be found, not to be read first.
    g.setColour (accentColour.withMultipliedSaturation (0.75f).withAlpha (0.7f));
    g.setFont (fonts->getGothicFont (10.0f, 0.3f));
    g.drawText ("ANALOG", getLocalBounds().toFloat(), juce::Justification::centredRight, false);
}
} // namespace vorn::gui
