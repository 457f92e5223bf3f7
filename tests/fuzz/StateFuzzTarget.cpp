// The processor's state load (what every format hands it from a session):
// the input as a whole saved blob, and the input as the XML text of a blob
// with a sound header, so that the fuzzer reaches the tree itself.
#include "FuzzTarget.h"
#include "ProcessorChecks.h"

#include <cstring>

using namespace vorn;

namespace
{
using namespace vorn::fuzz;
using namespace vorn::fuzz::processor_checks;

// Wraps arbitrary bytes in the header form: a header word, the text's length (without the
// terminator), the text and a zero byte. This lets the fuzzer's bytes reach the XML parse behind
// the header check.
juce::MemoryBlock blobAroundText (const std::uint8_t* text, std::size_t size)
{
    juce::MemoryOutputStream blob;
    blob.writeInt (0x21324356); // "VC2!"
    // Inputs longer than an int can hold would wrap here.
    blob.writeInt (static_cast<int> (size));
    blob.write (text, size);
    blob.writeByte (0);
    return blob.getMemoryBlock();
}

VornAudioProcessor& processor()
{
    // Kept until the process ends (never destroyed after the framework has shut down).
    static auto& instance = *new VornAudioProcessor();
    // Prepared once, with two inputs and two outputs at 48 kHz in 64-frame blocks, the same shape
    // that expectFiniteOutput (processor, 2) feeds it.
    static const bool prepared = [] { instance.setPlayConfigDetails (2, 2, 48000.0, 64); instance.prepareToPlay (48000.0, 64); return true; }();
    juce::ignoreUnused (prepared);
    return instance;
}

void load (const juce::MemoryBlock& bytes)
{
    auto& vorn = processor();
    setKnownSettings (vorn);
    // The baseline is taken after setKnownSettings, so every input is compared against the same
    // bytes.
    const auto before = saved (vorn);

    vorn.setStateInformation (bytes.getData(), static_cast<int> (bytes.getSize()));

    // Bytes that isLoadableState refuses must leave the saved state byte for byte as it was before
    // the load.
    if (! VornAudioProcessor::isLoadableState (bytes.getData(), static_cast<int> (bytes.getSize())))
        VORN_FUZZ_EXPECT (saved (vorn) == before);

    expectSoundAfterLoad (vorn);
}

void run (const std::uint8_t* data, std::size_t size)
{
    // The same input is loaded twice: as raw bytes, which mostly fail the header check, and as
    // text behind a valid header.
    load (juce::MemoryBlock (data, size));
    load (blobAroundText (data, size));
}

juce::MemoryBlock savedAfter (const std::function<void (VornAudioProcessor&)>& change)
{
    // A new processor for each seed, so no seed carries another seed's changes.
    VornAudioProcessor vorn;
    change (vorn);
    return saved (vorn);
}

void setPlain (VornAudioProcessor& vorn, const char* id, float value)
{
    auto* parameter = vorn.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// No terminator is included, so the bytes are exactly the text.
juce::MemoryBlock textBytes (const char* text) { return { text, std::strlen (text) }; }

std::vector<Seed> seeds()
{
    return {
        { "fresh", savedAfter ([] (VornAudioProcessor&) {}) },
        { "extremes", savedAfter ([] (VornAudioProcessor& v) { setPlain (v, "DryWetParam", 0.0f); setPlain (v, "MasterGainParam", -24.0f); }) },
        { "slots-b-active", savedAfter ([] (VornAudioProcessor& v) { setPlain (v, "DryWetParam", 0.4f); v.switchToSlot (1); setPlain (v, "MasterGainParam", -3.0f); }) },
        { "slots-back-to-a", savedAfter ([] (VornAudioProcessor& v) { v.switchToSlot (1); setPlain (v, "DryWetParam", 0.8f); v.switchToSlot (0); }) },
        { "zoomed", savedAfter ([] (VornAudioProcessor& v) { v.setZoomPercent (175); }) },
        { "all-of-it", savedAfter ([] (VornAudioProcessor& v) { setKnownSettings (v); }) },
        { "text-only", textBytes ("<OKUVORNSETTINGS abSlot=\"1\" abA0=\"0.5\" abA1=\"1.0\" abB0=\"0.2\" zoom=\"125\">"
                                  "<PARAM id=\"DryWetParam\" value=\"0.5\"/><PARAM id=\"MasterGainParam\" value=\"-12.0\"/>"
                                  "</OKUVORNSETTINGS>") },
    };
}

// FuzzerEntry calls this prepare function once from LLVMFuzzerInitialize, so the processor is
// built and prepared before the first input.
[[maybe_unused]] const bool registered = addTarget ({ "state", run, seeds, [] { processor(); } });
} // namespace
