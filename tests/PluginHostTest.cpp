#include "AudioThread.h"
#include "render/AudioWriterFactory.h"
#include "HostedPlugin.h"
#include "OutputGlideCheck.h"
#include "TestDesktop.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

using namespace vorn::render;

// Loads the plug-in bundles that this build produced through JUCE's own hosts,
// the way a DAW would, and checks what a host sees.
namespace
{
using Loader = HostedPlugin (*)();

struct FormatCase
{
    const char* name;
    Loader load;
};

std::ostream& operator<< (std::ostream& os, const FormatCase& c) { return os << c.name; }

class PluginHostTest : public testing::TestWithParam<FormatCase>
{
protected:
    void SetUp() override
    {
        hosted = GetParam().load();
        ASSERT_NE (hosted.instance, nullptr) << "the " << GetParam().name << " bundle did not load";
    }

    void TearDown() override
    {
        hosted.instance.reset();
    }

    juce::AudioProcessorParameter& parameterAt (int index)
    {
        return *hosted.instance->getParameters()[index];
    }

    /** A format's wrapper may put its own bypass switch first. */
    juce::AudioProcessorParameter& parameterNamed (const juce::String& name)
    {
        for (auto* parameter : hosted.instance->getParameters())
            if (parameter->getName (100) == name)
                return *parameter;
        ADD_FAILURE() << "no parameter " << name;
        return *hosted.instance->getParameters()[0];
    }

    HostedPlugin hosted;
};

TEST_P (PluginHostTest, HostSeesTheEffectVorn)
{
    EXPECT_EQ (hosted.description.name, "Vorn");
    EXPECT_EQ (hosted.instance->getName(), "Vorn");
    EXPECT_FALSE (hosted.description.isInstrument);
    EXPECT_EQ (hosted.instance->getLatencySamples(), 0);
    EXPECT_FALSE (hosted.instance->acceptsMidi());
    EXPECT_FALSE (hosted.instance->producesMidi());
    EXPECT_EQ (hosted.instance->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (hosted.instance->getMainBusNumOutputChannels(), 2);
}

TEST_P (PluginHostTest, HostSeesTheTailWhereTheFormatCarriesIt)
{
    // VST3 carries the tail in samples at the prepared rate, the one
    // vorn-render gives; LV2 has no means to, and its hosts see none.
    juce::ChildProcess render;
    ASSERT_TRUE (render.start (juce::StringArray { VORN_RENDER_PATH, "--tail", "--rate", "48000" }));
    const auto lines = juce::StringArray::fromLines (render.readAllProcessOutput().trim());
    ASSERT_EQ (lines.size(), 2) << lines.joinIntoString ("\n");
    const auto samples = lines[1].fromFirstOccurrenceOf (",", false, false).getIntValue();
    EXPECT_GT (samples, 48000 / 100) << "the curve rings for more than 10 ms";

    hosted.instance->prepareToPlay (48000.0, 256);
    if (juce::String (GetParam().name) == "VST3")
        EXPECT_NEAR (hosted.instance->getTailLengthSeconds() * 48000.0, samples, 0.5);
    else
        EXPECT_EQ (hosted.instance->getTailLengthSeconds(), 0.0);
    hosted.instance->releaseResources();
}

TEST_P (PluginHostTest, HostSeesBothParametersInOrder)
{
    // A format's wrapper may add its own bypass switch; apart from it the host
    // sees exactly the plug-in's two parameters, in this order.
    juce::StringArray names;
    for (auto* parameter : hosted.instance->getParameters())
        if (! parameter->getName (100).containsIgnoreCase ("bypass"))
            names.add (parameter->getName (100));

    EXPECT_EQ (names, juce::StringArray ({ "Skimming", "Output" }));
}

TEST_P (PluginHostTest, HostSeesLabelsAndValueTexts)
{
    // LV2 carries neither units nor value texts through JUCE's wrapper and host.
    if (juce::String (GetParam().name) != "VST3")
        GTEST_SKIP();

    auto& skimming = parameterAt (0);
    EXPECT_EQ (skimming.getName (100), "Skimming");
    EXPECT_EQ (skimming.getLabel(), "%");
    EXPECT_EQ (skimming.getText (0.37f, 100), "37");
    EXPECT_EQ (skimming.getText (1.0f, 100), "100");
    EXPECT_NEAR (skimming.getDefaultValue(), 0.0f, 1e-6f);

    auto& output = parameterAt (1);
    EXPECT_EQ (output.getName (100), "Output");
    EXPECT_EQ (output.getLabel(), "dB");
    EXPECT_EQ (output.getText (0.5f, 100), "-12.0");
    EXPECT_EQ (output.getText (0.0f, 100), "-24.0");
    EXPECT_EQ (output.getText (1.0f, 100), "0.0");
    EXPECT_NEAR (output.getDefaultValue(), 1.0f, 1e-6f);
}

TEST_P (PluginHostTest, HostSeesTheAcceptedLayouts)
{
    using Set = juce::AudioChannelSet;
    const auto layout = [] (Set in, Set out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };

    EXPECT_TRUE (hosted.instance->checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo())));

