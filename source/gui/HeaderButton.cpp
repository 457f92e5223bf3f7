/*
 * Draws the header's lit-key buttons and wires them for screen readers. drawHeaderButtonFace
 * insets the bounds into an outer bezel and an inner face. It paints that face either lit (a
 * radial display gradient, scanlines, a top sheen and a glow) or dark, and then the letter.
 * HeaderButton paints through it in the accent colour and shows as lit while toggled on or held
 * down. Its accessibility handler reports the toggle state as a checked state and as a read-only
 * value, and its press action triggers a click.
 */
#include "HeaderButton.h"

#include "GuiConstants.h"
#include "ReadOnlyTextValue.h"

namespace vorn::gui
{
namespace
{
// Each side moves in by the given amount, and width and height stop at zero instead of going
// negative. Example: a width of 6 shrunk by 4 gives 0, not -2.
juce::Rectangle<float> shrunk (juce::Rectangle<float> r, float by)
{
    return { r.getX() + by, r.getY() + by, juce::jmax (0.0f, r.getWidth() - 2.0f * by), juce::jmax (0.0f, r.getHeight() - 2.0f * by) };
}

/** The lit key's glow: an elliptical fade from the centre that has faded
    out a pixel inside the button's bounds, so no straight edge of the
    bounds shows around the rounded key. */
void drawGlow (juce::Graphics& g, juce::Colour base, juce::Rectangle<float> b)
{
    // Restores the transform on return, so the vertical squash never reaches the letter drawn
    // after the glow.
    const juce::Graphics::ScopedSaveState saved (g);
    const auto area = b.reduced (1.0f);
    const auto cx = area.getCentreX(), cy = area.getCentreY(), radius = area.getWidth() / 2.0f;
    // Example with 36 x 24 bounds: the area is 34 x 22 and the radius is 17. Scaling y by 22/34
    // about the centre turns the 34 px circle into a 34 x 22 ellipse, whose gradient reaches zero
    // alpha at its rim.
    g.addTransform (juce::AffineTransform::scale (1.0f, area.getHeight() / area.getWidth(), cx, cy));
    g.setGradientFill (juce::ColourGradient (base.withAlpha (0.3f), cx, cy, base.withAlpha (0.0f), cx + radius, cy, true));
    g.fillEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius);
}

void drawActiveFace (juce::Graphics& g, juce::Colour base, juce::Rectangle<float> b, juce::Rectangle<float> i)
{
    const auto icx = i.getCentreX(), icy = i.getCentreY();

    // The display gradient is centred on the face and reaches its darkest at 0.65 of the face's
    // width from the centre.
    juce::ColourGradient display (base.brighter (0.45f), icx, icy, base.withMultipliedBrightness (0.28f), icx + 0.65f * i.getWidth(), icy, true);
    display.addColour (0.55, base.withMultipliedBrightness (0.7f));
    g.setGradientFill (display);
    g.fillRoundedRectangle (i, 1.5f);

    {
        // Scanlines on every second pixel row from one below the face's top, clipped to the
        // rounded face so they stop at its corners.
        const juce::Graphics::ScopedSaveState saved (g);
        juce::Path face;
        face.addRoundedRectangle (i, 1.5f);
        g.reduceClipRegion (face);
        g.setColour (juce::Colour (0x18000000));
        for (auto yy = i.getY() + 1.0f; yy < i.getBottom(); yy += 2.0f)
            g.drawHorizontalLine (static_cast<int> (yy), i.getX(), i.getRight());
    }

    // A sheen that fades out by half the face's height. The glow then covers the full bounds, not
    // only the face.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x26ffc864), icx, i.getY(), juce::Colour (0x00ffc864), icx, i.getY() + i.getHeight() / 2.0f, false));
    g.fillRoundedRectangle (i, 1.5f);

    drawGlow (g, base, b);
}

void drawInactiveFace (juce::Graphics& g, juce::Colour base, bool highlighted, juce::Rectangle<float> i)
{
    g.setColour (juce::Colour (0xff161412));
    g.fillRoundedRectangle (i, 1.5f);

    const auto icx = i.getCentreX(), icy = i.getCentreY();
    // Hover raises the faint inner tint from alpha 0.06 to 0.14.
    g.setGradientFill (juce::ColourGradient (base.withAlpha (highlighted ? 0.14f : 0.06f), icx, icy, base.withAlpha (0.0f), icx, i.getBottom(), true));
    g.fillRoundedRectangle (i, 1.5f);
}

void drawLetter (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour base, bool active,
                 juce::Rectangle<float> b)
{
    g.setFont (font);
    // The text box is rounded to whole pixels for the int overload of drawText, and the glow
    // passes expand it by 2 and 1 px around the same centre.
    const juce::Rectangle<int> r (juce::roundToInt (b.getX()), juce::roundToInt (b.getY()),
                                  juce::roundToInt (b.getWidth()), juce::roundToInt (b.getHeight()));

    if (active)
    {
        g.setColour (juce::Colours::black);
        g.drawText (text, r, juce::Justification::centred, false);
        return;
    }

    // Translucent passes stack into a bright letter with a soft edge.
    g.setColour (base.withAlpha (0.2f));
    // Four passes at alpha 0.2 compound to about 0.59 coverage, and three at 0.42 to about 0.80.
    // The last pass is in the full colour.
    for (auto pass = 0; pass < 4; ++pass)
        g.drawText (text, r.expanded (2), juce::Justification::centred, false);
    g.setColour (base.withAlpha (0.42f));
    for (auto pass = 0; pass < 3; ++pass)
        g.drawText (text, r.expanded (1), juce::Justification::centred, false);
    g.setColour (base);
    g.drawText (text, r, juce::Justification::centred, false);
}
} // namespace

