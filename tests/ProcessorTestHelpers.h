/*
 * Helpers shared by the processor tests. They set parameters by their plain values, put the same
 * channel set on input and output, make seeded noise and run one block with an empty MIDI buffer.
 * ReferenceWetPath copies the banks of a freshly prepared VornCurve and adds its own high-pass, so
 * a test can compare the processor's wet output with a chain whose state the processor never
 * touches.
 */
#pragma once

#include "CurveTestHelpers.h"
#include "curve/PortableCoefficients.h"
#include "processor/VornAudioProcessor.h"

namespace processor_test
{
// The id must name an existing parameter. The plain value goes through the parameter's own range
// to 0..1, and the change is announced to the host and to listeners.
inline void setPlainValue (vorn::VornAudioProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

inline void setSkimming (vorn::VornAudioProcessor& processor, float fraction) { setPlainValue (processor, "DryWetParam", fraction); }
inline void setOutputDb (vorn::VornAudioProcessor& processor, float decibels) { setPlainValue (processor, "MasterGainParam", decibels); }

inline void useLayout (vorn::VornAudioProcessor& processor, const juce::AudioChannelSet& set)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    processor.setBusesLayout (layout);
}

// Samples are uniform in [-level, level): nextFloat lies in [0, 1), so 2x - 1 lies in [-1, 1); for
// the default 0.5 that is [-0.5, 0.5). The same seed always gives the same buffer.
inline juce::AudioBuffer<float> noise (int channels, int samples, int seed, float level = 0.5f)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, samples);
    for (auto c = 0; c < channels; ++c)
        for (auto i = 0; i < samples; ++i)
            buffer.setSample (c, i, level * (random.nextFloat() * 2.0f - 1.0f));
    return buffer;
}

inline void process (vorn::VornAudioProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

/** The wet path built independently of the processor's chain: the curve's
    five section banks run one after the other, then a 120 Hz Butterworth
    high-pass per channel as the framework's filter. */
struct ReferenceWetPath
{
    // Copies each bank so that the reference keeps its own filter state. Both high-pass filters
    // share one coefficient object, and each is prepared for a single channel.
    explicit ReferenceWetPath (double rate, int blockSize)
    {
        vorn::VornCurve curve;
        curve.prepare (rate, blockSize);
        for (const auto* bank : curve.banks())
            stages.push_back (*bank);

        juce::dsp::IIR::Coefficients<float>::Ptr coefficients (new juce::dsp::IIR::Coefficients<float>());
        *coefficients = vorn::PortableCoefficients::highPass (rate, 120.0f);
        for (auto& filter : highPass)
        {
            filter.coefficients = coefficients;
            filter.prepare ({ rate, static_cast<juce::uint32> (blockSize), 1 });
        }
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        for (auto& stage : stages)
            stage.process (buffer);
        // Only the first two channels are high-passed, one filter per channel of a stereo buffer.
        for (auto c = 0; c < juce::jmin (2, buffer.getNumChannels()); ++c)
        {
            juce::dsp::AudioBlock<float> block (buffer);
            auto channel = block.getSingleChannelBlock (static_cast<size_t> (c));
            highPass[static_cast<size_t> (c)].process (juce::dsp::ProcessContextReplacing<float> (channel));
        }
    }

    std::vector<vorn::FilterSectionBank> stages;
    std::array<juce::dsp::IIR::Filter<float>, 2> highPass;
};
} // namespace processor_test
