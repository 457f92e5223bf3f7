#pragma once

#include "gui/Background.h"
#include "gui/ClipLed.h"
#include "gui/CurveModeBadge.h"
#include "gui/HeaderButton.h"
#include "gui/HotSpot.h"
#include "gui/Knob.h"
#include "gui/LookAndFeel.h"
#include "gui/Readout.h"

#include "curve/CurveMode.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vorn
{
class VornAudioProcessor;

/** Vorn's window: a fixed 430 x 300 panel drawn in Vorn's own look. */
class VornAudioProcessorEditor : public juce::AudioProcessorEditor,
                                 public juce::Timer
{
public:
    /** What a click on the logo does with the maker's web address. */
    using UrlOpener = std::function<void (const juce::URL&)>;

    VornAudioProcessorEditor (VornAudioProcessor&, juce::AudioProcessorValueTreeState&,
                              UrlOpener openUrl = openInDefaultBrowser);
    ~VornAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    static void openInDefaultBrowser (const juce::URL&);

    void mouseDown (const juce::MouseEvent&) override;

    /** The menu a right-click on the panel opens: the zoom steps, 100 % to
        200 %, then the curve's modes, the current step and mode ticked;
        choosing one takes effect at once. */
    juce::PopupMenu createZoomMenu();

    /** Draws the panel at the given zoom (a step of the menu) and sizes the
        window to it. */
    void setZoomPercent (int percent);
    int getZoomPercent() const { return zoomPercent; }

    /** Sets the curve's mode and shows whether it is Analog. */
    void setCurveMode (CurveMode mode);

private:
    void timerCallback() override;
    void applyZoom (int percent);

    void addKnobsAndReadouts();
    void addClipLedAndSlotButtons();
    void addHotSpots (UrlOpener openUrl);
    void showActiveSlot();
    void showCurveMode();
    void switchToSlot (int slot);

    VornAudioProcessor& audioProcessor;
    juce::AudioProcessorValueTreeState& valueTreeState;

    vorn::gui::LookAndFeel lookAndFeel;
    juce::Component content;
    vorn::gui::Background background;
    vorn::gui::Knob skimmingKnob { 120.0f, 176.0f, 56.0f };
    vorn::gui::Knob outputKnob { 319.0f, 176.0f, 40.0f };
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> skimmingAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> outputAttachment;
    vorn::gui::Readout skimmingReadout { skimmingKnob, vorn::gui::Readout::Unit::percentage };
    vorn::gui::Readout outputReadout { outputKnob, vorn::gui::Readout::Unit::decibels };
    vorn::gui::ClipLed clipLed;
    vorn::gui::HeaderButton buttonA { "A" };
    vorn::gui::HeaderButton buttonB { "B" };
    vorn::gui::HotSpot logoHotSpot;
    vorn::gui::HotSpot versionHotSpot;
    vorn::gui::CurveModeBadge curveModeBadge;
    // The content's topmost child (added last), so that the tips zoom with the panel.
    juce::TooltipWindow tooltipWindow { nullptr, 700 };
    int zoomPercent = 100;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornAudioProcessorEditor)
};
} // namespace vorn
