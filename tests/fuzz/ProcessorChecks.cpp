/*
 * Checks a VornAudioProcessor directly after each fuzz input. setKnownSettings first wipes
 * whatever the last input left behind, then stores distinct values in both slots and a zoom. After
 * the load, expectSoundAfterLoad checks that the settings are in range, that saving, loading and
 * saving again gives the same bytes, that they are still in range, and that one block of
 * two-channel audio comes out finite.
 */
#include "ProcessorChecks.h"

#include "FuzzTarget.h"

#include <cmath>

using namespace vorn;

namespace vorn::fuzz::processor_checks
{
namespace
{
// value is in plain units, which convertTo0to1 maps through the parameter's own range. The result
// of getParameter is used without a check, so id must name an existing parameter.
void setPlain (VornAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// isfinite comes first, so NaN and infinities fail even when a bound check alone would not catch
// them.
bool isBetween (float value, float low, float high) { return std::isfinite (value) && value >= low && value <= high; }
} // namespace

void setKnownSettings (VornAudioProcessor& processor)
{
    // From a fresh tree, so that nothing of the last input remains.
    VornAudioProcessor fresh;
    // A new processor's saved state resets the slots and the zoom as well as the parameters.
    const auto blank = saved (fresh);
    processor.setStateInformation (blank.getData(), static_cast<int> (blank.getSize()));

    setPlain (processor, "DryWetParam", 0.8f);
    setPlain (processor, "MasterGainParam", -3.0f);
    // Values set before this call and after it differ, so the saved state holds two slots that are
    // not alike.
    processor.switchToSlot (1);
    setPlain (processor, "DryWetParam", 0.37f);
    setPlain (processor, "MasterGainParam", -6.5f);
    processor.setZoomPercent (150);
}

juce::MemoryBlock saved (VornAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void expectSettingsInRange (VornAudioProcessor& processor)
{
    for (const auto* id : { "DryWetParam", "MasterGainParam" })
        VORN_FUZZ_EXPECT (isBetween (processor.parameters.getParameter (id)->getValue(), 0.0f, 1.0f));

    // The raw values are in plain units, so gain is bounded by its dB range. The normalised values
    // above are bounded by 0 to 1.
    VORN_FUZZ_EXPECT (isBetween (processor.parameters.getRawParameterValue ("DryWetParam")->load(), 0.0f, 1.0f));
    VORN_FUZZ_EXPECT (isBetween (processor.parameters.getRawParameterValue ("MasterGainParam")->load(), -24.0f, 0.0f));

    const auto slot = processor.getActiveSlot();
    VORN_FUZZ_EXPECT (slot == 0 || slot == 1);
    VORN_FUZZ_EXPECT (VornAudioProcessor::isZoomStep (processor.getZoomPercent()));
}

void expectSavedStateIsAFixedPoint (VornAudioProcessor& processor)
{
    const auto first = saved (processor);
    // What the processor saves must itself pass isLoadableState. If it did not, the reload below
    // would be refused and the comparison would prove nothing.
    VORN_FUZZ_EXPECT (VornAudioProcessor::isLoadableState (first.getData(), static_cast<int> (first.getSize())));

    processor.setStateInformation (first.getData(), static_cast<int> (first.getSize()));
    VORN_FUZZ_EXPECT (saved (processor) == first);
}

void expectFiniteOutput (juce::AudioProcessor& processor, int numChannels)
{
    constexpr int frames = 64;
    juce::AudioBuffer<float> buffer (numChannels, frames);
    // The same seed on every call makes a failing input replay exactly.
    juce::Random random (1);
    for (auto channel = 0; channel < numChannels; ++channel)
        for (auto i = 0; i < frames; ++i)
            buffer.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);

    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    for (auto channel = 0; channel < numChannels; ++channel)
        for (auto i = 0; i < frames; ++i)
            VORN_FUZZ_EXPECT (std::isfinite (buffer.getSample (channel, i)));
}

void expectSoundAfterLoad (VornAudioProcessor& processor)
{
    expectSettingsInRange (processor);
    expectSavedStateIsAFixedPoint (processor);
    expectSettingsInRange (processor);
    expectFiniteOutput (processor, 2);
}
} // namespace vorn::fuzz::processor_checks
