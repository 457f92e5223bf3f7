/*
 * Shows a slider's value on a hand-drawn recessed plate and lets the value be typed. refreshText
 * copies the slider's value into the label in canonical form, and paint draws that text itself. A
 * double-click makes the label build a NumberField through createEditorComponent, which
 * editorShown then restricts and selects. On commit, textWasEdited parses the text with
 * valueForText, sets the slider inside one change gesture and reformats the text.
 */
#include "Readout.h"

#include "GuiConstants.h"
#include "ReadOnlyTextValue.h"
#include "state/NumberText.h"

namespace vorn::gui
{
namespace
{
juce::Font valueFont (const SharedFonts& fonts) { return fonts.getGothicFont (16.0f, 0.06f); }
juce::Font unitFont (const SharedFonts& fonts) { return fonts.getGothicFont (11.0f, 0.06f); }

// NumberField's refusal test and the field's input restrictions both use this set, so a comma can
// be typed and is later read as a decimal point.
const juce::String acceptedCharacters ("-0123456789.,");

/** The read-out's text field: a key it refuses (a letter, say) leaves the
    selected value in place instead of deleting it. */
class NumberField : public juce::TextEditor
{
public:
    // Text with no accepted character at all, such as "a", returns before the base class runs, so
    // the selection survives. Empty text, and text holding at least one accepted character, goes
    // on to the base unchanged.
    void insertTextAtCaret (const juce::String& text) override
    {
        if (text.isNotEmpty() && text.retainCharacters (acceptedCharacters).isEmpty())
            return;

        juce::TextEditor::insertTextAtCaret (text);
    }
};

// Lays the text out from x at the given baseline rather than fitting it in a box, so the halo
// passes land at exact offsets from the final pass.
void drawGlyphs (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour, float x, float baseline)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, x, baseline);
    g.setColour (colour);
    glyphs.draw (g);
}
} // namespace

Readout::Readout (juce::Slider& sliderToShow, Unit unitToShow)
    : juce::Label ({}, {}),
      slider (sliderToShow),
      unit (unitToShow)
{
    // Losing focus commits what was typed rather than throwing it away.
    setEditable (false, true, false);
    setJustificationType (juce::Justification::centred);
    setFont (valueFont (*fonts));

    // The label's own text drawing is replaced by paint(); the outline colour
    // is copied onto the inline editor, which thus shows none.
    setColour (juce::Label::textColourId, juce::Colours::transparentBlack);
    setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);

    setMouseCursor (juce::MouseCursor::IBeamCursor);
    setTooltip ("Double-click to type a value");
    refreshText();
}

Readout::~Readout() = default;

// Gives "37%" but "-6.5 dB": only decibels get a space.
juce::String Readout::unitText (Unit unitToShow) { return unitToShow == Unit::percentage ? "%" : " dB"; }

// For example, -0.04 becomes "0.0", -6.46 becomes "-6.5", and a percentage of 0.374 becomes "37".
juce::String Readout::textForValue (double value, Unit unitToShow)
{
    if (unitToShow == Unit::decibels)
        return value > -0.05 ? juce::String ("0.0") : juce::String (value, 1);

    return juce::String (juce::roundToInt (value * 100.0));
}

// Examples: "12,5" as a percentage reads 12.5 and gives 0.125; "150" clamps to 1.0 whatever the
// minimum and maximum are; "-80" in decibels with a minimum of -60 gives -60. The digit check
// turns away "-" or "." before any parsing.
std::optional<double> Readout::valueForText (const juce::String& text, Unit unitToShow, double minimum, double maximum)
{
    if (! text.containsAnyOf ("0123456789"))
        return std::nullopt;

    const auto number = NumberText::leading (text.replaceCharacter (',', '.'));
    if (! number)
        return std::nullopt;
    const auto typed = *number;

    if (unitToShow == Unit::decibels)
        return juce::jlimit (minimum, maximum, typed);

    return juce::jlimit (0.0, 1.0, typed / 100.0);
}

// dontSendNotification keeps the label from treating this as an edit. The repaint is needed
// because paint, not the label, draws the text.
void Readout::refreshText()
{
    setText (textForValue (slider.getValue(), unit), juce::dontSendNotification);
    repaint();
}

void Readout::textWasEdited()
{
    // Text without a number changes nothing, as Escape would.
    if (const auto value = valueForText (getText (false), unit, slider.getMinimum(), slider.getMaximum()))
    {
        // One committed value is one change gesture for the host.
        const juce::Slider::ScopedDragNotification gesture (slider);
        // Synchronous, so listeners get the new value while the gesture is still open; the gesture
        // ends when the scope closes.
        slider.setValue (*value, juce::sendNotificationSync);
    }

    // The text goes back to the canonical form even when the value did not change.
    refreshText();
}