    // LV2 fixes its ports in the bundle's metadata; only VST3 negotiates.
    if (juce::String (GetParam().name) == "VST3")
    {
        EXPECT_TRUE (hosted.instance->checkBusesLayoutSupported (layout (Set::mono(), Set::mono())));
        EXPECT_FALSE (hosted.instance->checkBusesLayoutSupported (layout (Set::mono(), Set::stereo())));
        EXPECT_FALSE (hosted.instance->checkBusesLayoutSupported (layout (Set::create5point1(), Set::create5point1())));
    }
}

TEST_P (PluginHostTest, DefaultSettingsPassAudioThrough)
{
    auto& plugin = *hosted.instance;
    plugin.prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    for (auto c = 0; c < 2; ++c)
        for (auto i = 0; i < 256; ++i)
            buffer.setSample (c, i, 0.25f * std::sin (0.05f * static_cast<float> (i + c)));

    const auto input = buffer;
    juce::MidiBuffer midi;
    plugin.processBlock (buffer, midi);
    plugin.releaseResources();

    for (auto c = 0; c < 2; ++c)
        for (auto i = 0; i < 256; ++i)
            ASSERT_NEAR (buffer.getSample (c, i), input.getSample (c, i), 1e-6f);
}

TEST_P (PluginHostTest, AnOutputMoveGlidesAsTheProcessorsDoes)
{
    auto& plugin = *hosted.instance;
    constexpr double rate = 44100.0;
    constexpr int blockSize = 64, moveBlock = 20;
    plugin.prepareToPlay (rate, blockSize);

    const auto input = output_glide::sine (moveBlock * blockSize + 3000, rate);
    std::vector<float> output (input.size());
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (auto start = 0, block = 0; start < static_cast<int> (input.size()); start += blockSize, ++block)
    {
        if (block == moveBlock)
            parameterNamed ("Output").setValueNotifyingHost (0.0f); // -24 dB
        const auto n = std::min (blockSize, static_cast<int> (input.size()) - start);
        buffer.setSize (2, n, false, false, true);
        for (auto c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, input.data() + start, n);
        plugin.processBlock (buffer, midi);
        std::copy_n (buffer.getReadPointer (0), n, output.begin() + start);
    }
    plugin.releaseResources();

    EXPECT_TRUE (output_glide::glidesFromUnity (input, output, moveBlock * blockSize, rate, juce::Decibels::decibelsToGain (-24.0f)));
}

TEST_P (PluginHostTest, EditorOpensAtItsSizeFiftyTimesWhileAudioRuns)
{
    ASSERT_TRUE (hosted.instance->hasEditor());
    test_desktop::ignoreXErrors();
    AudioThread audio (*hosted.instance);

    for (auto round = 0; round < 50; ++round)
    {
        // JUCE 9 renamed the call (the old name is deprecated there).
#if JUCE_MAJOR_VERSION >= 9
        std::unique_ptr<juce::AudioProcessorEditor> editor (hosted.instance->createEditorAndMakeActive());
#else
        std::unique_ptr<juce::AudioProcessorEditor> editor (hosted.instance->createEditorIfNeeded());
#endif
        ASSERT_NE (editor, nullptr) << "round " << round;
        test_desktop::putOnDesktop (*editor);
        editor->setVisible (true);

        EXPECT_EQ (editor->getWidth(), 430) << "round " << round;
        EXPECT_EQ (editor->getHeight(), 300) << "round " << round;
    }

    EXPECT_GT (audio.blocks(), 0);
}

