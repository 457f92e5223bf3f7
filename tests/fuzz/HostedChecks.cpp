/*
 * Checks a plug-in seen only through JUCE's generic AudioPluginInstance interface, for the targets
 * that load the built bundles. loadedOnce builds and prepares the instance on the first call and
 * returns that same instance on every later call, so it carries state from one input to the next.
 * setKnownSettings gives each input the same baseline. The expect functions then read the
 * parameters, round-trip the saved state and run one block of audio. expectSoundAfterLoad runs
 * them in that order.
 */
#include "HostedChecks.h"

#include "FuzzTarget.h"
#include "HostedPlugin.h"

#include <cmath>
#include <cstring>

namespace vorn::fuzz::hosted_checks
{
juce::AudioPluginInstance& loadedOnce (std::unique_ptr<HostedPlugin>& held, HostedPlugin (*load)(), const juce::String& binary)
{
    // The caller owns held, and null means nothing is loaded yet; a load that yields no instance
    // ends the process rather than fuzzing without a plug-in.
    if (held == nullptr)
    {
        held = std::make_unique<HostedPlugin> (load());
        if (held->instance == nullptr)
        {
            std::fprintf (stderr, "cannot load %s\n", binary.toRawUTF8());
            std::abort();
        }
        held->instance->enableAllBuses();
        // 64 frames is also the block that expectFiniteOutput processes.
        held->instance->prepareToPlay (48000.0, 64);
    }
    return *held->instance;
}

juce::MemoryBlock saved (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock block;
    instance.getStateInformation (block);
    return block;
}

void expectParametersInRange (juce::AudioPluginInstance& instance)
{
    for (auto* parameter : instance.getParameters())
    {
        const auto value = parameter->getValue();
        VORN_FUZZ_EXPECT (std::isfinite (value) && value >= 0.0f && value <= 1.0f);
    }
}

void expectSavedStateIsAFixedPoint (juce::AudioPluginInstance& instance)
{
    const auto first = saved (instance);
    // setStateInformation takes an int size, so the block's size is narrowed here.
    instance.setStateInformation (first.getData(), static_cast<int> (first.getSize()));
    VORN_FUZZ_EXPECT (saved (instance) == first);
}

void expectFiniteOutput (juce::AudioPluginInstance& instance)
{
    constexpr int frames = 64;
    juce::AudioBuffer<float> buffer (2, frames);
    // A fixed seed gives every input the same noise, so a failing input replays the same way.
    juce::Random random (1);
    for (auto channel = 0; channel < 2; ++channel)
        for (auto i = 0; i < frames; ++i)
            buffer.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);

    juce::MidiBuffer midi;
    instance.processBlock (buffer, midi);

    for (auto channel = 0; channel < 2; ++channel)
        for (auto i = 0; i < frames; ++i)
            VORN_FUZZ_EXPECT (std::isfinite (buffer.getSample (channel, i)));
}

void expectSoundAfterLoad (juce::AudioPluginInstance& instance)
{
    expectParametersInRange (instance);
    expectSavedStateIsAFixedPoint (instance);
    // Checked again, because the reload in the round trip may itself change values.
    expectParametersInRange (instance);
    expectFiniteOutput (instance);
}

void setKnownSettings (juce::AudioPluginInstance& instance)
{
    for (auto* parameter : instance.getParameters())
    {
        if (parameter->getName (64) == "Skimming")
            parameter->setValueNotifyingHost (0.37f);
        else if (parameter->getName (64) == "Output")
            parameter->setValueNotifyingHost ((-6.5f + 24.0f) / 24.0f);
        else
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
    }
}

bool contains (const juce::MemoryBlock& bytes, const char* text)
{
    const auto length = std::strlen (text);
    const auto* data = static_cast<const char*> (bytes.getData());
    // The size check first rules out any search when the block is shorter than the text.
    return bytes.getSize() >= length
        && std::search (data, data + bytes.getSize(), text, text + length) != data + bytes.getSize();
}
} // namespace vorn::fuzz::hosted_checks