void drawHeaderButtonFace (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour baseColour,
                           bool active, bool highlighted, juce::Rectangle<float> b)
{
    const auto o = shrunk (b, 0.5f);
    // Example with 36 x 24 bounds: o is (0.5, 0.5, 35, 23), the dark bezel is (3.5, 3.5, 29, 17),
    // and the face i is (4.5, 4.5, 27, 15).
    const auto i = shrunk (o, 4.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1e1c1a), o.getCentreX(), o.getY(), juce::Colour (0xff141210), o.getCentreX(), o.getBottom(), false));
    g.fillRoundedRectangle (o, 2.0f);

    g.setColour (juce::Colour (0xcc000000));
    g.fillRoundedRectangle (shrunk (o, 3.0f), 2.5f);

    if (active)
        drawActiveFace (g, baseColour, b, i);
    else
        drawInactiveFace (g, baseColour, highlighted, i);

    drawLetter (g, text, font, baseColour, active, b);
}

namespace
{
class HeaderButtonAccessibilityHandler : public juce::AccessibilityHandler
{
public:
    explicit HeaderButtonAccessibilityHandler (juce::Button& buttonToWrap)
        : juce::AccessibilityHandler (buttonToWrap, juce::AccessibilityRole::button,
                                      juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                                              [&buttonToWrap] { buttonToWrap.triggerClick(); }),
                                      { std::make_unique<ReadOnlyTextValue> ([&buttonToWrap]
                                        { return buttonToWrap.getToggleState() ? "Active" : "Not active"; }) }),
          button (buttonToWrap)
    {
    }

    // Checkable for the screen reader only: the button itself never toggles.
    juce::AccessibleState getCurrentState() const override
    {
        // Always reported as checkable, and as checked exactly when the toggle state is on.
        const auto state = juce::AccessibilityHandler::getCurrentState().withCheckable();
        return button.getToggleState() ? state.withChecked() : state;
    }

    // The screen reader gets the tooltip as help text.
    juce::String getHelp() const override { return button.getTooltip(); }

private:
    // The button owns its accessibility handler, so this reference lives no longer than the
    // button.
    juce::Button& button;
};
} // namespace

HeaderButton::HeaderButton (const juce::String& text)
    : juce::Button (text)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

HeaderButton::~HeaderButton() = default;

std::unique_ptr<juce::AccessibilityHandler> HeaderButton::createAccessibilityHandler()
{
    return std::make_unique<HeaderButtonAccessibilityHandler> (*this);
}

void HeaderButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // A pressed button shows lit while the mouse is down, before its slot is active.
    drawHeaderButtonFace (g, getButtonText(), fonts->getSansFont (12.0f, 0.06f), accentColour,
                          getToggleState() || shouldDrawButtonAsDown, shouldDrawButtonAsHighlighted,
                          getLocalBounds().toFloat());
}
} // namespace vorn::gui