/** Noise through a plug-in in blocks of 256, as a host plays it. */
juce::AudioBuffer<float> playThrough (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input)
{
    plugin.prepareToPlay (48000.0, 256);
    auto output = input;
    juce::MidiBuffer midi;
    for (auto start = 0; start < output.getNumSamples(); start += 256)
    {
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, juce::jmin (256, output.getNumSamples() - start));
        plugin.processBlock (block, midi);
    }
    plugin.releaseResources();
    return output;
}

juce::AudioBuffer<float> noiseInput()
{
    juce::Random random (21);
    juce::AudioBuffer<float> input (2, 48000 / 2);
    for (auto c = 0; c < 2; ++c)
        for (auto i = 0; i < input.getNumSamples(); ++i)
            input.setSample (c, i, 0.3f * (random.nextFloat() * 2.0f - 1.0f));
    return input;
}

/** The same input through vorn-render, which runs Vorn's processor in its own process. */
juce::AudioBuffer<float> renderedByTheProcessor (const juce::AudioBuffer<float>& input, const juce::File& folder,
                                                 const juce::StringArray& moreOptions = {})
{
    juce::WavAudioFormat wav;
    {
        std::unique_ptr<juce::OutputStream> stream = folder.getChildFile ("in.wav").createOutputStream();
        const auto writer = AudioWriterFactory::create (wav, stream, 48000.0, 2, 32);
        writer->writeFromAudioSampleBuffer (input, 0, input.getNumSamples());
    }

    juce::StringArray command { VORN_RENDER_PATH, folder.getChildFile ("in.wav").getFullPathName(), folder.getChildFile ("out.wav").getFullPathName(),
                                "--skimming", "100", "--output", "-6", "--block", "256", "--bits", "32" };
    command.addArray (moreOptions);
    juce::ChildProcess render;
    render.start (command);
    render.waitForProcessToFinish (60000);

    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (folder.getChildFile ("out.wav").createInputStream().release(), true));
    juce::AudioBuffer<float> output (2, input.getNumSamples());
    output.clear();
    if (reader != nullptr)
        reader->read (&output, 0, output.getNumSamples(), 0, true, true);
    return output;
}

/** Bit for bit, from the given sample on. */
bool sameFrom (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int start)
{
    for (auto c = 0; c < 2; ++c)
        if (std::memcmp (a.getReadPointer (c, start), b.getReadPointer (c, start), sizeof (float) * static_cast<size_t> (a.getNumSamples() - start)) != 0)
            return false;
    return true;
}

TEST_P (PluginHostTest, SoundsLikeTheProcessorAndItsSavedStateSoundsTheSameInAFreshInstance)
{
    auto& plugin = *hosted.instance;
    parameterNamed ("Skimming").setValueNotifyingHost (1.0f);
    parameterNamed ("Output").setValueNotifyingHost (0.75f); // -6 dB

    const auto input = noiseInput();
    const auto hostedOutput = playThrough (plugin, input);

    // Saved after playing, as a host saves a session: some formats hand new
    // values to the plug-in only with the next block.
    juce::MemoryBlock state;
    plugin.getStateInformation (state);

    // A host may hand the new values over with the first block, which then
    // glides to them over 20 ms; from there on every sample must match.
    const auto folder = juce::File::createTempFile ("vorn-host");
    folder.createDirectory();
    const auto reference = renderedByTheProcessor (input, folder);
    folder.deleteRecursively();
    EXPECT_TRUE (sameFrom (hostedOutput, reference, 1024)) << "hosted output against the processor's";

    auto fresh = GetParam().load();
    ASSERT_NE (fresh.instance, nullptr);
    fresh.instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_TRUE (sameFrom (playThrough (*fresh.instance, input), reference, 1024)) << "restored instance against the processor's";
}

