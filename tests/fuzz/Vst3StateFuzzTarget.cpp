// The state a VST3 host hands the built plug-in: the input is the stream
// given to the component's setState, through JUCE's VST3 host, so the
// format wrapper's own framing (its private data at the end) is read first.
#include "FuzzTarget.h"
#include "HostedChecks.h"
#include "HostedPlugin.h"

namespace
{
using namespace vorn::fuzz;
using namespace vorn::fuzz::hosted_checks;

/** The plug-in, loaded once; a replay unloads it before the framework shuts
    down, a fuzzer keeps it to the end. */
std::unique_ptr<HostedPlugin>& loaded()
{
    static auto* const held = new std::unique_ptr<HostedPlugin>();
    return *held;
}

juce::AudioPluginInstance& plugin()
{
    return loadedOnce (loaded(), HostedPlugin::loadVst3, HostedPlugin::vst3Binary());
}

juce::MemoryBlock componentStreamOf (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock stream;
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize())))
        if (const auto* component = xml->getChildByName ("IComponent"))
            stream.fromBase64Encoding (component->getAllSubText());
    return stream;
}

void run (const std::uint8_t* data, std::size_t size)
{
    auto& instance = plugin();
    setKnownSettings (instance);
    const auto before = saved (instance);

    const juce::MemoryBlock stream (data, size);
    const auto hostState = HostedPlugin::vst3StateWithComponentStream (stream);
    instance.setStateInformation (hostState.getData(), static_cast<int> (hostState.getSize()));

    // Without Vorn's tree or the wrapper's private data in it, nothing may change.
    if (! contains (stream, "OKUVORNSETTINGS") && ! contains (stream, "JUCEPrivateData"))
        VORN_FUZZ_EXPECT (saved (instance) == before);

    expectSoundAfterLoad (instance);
}

Seed streamAfter (const char* name, float skimming, float output)
{
    auto& instance = plugin();
    setKnownSettings (instance);
    for (auto* parameter : instance.getParameters())
    {
        if (parameter->getName (64) == "Skimming")
            parameter->setValueNotifyingHost (skimming);
        else if (parameter->getName (64) == "Output")
            parameter->setValueNotifyingHost (output);
    }
    return { name, componentStreamOf (saved (instance)) };
}

std::vector<Seed> seeds()
{
    return { streamAfter ("defaults", 1.0f, 1.0f), streamAfter ("settings", 0.37f, 0.73f), streamAfter ("extremes", 0.0f, 0.0f) };
}

[[maybe_unused]] const bool registered = addTarget ({ "vst3_state", run, seeds, [] { plugin(); }, [] { loaded().reset(); } });
} // namespace
