#include "VornAudioProcessorEditor.h"

#include "gui/GuiConstants.h"
#include "processor/VornAudioProcessor.h"

namespace vorn
{
namespace
{
const juce::String webSiteHost (VORN_WEBSITE_HOST);
const juce::String webSiteUrl ("https://" + webSiteHost);
} // namespace

VornAudioProcessorEditor::VornAudioProcessorEditor (VornAudioProcessor& processor,
                                                    juce::AudioProcessorValueTreeState& tree,
                                                    UrlOpener openUrl)
    : juce::AudioProcessorEditor (processor),
      audioProcessor (processor),
      valueTreeState (tree),
      clipLed (processor.clipFlag)
{
    setLookAndFeel (&lookAndFeel);
    setOpaque (true);
    setTitle ("Vorn");

    addAndMakeVisible (content);
    content.setBounds (0, 0, 430, 300);

    content.addAndMakeVisible (background);
    background.setBounds (0, 0, 430, 300);

    addKnobsAndReadouts();
    addClipLedAndSlotButtons();
    addHotSpots (std::move (openUrl));
    content.addChildComponent (curveModeBadge);
    curveModeBadge.setBounds (vorn::gui::curveModeBadgeBounds);
    showCurveMode();
    content.addChildComponent (tooltipWindow);

    setSize (430, 300);
    applyZoom (audioProcessor.getZoomPercent());

    // Right-clicks on the panel itself, not on a control, open the zoom menu.
    content.addMouseListener (this, false);
    startTimerHz (10);
}

void VornAudioProcessorEditor::addKnobsAndReadouts()
{
    using Attachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    content.addAndMakeVisible (skimmingKnob);
    content.addAndMakeVisible (outputKnob);

    // From here on each knob and its parameter follow each other, and the
    // knob has the parameter's range.
    skimmingAttachment = std::make_unique<Attachment> (valueTreeState, "DryWetParam", skimmingKnob);
    outputAttachment = std::make_unique<Attachment> (valueTreeState, "MasterGainParam", outputKnob);

    for (auto* knob : { &skimmingKnob, &outputKnob })
        knob->setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::altModifier);

    // What a screen reader says: the parameter's name and its text with the unit.
    skimmingKnob.setTitle ("Skimming");
    skimmingKnob.setTextValueSuffix (" %");
    outputKnob.setTitle ("Output");
    outputKnob.setTextValueSuffix (" dB");

    skimmingKnob.setTooltip ("Skimming: how much of the Vorn curve is applied.\n"
                             "Drag or scroll to adjust, hold Shift for fine control, double-click to reset.");
    outputKnob.setTooltip ("Output level in dB.\n"
                           "Drag or scroll to adjust, hold Shift for fine control, double-click for 0 dB.");

    skimmingReadout.setTitle ("Skimming value");
    outputReadout.setTitle ("Output value");
    content.addAndMakeVisible (skimmingReadout);
    skimmingReadout.setBounds (vorn::gui::skimmingReadoutBounds);
    content.addAndMakeVisible (outputReadout);
    outputReadout.setBounds (vorn::gui::outputReadoutBounds);

    skimmingKnob.onValueChange = [this] { skimmingReadout.refreshText(); };
    outputKnob.onValueChange = [this] { outputReadout.refreshText(); };

    // The read-outs were made before the attachments gave the knobs their values.
    skimmingReadout.refreshText();
    outputReadout.refreshText();
}

void VornAudioProcessorEditor::addClipLedAndSlotButtons()
{
    content.addAndMakeVisible (clipLed);
    clipLed.setBounds (vorn::gui::clipLedBounds);
    clipLed.setTitle ("Clip lamp");

    // The buttons mirror the processor's active slot, never their click history.
    content.addAndMakeVisible (buttonA);
    buttonA.setClickingTogglesState (false);
    content.addAndMakeVisible (buttonB);
    buttonB.setClickingTogglesState (false);
    buttonA.setBounds (vorn::gui::buttonABounds);
    buttonB.setBounds (vorn::gui::buttonBBounds);

    buttonA.setTitle ("Setting A");
    buttonB.setTitle ("Setting B");
    buttonA.setTooltip ("Setting A. Switch between A and B to compare two settings.");
    buttonB.setTooltip ("Setting B. Switch between A and B to compare two settings.");

    buttonA.onClick = [this] { switchToSlot (0); };
    buttonB.onClick = [this] { switchToSlot (1); };

    showActiveSlot();
}