TEST_P (PluginHostTest, TheAnalogCurveComesWithTheStateSoundsAsTheProcessorsAndIsSavedAgain)
{
    auto& plugin = *hosted.instance;
    parameterNamed ("Skimming").setValueNotifyingHost (1.0f);
    parameterNamed ("Output").setValueNotifyingHost (0.75f); // -6 dB

    // Saved after playing, as a host saves a session: some formats hand new
    // values to the plug-in only with the next block.
    const auto input = noiseInput();
    playThrough (plugin, input);
    juce::MemoryBlock classic;
    plugin.getStateInformation (classic);
    const auto analog = HostedPlugin::hostStateWithRootAttribute (GetParam().name, classic, "curve", "analog");
    ASSERT_FALSE (analog.isEmpty());

    auto fresh = GetParam().load();
    ASSERT_NE (fresh.instance, nullptr);
    fresh.instance->setStateInformation (analog.getData(), static_cast<int> (analog.getSize()));

    const auto folder = juce::File::createTempFile ("vorn-host");
    folder.createDirectory();
    const auto reference = renderedByTheProcessor (input, folder, { "--curve", "analog" });
    folder.deleteRecursively();
    EXPECT_TRUE (sameFrom (playThrough (*fresh.instance, input), reference, 1024)) << "hosted output against the processor's in Analog";

    juce::MemoryBlock savedAgain;
    fresh.instance->getStateInformation (savedAgain);
    const auto blob = HostedPlugin::vornStateOf (GetParam().name, savedAgain);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), static_cast<int> (blob.getSize()));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("curve"), "analog") << "saved again with the mode";
}

TEST (PluginHostVst3, PublishesOneProgramNamedDefault)
{
    // JUCE's host lists programs only for plug-ins with a program-change
    // parameter, which a single program does not get; VST3 validators and
    // hosts read the program list from the component's unit information.
    auto hosted = HostedPlugin::loadVst3();
    ASSERT_NE (hosted.instance, nullptr);

    struct ComponentFinder : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } finder;
    hosted.instance->getExtensions (finder);
    auto* component = finder.component;
    ASSERT_NE (component, nullptr);

    Steinberg::Vst::IUnitInfo* units = nullptr;
    ASSERT_EQ (component->queryInterface (Steinberg::Vst::IUnitInfo_iid, reinterpret_cast<void**> (&units)), Steinberg::kResultOk);

    ASSERT_EQ (units->getProgramListCount(), 1);
    Steinberg::Vst::ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), Steinberg::kResultOk);
    EXPECT_EQ (list.programCount, 1);

    Steinberg::Vst::String128 name {};
    EXPECT_EQ (units->getProgramName (list.id, 0, name), Steinberg::kResultOk);
    EXPECT_EQ (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<juce::CharPointer_UTF16::CharType*> (name))), "Default");

    units->release();
}

/** The VST3's audio processor, driven directly as a host's audio thread
    does, so that the silence flags on its buses can be set and read. */
struct Vst3Processing
{
    explicit Vst3Processing (juce::AudioPluginInstance& instance)
    {
        struct ComponentFinder : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
            Steinberg::Vst::IComponent* component = nullptr;
        } finder;
        instance.getExtensions (finder);
        if (finder.component != nullptr)
            finder.component->queryInterface (Steinberg::Vst::IAudioProcessor_iid, reinterpret_cast<void**> (&processor));
    }

    ~Vst3Processing()
    {
        if (processor != nullptr)
            processor->release();
    }

    /** One block; returns the output's silence flags. */
    Steinberg::uint64 run (std::array<std::vector<float>, 2>& channels, Steinberg::uint64 inputSilenceFlags)
    {
        std::array<float*, 2> pointers { channels[0].data(), channels[1].data() };
        Steinberg::Vst::AudioBusBuffers input {}, output {};
        input.numChannels = output.numChannels = 2;
        input.channelBuffers32 = output.channelBuffers32 = pointers.data();
        input.silenceFlags = inputSilenceFlags;
        output.silenceFlags = 0b11; // what the host had before: the plug-in must say

        Steinberg::Vst::ProcessData data {};
        data.processMode = Steinberg::Vst::kRealtime;
        data.symbolicSampleSize = Steinberg::Vst::kSample32;
        data.numSamples = static_cast<Steinberg::int32> (channels[0].size());
        data.numInputs = data.numOutputs = 1;
        data.inputs = &input;
        data.outputs = &output;
        EXPECT_EQ (processor->process (data), Steinberg::kResultOk);
        return output.silenceFlags;
    }

    Steinberg::Vst::IAudioProcessor* processor = nullptr;
};