// The label takes ownership of the returned editor. Only the three editing colours the label has
// explicitly set are carried over to their editor counterparts.
juce::TextEditor* Readout::createEditorComponent()
{
    // As the label makes its field, but of the read-out's own kind.
    auto* field = new NumberField();
    field->applyFontToAllText (getLookAndFeel().getLabelFont (*this));
    copyAllExplicitColoursTo (*field);
    for (const auto& [labelColour, fieldColour] : { std::pair { textWhenEditingColourId, juce::TextEditor::textColourId },
                                                    std::pair { backgroundWhenEditingColourId, juce::TextEditor::backgroundColourId },
                                                    std::pair { outlineWhenEditingColourId, juce::TextEditor::focusedOutlineColourId } })
        if (isColourSpecified (labelColour))
            field->setColour (fieldColour, findColour (labelColour));
    return field;
}

void Readout::editorShown (juce::TextEditor* editor)
{
    editor->setJustification (juce::Justification::centred);
    editor->setFont (valueFont (*fonts));
    // Six characters fit a value such as "-100.5". Selecting everything lets the first keystroke
    // replace the shown value.
    editor->setInputRestrictions (6, acceptedCharacters);
    editor->selectAll();
}

// The reported value joins text and unit, for example "37%" or "-6.5 dB".
std::unique_ptr<juce::AccessibilityHandler> Readout::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::label,
        juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [this] { showEditor(); }),
        juce::AccessibilityHandler::Interfaces { std::make_unique<ReadOnlyTextValue> ([this] { return getText() + unitText (unit); }) });
}

void Readout::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    drawPlate (g, bounds);

    // While the field is open, the drawn number is skipped so it does not show beneath the typed
    // text.
    if (! isBeingEdited())
        drawValueText (g, bounds);
}

// Layers, each drawn over the last: a vertical gradient body, a one-pixel top highlight inset 2 px
// from the sides, a dark inset 2 px in, the well 3 px in, and a faint accent glow from the well's
// centre. The jmax calls keep the well from getting a negative size below 6 px.
void Readout::drawPlate (juce::Graphics& g, juce::Rectangle<float> b) const
{
    const auto x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1e1c1a), x + w / 2.0f, y, juce::Colour (0xff141210), x + w / 2.0f, y + h, false));
    g.fillRoundedRectangle (b, 2.0f);

    g.setColour (juce::Colours::white.withAlpha (0.05f));
    g.fillRect (juce::Rectangle<float> (x + 2.0f, y, w - 4.0f, 1.0f));

    g.setColour (juce::Colour (0xcc000000));
    g.fillRoundedRectangle ({ x + 2.0f, y + 2.0f, w - 4.0f, h - 4.0f }, 2.5f);

    const juce::Rectangle<float> well (x + 3.0f, y + 3.0f, juce::jmax (0.0f, w - 6.0f), juce::jmax (0.0f, h - 6.0f));
    g.setColour (juce::Colour (0xff0d0c0b));
    g.fillRoundedRectangle (well, 1.5f);

    g.setGradientFill (juce::ColourGradient (accentColour.withAlpha (0.05f), well.getCentreX(), well.getCentreY(),
                                             accentColour.withAlpha (0.0f), well.getCentreX(), well.getBottom(), true));
    g.fillRoundedRectangle (well, 1.5f);
}

void Readout::drawValueText (juce::Graphics& g, juce::Rectangle<float> b) const
{
    const auto numberFont = valueFont (*fonts);
    const auto smallFont = unitFont (*fonts);
    const auto text = getText();
    const auto unitString = unitText (unit);

    // Number and unit centred together, one pixel apart.
    const auto w1 = SharedFonts::getTextWidth (numberFont, text);
    const auto w2 = SharedFonts::getTextWidth (smallFont, unitString);
    // Worked example: with the number 20 px wide, the unit 8 px wide and the centre at 50, xText
    // is 50 - 29 / 2 = 35.5 and xUnit is 56.5.
    const auto xText = b.getCentreX() - (w1 + 1.0f + w2) / 2.0f;
    const auto xUnit = xText + w1 + 1.0f;
    const auto baseline = b.getY() + b.getHeight() / 2.0f + 4.48f;

    // A soft halo 0.8 px around the glyphs, then the glyphs themselves.
    const auto textHalo = accentColour.withAlpha (0.12f);
    const auto unitHalo = accentColour.withAlpha (0.07f);
    const std::pair<float, float> haloOffsets[] { { -0.8f, 0.0f }, { 0.8f, 0.0f }, { 0.0f, -0.8f }, { 0.0f, 0.8f } };

    // The four halo passes come first, so the full-strength glyphs are drawn over them.
    for (const auto& [dx, dy] : haloOffsets)
    {
        drawGlyphs (g, text, numberFont, textHalo, xText + dx, baseline + dy);
        drawGlyphs (g, unitString, smallFont, unitHalo, xUnit + dx, baseline + dy);
    }

    drawGlyphs (g, text, numberFont, valueColour, xText, baseline);
    drawGlyphs (g, unitString, smallFont, valueColour.withAlpha (0.6f), xUnit, baseline);
}
} // namespace vorn::gui
