// The state an LV2 host hands the built plug-in: JUCE's LV2 host restores a
// saved preset whose state string is the input, either as the text itself
// (an odd first byte) or as the wrapper's own encoding of the remaining
// bytes (an even one), so that the fuzzer reaches both the wrapper's
// decoding and the processor's tree behind it.
#include "FuzzTarget.h"
#include "HostedChecks.h"
#include "HostedPlugin.h"
#include "state/Base64Text.h"

using namespace vorn;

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
    return loadedOnce (loaded(), HostedPlugin::loadLv2, HostedPlugin::lv2Binary());
}

/** The host's saved preset, split around its state string. */
struct Preset
{
    juce::String before, after;
};

const Preset& presetTemplate()
{
    static const Preset preset = [] {
        const auto text = saved (plugin()).toString();
        const juce::String key (":StateString> \"");
        const auto start = text.indexOf (key) + key.length();
        return Preset { text.substring (0, start), text.substring (text.indexOfChar (start, '"')) };
    }();
    return preset;
}

/** The text as a Turtle string may hold it. */
juce::String escaped (const juce::String& text)
{
    return text.replace ("\\", "\\\\").replace ("\"", "\\\"").replace ("\n", "\\n").replace ("\r", "\\r");
}

juce::MemoryBlock presetWithStateString (const juce::String& stateString)
{
    const auto& preset = presetTemplate();
    const auto document = preset.before + escaped (stateString) + preset.after;
    return { document.toRawUTF8(), document.getNumBytesAsUTF8() };
}

void run (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return;

    auto& instance = plugin();
    setKnownSettings (instance);
    const auto before = saved (instance);

    const juce::MemoryBlock rest (data + 1, size - 1);
    const auto asText = textOf (rest.getData(), rest.getSize());
    if (data[0] % 2 != 0 && ! asText)
        return; // a host's preset file holds text
    const auto stateString = data[0] % 2 == 0 ? rest.toBase64Encoding() : *asText;
    const auto document = presetWithStateString (stateString);
    instance.setStateInformation (document.getData(), static_cast<int> (document.getSize()));

    // What reaches the processor, decoded as the wrapper decodes it: without
    // Vorn's tree in it, nothing may change.
    juce::MemoryBlock decoded;
    if (Base64Text::isDecodable (stateString)) // the repaired wrapper's rule
        decoded.fromBase64Encoding (stateString);
    if (! contains (decoded, "OKUVORNSETTINGS"))
        VORN_FUZZ_EXPECT (saved (instance) == before);

    expectSoundAfterLoad (instance);
}

/** A preset's state string, as a seed: an odd first byte, then the text. */
Seed stateStringAfter (const char* name, float skimming, float output)
{
    auto& instance = plugin();
    for (auto* parameter : instance.getParameters())
    {
        if (parameter->getName (64) == "Skimming")
            parameter->setValueNotifyingHost (skimming);
        else if (parameter->getName (64) == "Output")
            parameter->setValueNotifyingHost (output);
    }
    const auto text = saved (instance).toString();
    const juce::String key (":StateString> \"");
    const auto start = text.indexOf (key) + key.length();
    const auto stateString = text.substring (start, text.indexOfChar (start, '"'));

    juce::MemoryOutputStream seed;
    seed.writeByte (1);
    seed << stateString;
    return { name, seed.getMemoryBlock() };
}

std::vector<Seed> seeds()
{
    return { stateStringAfter ("defaults", 1.0f, 1.0f), stateStringAfter ("settings", 0.37f, 0.73f),
             stateStringAfter ("extremes", 0.0f, 0.0f) };
}

[[maybe_unused]] const bool registered = addTarget ({ "lv2_state", run, seeds, [] { plugin(); }, [] { loaded().reset(); } });
} // namespace