TEST (Vst3Silence, OutputSilenceFlagsSayWhichChannelsAreSilentAndInputFlagsAreTaken)
{
    auto hosted = HostedPlugin::loadVst3();
    ASSERT_NE (hosted.instance, nullptr);
    hosted.instance->prepareToPlay (48000.0, 512);
    Vst3Processing vst3 (*hosted.instance);
    ASSERT_NE (vst3.processor, nullptr);

    juce::Random random (3);
    const auto block = [&] (bool left, bool right) {
        std::array<std::vector<float>, 2> channels { std::vector<float> (512), std::vector<float> (512) };
        for (size_t i = 0; i < 512; ++i)
        {
            channels[0][i] = left ? random.nextFloat() - 0.5f : 0.0f;
            channels[1][i] = right ? random.nextFloat() - 0.5f : 0.0f;
        }
        return channels;
    };

    auto loud = block (true, true);
    EXPECT_EQ (vst3.run (loud, 0), 0u) << "sound is not silence";

    // The right channel falls silent: once its ring-out is over, its flag is set.
    Steinberg::uint64 flags = 0;
    for (auto i = 0; i < 200; ++i)
    {
        auto rightSilent = block (true, false);
        flags = vst3.run (rightSilent, 0);
    }
    EXPECT_EQ (flags, 0b10u);

    // Both silent, marked so by the host: the output is silence, and said to be.
    for (auto i = 0; i < 200; ++i)
    {
        auto silent = block (false, false);
        flags = vst3.run (silent, 0b11);
        ASSERT_TRUE (std::all_of (silent[0].begin(), silent[0].end(), [] (float s) { return s == 0.0f; }));
    }
    EXPECT_EQ (flags, 0b11u);

    auto loudAgain = block (true, true);
    EXPECT_EQ (vst3.run (loudAgain, 0), 0u);
    hosted.instance->releaseResources();
}

class DamagedVst3PrivateDataTest : public testing::TestWithParam<juce::uint64> {};

// The framework's wrapper ends the component's stream with data of its own
// and its size: a damaged size is refused with the whole state (the wrapper
// once read outside the stream), and the settings stay as they were.
TEST_P (DamagedVst3PrivateDataTest, LeavesTheSettingsAsTheyWere)
{
    auto hosted = HostedPlugin::loadVst3();
    ASSERT_NE (hosted.instance, nullptr);
    auto& plugin = *hosted.instance;
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (100) == "Skimming")
            parameter->setValueNotifyingHost (1.0f);

    juce::MemoryBlock saved;
    plugin.getStateInformation (saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
    ASSERT_NE (xml, nullptr);
    juce::MemoryBlock stream;
    stream.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText());
    ASSERT_GT (stream.getSize(), 23u);
    ASSERT_EQ (juce::String (static_cast<const char*> (stream.getData()) + stream.getSize() - 15, 15), "JUCEPrivateData");

    // Another setting in the stream (Skimming at 0 % in place of 100 %), and
    // the size before the marker damaged.
    auto damaged = stream;
    const std::string skimming ("\"DryWetParam\" value=\"1");
    auto* bytes = static_cast<char*> (damaged.getData());
    auto* found = std::search (bytes, bytes + damaged.getSize(), skimming.begin(), skimming.end());
    ASSERT_NE (found, bytes + damaged.getSize());
    found[skimming.size() - 1] = '0';
    const auto size = juce::ByteOrder::swapIfBigEndian (GetParam());
    damaged.copyFrom (&size, static_cast<int> (damaged.getSize()) - 23, sizeof size);

    const auto hostState = HostedPlugin::vst3StateWithComponentStream (damaged);
    plugin.setStateInformation (hostState.getData(), static_cast<int> (hostState.getSize()));

    juce::MemoryBlock after;
    plugin.getStateInformation (after);
    EXPECT_EQ (after, saved);
}