void VornAudioProcessorEditor::addHotSpots (UrlOpener openUrl)
{
    content.addAndMakeVisible (logoHotSpot);
    logoHotSpot.setBounds (vorn::gui::logoBounds);
    logoHotSpot.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    logoHotSpot.setTooltip (webSiteHost);
    logoHotSpot.onClick = [openUrl] { openUrl (juce::URL (webSiteUrl)); };
    logoHotSpot.setTitle ("OKU Laboratories web site");
    logoHotSpot.setDescription (webSiteUrl);
    logoHotSpot.invalidateAccessibilityHandler();

    // Resting on the product caption shows the version; a click there does nothing.
    content.addAndMakeVisible (versionHotSpot);
    versionHotSpot.setBounds (vorn::gui::versionBounds);
    versionHotSpot.setTooltip ("OKU Laboratories Vorn v" VORN_VERSION_STRING);
}

void VornAudioProcessorEditor::openInDefaultBrowser (const juce::URL& url)
{
    url.launchInDefaultBrowser();
}

void VornAudioProcessorEditor::showActiveSlot()
{
    const auto slot = audioProcessor.getActiveSlot();
    buttonA.setToggleState (slot == 0, juce::dontSendNotification);
    buttonB.setToggleState (slot == 1, juce::dontSendNotification);
}

void VornAudioProcessorEditor::switchToSlot (int slot)
{
    audioProcessor.switchToSlot (slot);
    showActiveSlot();
}

void VornAudioProcessorEditor::showCurveMode()
{
    curveModeBadge.setVisible (audioProcessor.getCurveMode() == CurveMode::analog);
}

void VornAudioProcessorEditor::setCurveMode (CurveMode mode)
{
    audioProcessor.setCurveMode (mode);
    showCurveMode();
}

// Follows slot, mode and zoom changes that do not come through the editor,
// such as a host restoring a state saved with the other slot active.
void VornAudioProcessorEditor::timerCallback()
{
    showActiveSlot();
    showCurveMode();
    if (const auto stored = audioProcessor.getZoomPercent(); stored != zoomPercent)
        applyZoom (stored);
}

void VornAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent != &content || ! e.mods.isPopupMenu())
        return;

    auto menu = createZoomMenu();
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetComponent (content)
                            .withTargetScreenArea (juce::Rectangle<int> (1, 1) + e.getScreenPosition()));
}

juce::PopupMenu VornAudioProcessorEditor::createZoomMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);
    for (const auto percent : { 100, 125, 150, 175, 200 })
    {
        juce::PopupMenu::Item item (juce::String (percent) + " %");
        item.setTicked (percent == zoomPercent);
        item.setAction ([safeThis = juce::Component::SafePointer<VornAudioProcessorEditor> (this), percent]
                        {
                            if (safeThis != nullptr)
                                safeThis->setZoomPercent (percent);
                        });
        menu.addItem (std::move (item));
    }

    menu.addSeparator();
    menu.addSectionHeader ("Curve");
    const auto currentMode = audioProcessor.getCurveMode();
    for (const auto& [mode, name] : { std::pair { CurveMode::classic, "Classic" }, std::pair { CurveMode::analog, "Analog" } })
    {
        juce::PopupMenu::Item item (name);
        item.setTicked (mode == currentMode);
        item.setAction ([safeThis = juce::Component::SafePointer<VornAudioProcessorEditor> (this), mode = mode] {
            if (safeThis != nullptr)
                safeThis->setCurveMode (mode);
        });
        menu.addItem (std::move (item));
    }
    return menu;
}

void VornAudioProcessorEditor::setZoomPercent (int percent)
{
    if (! VornAudioProcessor::isZoomStep (percent))
        return;

    audioProcessor.setZoomPercent (percent);
    applyZoom (percent);
}

// The content keeps its 430 x 300 coordinates and is drawn through a scale:
// every face, the buffered background included, renders anew at the new
// scale, and hit areas, tips and text fields scale with it. At 100 % the
// content has no transform at all.
void VornAudioProcessorEditor::applyZoom (int percent)
{
    zoomPercent = percent;
    const auto scale = static_cast<float> (percent) / 100.0f;
    content.setTransform (percent == 100 ? juce::AffineTransform() : juce::AffineTransform::scale (scale));
    // Whole pixels: a fractional edge is cut rather than showing the editor's fill.
    setSize (static_cast<int> (430.0f * scale), static_cast<int> (300.0f * scale));
}

VornAudioProcessorEditor::~VornAudioProcessorEditor()
{
    stopTimer();
    content.removeMouseListener (this);
    // An open zoom menu draws with the look-and-feel that goes with the editor.
    juce::PopupMenu::dismissAllActiveMenus();

    // No attachment may outlive its knob, nor act on one half torn down.
    skimmingAttachment.reset();
    outputAttachment.reset();

    // The look-and-feel is a member: no component may still point at it when
    // the members go.
    setLookAndFeel (nullptr);
}

void VornAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (vorn::gui::backgroundColour);
}

void VornAudioProcessorEditor::resized() {}
} // namespace vorn
