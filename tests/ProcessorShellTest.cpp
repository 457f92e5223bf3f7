/*
 * Checks the fixed frame of VornAudioProcessor that no parameter moves: which bus layouts it
 * accepts, its name, MIDI flags and single program, its two named stereo buses, zero latency at
 * several rates, and the factory function. Further tests run processBlock on a prepared and on a
 * released processor, and build and destroy it without preparing it, so the shell is exercised in
 * each of these call orders.
 */
#include "processor/VornAudioProcessor.h"

#include <gtest/gtest.h>

using namespace vorn;

// Only declared here; the link supplies the definition, and the factory test calls it directly.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
using Set = juce::AudioChannelSet;

// One layout to try. A false hasInputBus or hasOutputBus leaves that bus list empty, so an absent
// bus is tried apart from a disabled one, and the unused channel set is ignored.
struct LayoutCase
{
    const char* name;
    Set input, output;
    bool hasInputBus, hasOutputBus;
    bool accepted;
};

// Gives gtest the case name when it prints a failing parameter.
std::ostream& operator<< (std::ostream& os, const LayoutCase& c) { return os << c.name; }

class BusLayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P (BusLayoutTest, AcceptsOnlyMatchingMonoOrStereo)
{
    VornAudioProcessor processor;
    const auto& c = GetParam();

    juce::AudioProcessor::BusesLayout layout;
    if (c.hasInputBus)
        layout.inputBuses.add (c.input);
    if (c.hasOutputBus)
        layout.outputBuses.add (c.output);

    EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted);
}

// Only equal mono or equal stereo on both sides is accepted; mixed widths, surround, a disabled
// set or an absent bus are refused. The last lambda names each test after the case's name field.
INSTANTIATE_TEST_SUITE_P (Layouts, BusLayoutTest, testing::Values (
    LayoutCase { "stereo_to_stereo", Set::stereo(), Set::stereo(), true, true, true },
    LayoutCase { "mono_to_mono", Set::mono(), Set::mono(), true, true, true },
    LayoutCase { "mono_to_stereo", Set::mono(), Set::stereo(), true, true, false },
    LayoutCase { "stereo_to_mono", Set::stereo(), Set::mono(), true, true, false },
    LayoutCase { "surround", Set::create5point1(), Set::create5point1(), true, true, false },
    LayoutCase { "disabled_input", Set::disabled(), Set::stereo(), true, true, false },
    LayoutCase { "no_input_bus", {}, Set::stereo(), false, true, false },
    LayoutCase { "no_output_bus", Set::stereo(), {}, true, false, false },
    LayoutCase { "disabled_both", Set::disabled(), Set::disabled(), true, true, false }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (ProcessorShell, IdentityProgramsAndMidi)
{
    VornAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Vorn");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());

    EXPECT_EQ (processor.getNumPrograms(), 1);
    // Index 5 lies past the one program and gets an empty name; only index 0 is called Default.
    EXPECT_EQ (processor.getProgramName (5), "");
    EXPECT_EQ (processor.getProgramName (0), "Default");
    // Selecting a program that does not exist leaves 0 current, and renaming program 0 keeps its
    // name.
    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    processor.changeProgramName (0, "renamed");
    EXPECT_EQ (processor.getProgramName (0), "Default");
}

TEST (ProcessorShell, BusesAreNamedStereoInputAndOutput)
{
    VornAudioProcessor processor;

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabledByDefault());
}

TEST (ProcessorShell, LatencyIsZeroAfterEveryPreparation)
{
    VornAudioProcessor processor;

    for (auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        processor.prepareToPlay (rate, 256);
        EXPECT_EQ (processor.getLatencySamples(), 0);
    }
}

TEST (ProcessorShell, MidiBufferIsLeftAlone)
{
    VornAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);

    juce::AudioBuffer<float> audio (2, 64);
    audio.clear();
    juce::MidiBuffer midi;
    // A note-on at sample 3: the processor takes no MIDI, yet it must leave the host's buffer as
    // it was.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 3);

    processor.processBlock (audio, midi);
    EXPECT_EQ (midi.getNumEvents(), 1);
}

TEST (ProcessorShell, CreatedAndDestroyedWithoutPreparationOrEditor)
{
    for (auto i = 0; i < 3; ++i)
    {
        // Each pass builds and destroys one processor with no prepareToPlay and no editor;
        // clipFlag must start false.
        auto processor = std::make_unique<VornAudioProcessor>();
        EXPECT_FALSE (processor->clipFlag.load());
        processor.reset();
    }
}

TEST (ProcessorShell, FactoryMakesAVornProcessor)
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    ASSERT_NE (dynamic_cast<VornAudioProcessor*> (processor.get()), nullptr);
}

TEST (ProcessorShell, ReleaseResourcesKeepsItProcessing)
{
    VornAudioProcessor processor;
    processor.prepareToPlay (44100.0, 32);
    processor.releaseResources();

    juce::AudioBuffer<float> audio (2, 32);
    audio.clear();
    // One sample of 0.5 in channel 0; with the parameters at their defaults, the block is expected
    // back unchanged after releaseResources.
    audio.setSample (0, 0, 0.5f);
    juce::MidiBuffer midi;
    processor.processBlock (audio, midi);
    EXPECT_EQ (audio.getSample (0, 0), 0.5f);
}
} // namespace