// The wrapper's own data carries its bypass switch, which a session recalls.
TEST (PluginHostVst3, ASavedBypassSwitchComesBackInAFreshInstance)
{
    for (const auto bypassed : { true, false })
    {
        auto hosted = HostedPlugin::loadVst3();
        ASSERT_NE (hosted.instance, nullptr);
        auto* bypass = hosted.instance->getBypassParameter();
        ASSERT_NE (bypass, nullptr);
        bypass->setValueNotifyingHost (bypassed ? 1.0f : 0.0f);
        juce::MemoryBlock state;
        hosted.instance->getStateInformation (state);

        auto fresh = HostedPlugin::loadVst3();
        ASSERT_NE (fresh.instance, nullptr);
        fresh.instance->getBypassParameter()->setValueNotifyingHost (bypassed ? 0.0f : 1.0f);
        fresh.instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        EXPECT_EQ (fresh.instance->getBypassParameter()->getValue(), bypassed ? 1.0f : 0.0f) << "bypassed " << bypassed;
    }
}

INSTANTIATE_TEST_SUITE_P (Sizes, DamagedVst3PrivateDataTest,
                          testing::Values (juce::uint64 { 0xffffffffffffff00u }, juce::uint64 { 0x7fffffffu }, juce::uint64 { 100000u }));

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream = file.createOutputStream();
    const auto writer = AudioWriterFactory::create (wav, stream, 48000.0, audio.getNumChannels(), 32);
    ASSERT_NE (writer, nullptr) << file.getFullPathName();
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

/** The hosted plug-in's render of the fixed noise input at Skimming 100 % and
    Output -6 dB, written beside that input into the folder that
    VORN_HOSTED_RENDER_FOLDER names, for comparing with another build's
    vorn-render of the same input (which sets its values before the first
    sample: here the values reach the plug-in in a first run on silence, and
    the real run starts afresh from them). */
TEST (PluginHostVst3, WritesItsRenderOfTheNoiseForComparison)
{
    const auto folderName = juce::SystemStats::getEnvironmentVariable ("VORN_HOSTED_RENDER_FOLDER", {});
    if (folderName.isEmpty())
        GTEST_SKIP() << "VORN_HOSTED_RENDER_FOLDER names no folder to write the render to";

    auto hosted = HostedPlugin::loadVst3();
    ASSERT_NE (hosted.instance, nullptr);
    auto& plugin = *hosted.instance;
    for (auto* parameter : plugin.getParameters())
    {
        if (parameter->getName (100) == "Skimming")
            parameter->setValueNotifyingHost (1.0f);
        if (parameter->getName (100) == "Output")
            parameter->setValueNotifyingHost (0.75f); // -6 dB
    }

    juce::AudioBuffer<float> silence (2, 4096);
    silence.clear();
    playThrough (plugin, silence);

    const auto input = noiseInput();
    const juce::File folder (folderName);
    ASSERT_TRUE (folder.createDirectory());
    writeWav (folder.getChildFile ("in.wav"), input);
    writeWav (folder.getChildFile ("hosted.wav"), playThrough (plugin, input));
}

#ifdef VORN_LV2_BINARY
TEST (PluginHostLv2, ListsOneProgramNamedDefault)
{
    auto hosted = HostedPlugin::loadLv2();
    ASSERT_NE (hosted.instance, nullptr);
    EXPECT_EQ (hosted.instance->getNumPrograms(), 1);
    EXPECT_EQ (hosted.instance->getProgramName (0), "Default");
}
#endif

const FormatCase builtFormats[] {
    { "VST3", HostedPlugin::loadVst3 },
   #ifdef VORN_LV2_BINARY
    { "LV2", HostedPlugin::loadLv2 },
   #endif
};

INSTANTIATE_TEST_SUITE_P (Formats, PluginHostTest, testing::ValuesIn (builtFormats),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
