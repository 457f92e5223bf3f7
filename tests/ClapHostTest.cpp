/*
 * Checks a built CLAP plug-in through ClapHost: its entry, descriptor, ports and parameters, its
 * audio compared bit for bit with the command-line renderer's and with the VST3 build's in JUCE's
 * host, its sleep and constant-mask signalling, and its state round trips and refusals. One
 * ClapHost, created on first use by module(), serves all tests, while each test makes its own
 * instances through newInstance(). Reference audio comes from running the renderer as a child
 * process on WAV files in a per-process scratch directory. Parameter values are normalised to 0..1
 * throughout, and a ParameterChange's block counts blocks of the size given to process().
 */
#include "render/AudioWriterFactory.h"
#include "ClapHost.h"
#include "OutputGlideCheck.h"
#include "HostedPlugin.h"
#if JUCE_LINUX
 #include "ShellCommand.h"
#endif

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>

using namespace vorn;
using namespace vorn::render;

// The built Vorn.clap in the suite's own CLAP host: what a CLAP host sees of
// it, its sound against vorn-render's and the VST3's, its parameters and
// state, and its state refusals.
namespace
{
using Channels = std::vector<std::vector<float>>;

ClapHost& module()
{
    // A function-local static: the binary is loaded once, on first use, and unloaded at exit,
    // after every test's instances are gone.
    static ClapHost host;
    return host;
}

std::unique_ptr<ClapHost::Instance> newInstance()
{
    // A load failure is recorded as a test failure, and the test goes on.
    if (! module().isLoaded())
        ADD_FAILURE() << module().loadError();
    return module().createInstance();
}

// The parameters' ids, pinned: hosts save automation and mappings under them.
constexpr clap_id skimmingId = 1622098802, outputId = 2992074732;

// The CLAP parameter values are normalised, as in the other formats.
constexpr double outputMinusSixPointFive = (24.0 - 6.5) / 24.0;

/** Noise at -6 dBFS, then a -40 dBFS sine: loud and quiet material. */
Channels testSignal (size_t channels, size_t frames, double sampleRate, unsigned seed)
{
    // A fixed seed gives the same signal to every format compared; one generator runs through all
    // channels, so the channels' noise differs.
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    Channels signal (channels, std::vector<float> (frames));
    for (size_t c = 0; c < channels; ++c)
        for (size_t i = 0; i < frames; ++i)
            signal[c][i] = i < frames / 2 ? noise (random)
                                          : 0.01f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * static_cast<double> (i) / sampleRate));
    return signal;
}

// CTest runs the cases in parallel, each in a process of its own.
juce::File scratchFile (const juce::String& name)
{
    // Made once per process, so cases running in parallel processes never share a file.
    static const auto processTag = juce::Uuid().toString();
    return juce::File (testing::TempDir()).getChildFile ("vorn-clap-test-" + processTag + "-" + name);
}

void writeWav (const juce::File& file, const Channels& signal, double sampleRate)
{
    // Deleted first, since JUCE's FileOutputStream writes after any content an existing file
    // holds.
    file.deleteFile();
    juce::AudioBuffer<float> buffer (static_cast<int> (signal.size()), static_cast<int> (signal.front().size()));
    for (size_t c = 0; c < signal.size(); ++c)
        buffer.copyFrom (static_cast<int> (c), 0, signal[c].data(), buffer.getNumSamples());

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream> (file);
    // 32 bits, matching the --bits 32 the renderer is given, so the two outputs can be compared
    // bit for bit.
    auto writer = AudioWriterFactory::create (wav, stream, sampleRate, buffer.getNumChannels(), 32);
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

Channels readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    // The reader takes ownership of the stream; a missing or unreadable file gives empty Channels,
    // which fail the size checks that follow.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> buffer (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    Channels signal (reader->numChannels);
    for (size_t c = 0; c < signal.size(); ++c)
        signal[c].assign (buffer.getReadPointer (static_cast<int> (c)), buffer.getReadPointer (static_cast<int> (c)) + buffer.getNumSamples());
    return signal;
}

/** vorn-render's output for the signal: the reference every format matches. */
Channels vornRender (const Channels& signal, double sampleRate, const std::string& options)
{
    const auto input = scratchFile ("in.wav"), output = scratchFile ("out.wav");
    writeWav (input, signal, sampleRate);
    output.deleteFile();

    juce::StringArray arguments { juce::File (VORN_RENDER_PATH).getFullPathName(), input.getFullPathName(), output.getFullPathName(), "--bits", "32" };
    // The options are split on spaces, and removeEmptyStrings drops the empty tokens a double
    // space leaves.
    arguments.addTokens (juce::String (options), " ", {});
    arguments.removeEmptyStrings();
    juce::ChildProcess render;
    EXPECT_TRUE (render.start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr)) << arguments.joinIntoString (" ");
    // Waits for the renderer to finish and keeps what it printed, to show if the exit code is not
    // 0.
    const auto printed = render.readAllProcessOutput();
    EXPECT_EQ (render.getExitCode(), 0u) << arguments.joinIntoString (" ") << "\n" << printed;

    auto rendered = readWav (output);
    input.deleteFile();
    output.deleteFile();
    return rendered;
}

struct RenderCase
{
    double sampleRate;
    size_t channels;
    uint32_t block;
    double skimming, output;   // normalised, as the CLAP's values
    const char* renderOptions;
};

std::ostream& operator<< (std::ostream& os, const RenderCase& c)
{
    return os << c.sampleRate << " Hz, " << c.channels << " channels, block " << c.block << ", " << c.renderOptions;
}

class ClapRender : public testing::TestWithParam<RenderCase> {};

// Settings flushed before audio starts, as a host restores a session: the
// output is vorn-render's, bit for bit.
TEST_P (ClapRender, IsVornRendersOutputBitForBit)
{
    const auto& c = GetParam();
    auto vorn = newInstance();
    ASSERT_NE (vorn, nullptr);
    const auto ids = vorn->parameterIds();
    // Flushed while the instance is inactive, before any audio, as a host restores a session.
    vorn->flush ({ { ids.at ("Skimming"), c.skimming }, { ids.at ("Output"), c.output } });

    // Half a second of audio at each case's rate.
    const auto signal = testSignal (c.channels, static_cast<size_t> (c.sampleRate / 2), c.sampleRate, 7);
    // The renderer is given the same block size, so both process the signal in the same blocks.
    const auto expected = vornRender (signal, c.sampleRate, c.renderOptions + std::string (" --block ") + std::to_string (c.block));
    const auto rendered = vorn->process (signal, c.sampleRate, c.block);

    ASSERT_EQ (expected.size(), rendered.size());
    for (size_t channel = 0; channel < rendered.size(); ++channel)
        EXPECT_TRUE (expected[channel] == rendered[channel]) << "channel " << channel;
}

// Blocks of 1 and 4099 frames and an odd 100 at 192 kHz test block edges as well as common sizes.
INSTANTIATE_TEST_SUITE_P (RatesChannelsAndBlocks, ClapRender, testing::Values (
    RenderCase { 44100.0, 2, 512, 1.0, outputMinusSixPointFive, "--skimming 100 --output -6.5" },
    RenderCase { 48000.0, 1, 1, 0.37, 1.0, "--skimming 37 --output 0" },
    RenderCase { 96000.0, 2, 4099, 0.5, 0.5, "--skimming 50 --output -12" },
    RenderCase { 22050.0, 1, 64, 1.0, 0.0, "--skimming 100 --output -24" },
    RenderCase { 192000.0, 2, 100, 0.0, 1.0, "--skimming 0 --output 0" }));

/** Noise bursts of 0.1 s with 1.5 s of digital silence after each; the
    last channel goes silent for good after the first burst. */
Channels burstsAndSilence (size_t channels, double sampleRate, int bursts)
{
    // At 48 kHz a burst is 4800 frames and a gap 72000, so the cycles start at 0, 1.6 and 3.2 s.
    const auto burst = static_cast<size_t> (0.1 * sampleRate), gap = static_cast<size_t> (1.5 * sampleRate);
    std::mt19937 random (11);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    Channels signal (channels, std::vector<float> (static_cast<size_t> (bursts) * (burst + gap)));
    for (size_t c = 0; c < channels; ++c)
        for (size_t k = 0; k < static_cast<size_t> (bursts); ++k)
            for (size_t i = 0; i < burst && (k == 0 || c + 1 < channels || channels == 1); ++i)
                signal[c][k * (burst + gap) + i] = noise (random);
    return signal;
}

TEST (ClapSilence, StatusesAndConstantMasksTellTheHostOfSilence)
{
    auto vorn = newInstance();
    ASSERT_NE (vorn, nullptr);
    const auto rate = 48000.0;
    const auto signal = burstsAndSilence (2, rate, 3);
    vorn->process (signal, rate, 512);

    const auto blocks = vorn->statuses.size();
    ASSERT_EQ (blocks, vorn->outputConstantMasks.size());
    // Maps a time to its 512-frame block: 1.55 s is 74400 frames, block 145.
    const auto blockOf = [&] (double seconds) { return static_cast<size_t> (seconds * rate / 512); };

    // Each burst: the plug-in works and marks nothing constant.
    for (auto start : { 0.0, 1.6, 3.2 })
    {
        // 50 ms into each burst, where the plug-in has sound to work on.
        EXPECT_EQ (vorn->statuses[blockOf (start + 0.05)], CLAP_PROCESS_CONTINUE) << start;
        EXPECT_EQ (vorn->outputConstantMasks[blockOf (start + 0.05)] & 1u, 0u) << start;
    }
    // The last channel is silent after the first burst and its ring-out: marked constant.
    EXPECT_EQ (vorn->outputConstantMasks[blockOf (1.7)], 0b10u);

    // Late in each silence the plug-in rests, marks both outputs and lets the host sleep it.
    for (auto end : { 1.55, 3.15, 4.75 })
    {
        // Times just before the next burst, or before the end of the 4.8 s signal.
        EXPECT_EQ (vorn->statuses[blockOf (end)], CLAP_PROCESS_SLEEP) << end;
        EXPECT_EQ (vorn->outputConstantMasks[blockOf (end)], 0b11u) << end;
    }

    // It sleeps only once its ring-out is over: never in the burst's first 50 ms after it.
    for (auto start : { 0.1, 1.7, 3.3 })
        for (auto block = blockOf (start); block < blockOf (start + 0.05); ++block)
            EXPECT_NE (vorn->statuses[block], CLAP_PROCESS_SLEEP) << block;

    // The tail extension tells how long that ring-out is: vorn-render's figure.
    juce::ChildProcess render;
    // The renderer's --tail run must print two lines; the integer after the first comma of the
    // second is compared with the tail extension's answer.
    ASSERT_TRUE (render.start (juce::StringArray { VORN_RENDER_PATH, "--tail", "--rate", "48000" }));
    const auto lines = juce::StringArray::fromLines (render.readAllProcessOutput().trim());
    ASSERT_EQ (lines.size(), 2);
    const auto* tail = vorn->extension<clap_plugin_tail> (CLAP_EXT_TAIL);
    ASSERT_NE (tail, nullptr);
    EXPECT_EQ (static_cast<int> (tail->get (&vorn->plugin())), lines[1].fromFirstOccurrenceOf (",", false, false).getIntValue());
}

struct SleepCase
{
    const char* name;
    size_t channels;
    uint32_t block;
    bool marksConstantInputs;
};

std::ostream& operator<< (std::ostream& os, const SleepCase& c) { return os << c.name; }

class ClapSleep : public testing::TestWithParam<SleepCase>
{};

// A host that sleeps the plug-in on silence, and wakes it for sound or a
// parameter change, gets the same audio as a host that never does.
TEST_P (ClapSleep, GivesTheAudioOfAHostThatNeverSleeps)
{
    const auto& c = GetParam();
    const auto rate = 44100.0;
    // Four bursts of 1.6 s each, 6.4 s in all.
    const auto signal = burstsAndSilence (c.channels, rate, 4);
    auto awake = newInstance(), sleepy = newInstance();
    ASSERT_NE (awake, nullptr);
    ASSERT_NE (sleepy, nullptr);
    sleepy->honoursSleep = true;
    // Both hosts mark inputs alike, so only the sleeping differs between them.
    sleepy->marksConstantInputs = awake->marksConstantInputs = c.marksConstantInputs;

    // A Skimming move in the second silence, after the plug-in fell asleep.
    const auto ids = awake->parameterIds();
    // The block that 2.9 s falls in: with 512 frames, 127890 / 512 gives block 249, in the silence
    // between 1.7 and 3.2 s.
    const std::vector<ClapHost::ParameterChange> changes { { static_cast<uint32_t> (2.9 * rate / c.block), ids.at ("Skimming"), 0.6 } };

    // This instance never sleeps, as honoursSleep stays false.
    const auto expected = awake->process (signal, rate, c.block, changes);
    const auto slept = sleepy->process (signal, rate, c.block, changes);

    // More than two seconds of blocks skipped: at 512 frames, more than 172.
    EXPECT_GT (sleepy->blocksSlept, static_cast<int> (2.0 * rate / c.block)) << "the plug-in let the host sleep it";
    EXPECT_EQ (awake->blocksSlept, 0);
    ASSERT_EQ (expected.size(), slept.size());
    for (size_t channel = 0; channel < slept.size(); ++channel)
        EXPECT_EQ (std::memcmp (expected[channel].data(), slept[channel].data(), slept[channel].size() * sizeof (float)), 0) << "channel " << channel;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Hosts, ClapSleep, testing::Values (
    SleepCase { "stereo_block_512", 2, 512, false },
    SleepCase { "stereo_block_64_constant_inputs_marked", 2, 64, true },
    SleepCase { "mono_block_1024_constant_inputs_marked", 1, 1024, true }),
    [] (const auto& info) { return std::string (info.param.name); });
// clang-format on

#if JUCE_LINUX
TEST (ClapEntry, ExportsOnlyClapEntry)
{
    // nm -D --defined-only lists the binary's exported symbols and cut keeps their names: the
    // output must be that one name and nothing else.
    const auto symbols = ShellCommand::run ("nm -D --defined-only --format=posix '" + ClapHost::binary() + "' | cut -d' ' -f1");
    EXPECT_EQ (symbols.output, "clap_entry\n");
}
#endif

TEST (ClapEntry, DescribesVornAsAStereoAndMonoEqualiserEffect)
{
    ASSERT_TRUE (module().isLoaded()) << module().loadError();
    const auto& factory = module().pluginFactory();
    ASSERT_EQ (factory.get_plugin_count (&factory), 1u);

    const auto& descriptor = *factory.get_plugin_descriptor (&factory, 0);
    EXPECT_STREQ (descriptor.id, "com.okulaboratories.vorn");
    EXPECT_STREQ (descriptor.name, "Vorn");
    EXPECT_STREQ (descriptor.vendor, "OKU Laboratories");
    EXPECT_STREQ (descriptor.version, VORN_VERSION_STRING);

    std::set<std::string> features;
    // The feature list ends with a null pointer; a set ignores their order.
    for (auto* feature = descriptor.features; *feature != nullptr; ++feature)
        features.insert (*feature);
    EXPECT_EQ (features, (std::set<std::string> { "audio-effect", "equalizer", "stereo", "mono" }));
}

TEST (ClapPorts, OneStereoMainPortEachWay)
{
    auto vorn = newInstance();
    ASSERT_NE (vorn, nullptr);
    const auto* ports = vorn->extension<clap_plugin_audio_ports> (CLAP_EXT_AUDIO_PORTS);
    ASSERT_NE (ports, nullptr);

    // The input side first, then the output side.
    for (const auto isInput : { true, false })
    {
        ASSERT_EQ (ports->count (&vorn->plugin(), isInput), 1u);
        clap_audio_port_info info {};
        ASSERT_TRUE (ports->get (&vorn->plugin(), 0, isInput, &info));
        EXPECT_EQ (info.channel_count, 2u);
        EXPECT_STREQ (info.port_type, CLAP_PORT_STEREO);
        EXPECT_TRUE (info.flags & CLAP_AUDIO_PORT_IS_MAIN);
    }
}

// The ids a host saves automation and mappings under: they must never change.
TEST (ClapParameters, KeepTheirIdsNamesRangesAndDefaults)
{
    auto vorn = newInstance();
    ASSERT_NE (vorn, nullptr);
    const auto* params = vorn->extension<clap_plugin_params> (CLAP_EXT_PARAMS);
    ASSERT_EQ (params->count (&vorn->plugin()), 2u);

    std::vector<std::tuple<std::string, clap_id, double, double, double>> seen;
    for (uint32_t i = 0; i < 2; ++i)
    {
        clap_param_info info {};
        ASSERT_TRUE (params->get_info (&vorn->plugin(), i, &info));
        EXPECT_TRUE (info.flags & CLAP_PARAM_IS_AUTOMATABLE) << info.name;
        seen.emplace_back (info.name, info.id, info.min_value, info.max_value, info.default_value);
    }
    EXPECT_EQ (seen, (std::vector<std::tuple<std::string, clap_id, double, double, double>> {
        { "Skimming", skimmingId, 0.0, 1.0, 0.0 },
        { "Output", outputId, 0.0, 1.0, 1.0 } }));
}

struct TextCase
{
    const char* parameter;
    double value;
    const char* text;
};

std::ostream& operator<< (std::ostream& os, const TextCase& c) { return os << c.parameter << " " << c.text; }

class ClapParameterText : public testing::TestWithParam<TextCase> {};

TEST_P (ClapParameterText, ReadsAsTheOtherFormatsShowItAndParsesBack)
{
    auto vorn = newInstance();
    ASSERT_NE (vorn, nullptr);
    const auto id = vorn->parameterIds().at (GetParam().parameter);
    // The value shows as the other formats show it, and the text parses back to a value that shows
    // the same text.
    EXPECT_EQ (vorn->text (id, GetParam().value), GetParam().text);

    double parsed = -1;
    ASSERT_TRUE (vorn->parse (id, GetParam().text, parsed));
    EXPECT_EQ (vorn->text (id, parsed), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P (Texts, ClapParameterText, testing::Values (
    TextCase { "Skimming", 0.37, "37 %" },
    TextCase { "Skimming", 0.0, "0 %" },
    TextCase { "Skimming", 1.0, "100 %" },
    TextCase { "Output", outputMinusSixPointFive, "-6.5 dB" },
    TextCase { "Output", 0.0, "-24.0 dB" },
    TextCase { "Output", 1.0, "0.0 dB" }));

// A host flushes parameter changes whether or not audio runs: while the
// plug-in is inactive, and from the audio thread between process calls.
TEST (ClapParameters, FlushedChangesTakeEffectIdleAndBetweenProcessCalls)
{
    auto vorn = newInstance();
    ASSERT_NE (vorn, nullptr);
    // Inactive, so the flushed value is read straight back.
    vorn->flush ({ { skimmingId, 0.25 } });
    EXPECT_EQ (vorn->value (skimmingId), 0.25);

    // Flushed between two runs of ten blocks: as an event at the eleventh.
    const auto signal = testSignal (2, 9600, 48000.0, 2);
    // Each half is 4800 frames: ten blocks of 480.
    const Channels firstHalf { { signal[0].begin(), signal[0].begin() + 4800 }, { signal[1].begin(), signal[1].begin() + 4800 } };
    const Channels secondHalf { { signal[0].begin() + 4800, signal[0].end() }, { signal[1].begin() + 4800, signal[1].end() } };
    auto flushed = vorn->process (firstHalf, 48000.0, 480);
    vorn->flush ({ { outputId, 0.5 } });
    EXPECT_EQ (vorn->value (outputId), 0.5);
    // Same rate and block size, so the instance stays active and the second run continues the
    // first.
    const auto afterFlush = vorn->process (secondHalf, 48000.0, 480);
    for (size_t c = 0; c < 2; ++c)
        flushed[c].insert (flushed[c].end(), afterFlush[c].begin(), afterFlush[c].end());

    auto evented = newInstance();
    // The other instance gets the Output change as an event at block 10, the first block of the
    // second half.
    evented->flush ({ { skimmingId, 0.25 } });
    // Vector equality compares every float exactly.
    EXPECT_TRUE (evented->process (signal, 48000.0, 480, { { 10, outputId, 0.5 } }) == flushed);
}

TEST (ClapParameters, AnOutputMoveGlidesAsTheProcessorsDoes)
{
    auto vorn = newInstance();
    ASSERT_NE (vorn, nullptr);
    constexpr double rate = 96000.0;
    constexpr uint32_t blockSize = 64, moveBlock = 20;
    // 1280 frames before the move and 5000 after it.
    const auto sine = output_glide::sine (static_cast<int> (moveBlock * blockSize) + 5000, rate);

    // Output 0.0 is -24 dB, the gain passed to the glide check with the move's frame.
    const auto output = vorn->process ({ sine, sine }, rate, blockSize, { { moveBlock, outputId, 0.0 } });

    EXPECT_TRUE (output_glide::glidesFromUnity (sine, output[0], static_cast<int> (moveBlock * blockSize), rate, juce::Decibels::decibelsToGain (-24.0f)));
}

TEST (ClapParameters, EveryEventOfABlockTakesEffectAndTheLastValueHolds)
{
    // Three events in one process call: two for the Output level at
    // different times, one for Skimming between them. Another instance gets
    // only the values that must hold after the call.
    auto all = newInstance(), last = newInstance();
    ASSERT_NE (all, nullptr);
    ASSERT_NE (last, nullptr);
    // Copies the event with its time set to a frame offset within the block.
    const auto at = [] (clap_event_param_value event, uint32_t time) {
        event.header.time = time;
        return event;
    };

    const auto signal = testSignal (2, 256 * 8, 48000.0, 5);
    Channels outputs[2] { Channels (2, std::vector<float> (signal[0].size())), Channels (2, std::vector<float> (signal[0].size())) };
    for (auto* instance : { all.get(), last.get() })
        ASSERT_TRUE (instance->activate (48000.0, 256));

    for (size_t block = 0; block < 8; ++block)
    {
        std::vector<clap_event_param_value> allEvents, lastEvents;
        if (block == 2)
        {
            // At block 2, all gets Output 0.2 at frame 0, Skimming 0.7 at 10 and Output 0.6 at
            // 100, while last gets only the two final values at frame 0.
            allEvents = { at (all->event (outputId, 0.2), 0), at (all->event (skimmingId, 0.7), 10), at (all->event (outputId, 0.6), 100) };
            lastEvents = { at (last->event (skimmingId, 0.7), 0), at (last->event (outputId, 0.6), 0) };
        }
        for (size_t which = 0; which < 2; ++which)
        {
            auto& instance = which == 0 ? *all : *last;
            std::vector<float*> inputs, outputPointers;
            std::vector<std::vector<float>> in (2);
            for (size_t c = 0; c < 2; ++c)
            {
                // The block's 256 input frames, copied per instance so neither sees the other's
                // buffer.
                in[c].assign (signal[c].begin() + static_cast<long> (block * 256), signal[c].begin() + static_cast<long> ((block + 1) * 256));
                inputs.push_back (in[c].data());
                // Each instance writes straight into its own output Channels at the block's
                // offset.
                outputPointers.push_back (outputs[which][c].data() + block * 256);
            }
            instance.processBlock (inputs, outputPointers, 256, which == 0 ? allEvents : lastEvents);
        }
    }

    // Compared as floats, since the plug-in may hold its values in single precision.
    EXPECT_FLOAT_EQ (static_cast<float> (all->value (outputId)), 0.6f);
    EXPECT_FLOAT_EQ (static_cast<float> (all->value (skimmingId)), 0.7f);
    EXPECT_TRUE (outputs[0] == outputs[1]);
}

TEST (ClapParameters, ParseTextWithoutItsUnitAsTheOtherFormatsDo)
{
    auto vorn = newInstance();
    ASSERT_NE (vorn, nullptr);
    double value = -1;
    // "-12" without its unit parses to (24 - 12) / 24 = 0.5.
    ASSERT_TRUE (vorn->parse (vorn->parameterIds().at ("Output"), "-12", value));
    EXPECT_DOUBLE_EQ (value, 0.5);
}

/** Both parameters' values, as a host reads them back. */
std::pair<double, double> valuesOf (const ClapHost::Instance& vorn)
{
    return { vorn.value (skimmingId), vorn.value (outputId) };
}

bool soundsTheSame (ClapHost::Instance& a, ClapHost::Instance& b)
{
    const auto signal = testSignal (2, 24000, 48000.0, 3);
    // Both instances get the same signal, activated at 48 kHz with blocks of 256.
    return a.process (signal, 48000.0, 256) == b.process (signal, 48000.0, 256);
}

class ClapStateRoundTrip : public testing::TestWithParam<bool> {};

// Randomised settings saved and loaded into a fresh instance read back the
// same and sound the same: loaded while idle, and loaded after audio ran in
// the fresh instance.
TEST_P (ClapStateRoundTrip, GivesAFreshInstanceTheSameValuesAndSound)
{
    const auto audioRunsFirst = GetParam();
    // A fixed seed makes every round's settings the same on each run.
    std::mt19937 random (11);
    std::uniform_real_distribution<double> anyValue (0.0, 1.0);

    for (int round = 0; round < 5; ++round)
    {
        auto saved = newInstance();
        ASSERT_NE (saved, nullptr);
        saved->flush ({ { skimmingId, anyValue (random) }, { outputId, anyValue (random) } });
        const auto state = saved->saveState();
        ASSERT_FALSE (state.empty());

        auto loaded = newInstance();
        if (audioRunsFirst)
            loaded->process (testSignal (2, 4096, 48000.0, 5), 48000.0, 512);
        ASSERT_TRUE (loaded->loadState (state));

        // The host is told to read the values again, or it goes on showing
        // and automating from the ones before the load.
        ASSERT_EQ (loaded->rescanRequests.size(), 1u) << "round " << round;
        EXPECT_EQ (loaded->rescanRequests.front(), CLAP_PARAM_RESCAN_VALUES) << "round " << round;
        EXPECT_EQ (valuesOf (*loaded), valuesOf (*saved)) << "round " << round;
        // Saving the loaded state gives back the same bytes.
        EXPECT_EQ (loaded->saveState(), state) << "round " << round;
        // (An instance that already ran glides to the loaded settings, as
        // it does to any change, so only fresh ones can sound alike.)
        if (! audioRunsFirst)
        {
            EXPECT_TRUE (soundsTheSame (*loaded, *saved)) << "round " << round;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (LoadedIdleOrAfterAudio, ClapStateRoundTrip, testing::Bool(),
                          [] (const auto& info) { return info.param ? std::string ("AfterAudio") : std::string ("Idle"); });

struct DamagedState
{
    const char* name;
    // Builds the damaged bytes from a good state of the instance under test.
    std::vector<uint8_t> (*make) (const std::vector<uint8_t>& good);
};

std::ostream& operator<< (std::ostream& os, const DamagedState& c) { return os << c.name; }

std::vector<uint8_t> randomBytes (size_t size, unsigned seed)
{
    std::mt19937 random (seed);
    std::vector<uint8_t> bytes (size);
    for (auto& byte : bytes)
        byte = static_cast<uint8_t> (random());
    return bytes;
}

/** A state as Vorn frames it, with its XML changed. */
std::vector<uint8_t> stateWith (const std::vector<uint8_t>& state, const std::function<void (juce::XmlElement&)>& change)
{
    // Reads JUCE's binary framing around the XML; bytes without it give null, and then an empty
    // result.
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.data(), static_cast<int> (state.size()));
    if (xml == nullptr)
        return {};
    change (*xml);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    return { bytes, bytes + block.getSize() };
}

class ClapStateRefusal : public testing::TestWithParam<DamagedState> {};

// A state Vorn cannot take is refused, and the instance keeps its settings
// and its saved state.
TEST_P (ClapStateRefusal, RefusesAndChangesNothing)
{
    auto vorn = newInstance();
    ASSERT_NE (vorn, nullptr);
    vorn->flush ({ { skimmingId, 0.37 }, { outputId, outputMinusSixPointFive } });
    const auto before = vorn->saveState();
    const auto valuesBefore = valuesOf (*vorn);

    // Refused, with the values, the saved bytes and the rescan list all as they were.
    EXPECT_FALSE (vorn->loadState (GetParam().make (before)));
    EXPECT_EQ (valuesOf (*vorn), valuesBefore);
    EXPECT_EQ (vorn->saveState(), before);
    EXPECT_TRUE (vorn->rescanRequests.empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Damaged, ClapStateRefusal, testing::Values (
    DamagedState { "empty", [] (const std::vector<uint8_t>&) { return std::vector<uint8_t> {}; } },
    DamagedState { "random_bytes", [] (const std::vector<uint8_t>&) { return randomBytes (300, 1); } },
    DamagedState { "random_kilobytes", [] (const std::vector<uint8_t>&) { return randomBytes (5000, 2); } },
    DamagedState { "cut_in_half", [] (const std::vector<uint8_t>& good) { return std::vector<uint8_t> (good.begin(), good.begin() + static_cast<std::ptrdiff_t> (good.size() / 2)); } },
    DamagedState { "header_only", [] (const std::vector<uint8_t>& good) { return std::vector<uint8_t> (good.begin(), good.begin() + 8); } },
    DamagedState { "another_plugins_tree", [] (const std::vector<uint8_t>& good) { return stateWith (good, [] (juce::XmlElement& xml) { xml.setTagName ("SOMEOTHERPLUGIN"); }); } },
    DamagedState { "value_not_a_number", [] (const std::vector<uint8_t>& good)
                   { return stateWith (good, [] (juce::XmlElement& xml) { xml.getChildByName ("PARAM")->setAttribute ("value", "nan"); }); } },
    DamagedState { "unknown_curve_mode", [] (const std::vector<uint8_t>& good)
                   { return stateWith (good, [] (juce::XmlElement& xml) { xml.setAttribute ("curve", "Analog"); }); } }),
    [] (const auto& info) { return std::string (info.param.name); });
// clang-format on

// The curve's mode travels in the state: loaded before audio, it sounds as
// vorn-render's Analog, bit for bit, and is saved again.
TEST (ClapState, TheAnalogCurveComesWithTheStateSoundsAsVornRendersAndIsSavedAgain)
{
    auto vorn = newInstance();
    ASSERT_NE (vorn, nullptr);
    vorn->flush ({ { skimmingId, 1.0 }, { outputId, outputMinusSixPointFive } });
    // The curve is set in the state's XML, loaded before any audio runs.
    ASSERT_TRUE (vorn->loadState (stateWith (vorn->saveState(), [] (juce::XmlElement& xml) { xml.setAttribute ("curve", "analog"); })));

    const auto signal = testSignal (2, 24000, 48000.0, 9);
    // The same settings given to the renderer as options, with the same block size.
    const auto expected = vornRender (signal, 48000.0, "--skimming 100 --output -6.5 --curve analog --block 512");
    const auto rendered = vorn->process (signal, 48000.0, 512);
    ASSERT_EQ (expected.size(), rendered.size());
    for (size_t channel = 0; channel < rendered.size(); ++channel)
        EXPECT_TRUE (expected[channel] == rendered[channel]) << "channel " << channel;

    const auto saved = vorn->saveState();
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.data(), static_cast<int> (saved.size()));
    ASSERT_NE (xml, nullptr);
    // The saved state carries the curve again.
    EXPECT_EQ (xml->getStringAttribute ("curve"), "analog");
}

// A state whose active slot is the other one changes the values through the
// slot switch alone: the host hears of it. Loading the values it already has
// asks nothing.
TEST (ClapState, TellsTheHostOfValuesASlotSwitchChangesAndOnlyThen)
{
    auto vorn = newInstance();
    ASSERT_NE (vorn, nullptr);
    vorn->flush ({ { skimmingId, 0.37 }, { outputId, outputMinusSixPointFive } });
    const auto onA = vorn->saveState();

    // Reloading the state it saved changes no value, so no rescan is asked for.
    ASSERT_TRUE (vorn->loadState (onA));
    EXPECT_TRUE (vorn->rescanRequests.empty());

    // The same session saved after a switch to slot B, which holds 100 %
    // and 0 dB: A's values are kept beside them.
    const auto onB = stateWith (onA, [] (juce::XmlElement& xml)
    {
        // Slot 1 becomes active, with A's values stored in abA0 and abA1.
        xml.setAttribute ("abSlot", 1);
        xml.setAttribute ("abA0", 0.37);
        xml.setAttribute ("abA1", outputMinusSixPointFive);
        for (auto* parameter : xml.getChildWithTagNameIterator ("PARAM"))
            parameter->setAttribute ("value", parameter->getStringAttribute ("id") == "DryWetParam" ? 100.0 : 0.0);
    });
    ASSERT_FALSE (onB.empty());
    ASSERT_TRUE (vorn->loadState (onB));
    ASSERT_EQ (vorn->rescanRequests.size(), 1u);
    EXPECT_EQ (vorn->rescanRequests.front(), CLAP_PARAM_RESCAN_VALUES);
    EXPECT_EQ (vorn->value (skimmingId), 1.0);
    EXPECT_EQ (vorn->value (outputId), 1.0);
}

// CLAP lets a host ask for the plug-in's extensions while its init runs.
TEST (ClapState, StateAndParamsAreAnsweredDuringInit)
{
    auto vorn = newInstance();
    ASSERT_NE (vorn, nullptr);
    EXPECT_TRUE (vorn->stateAnsweredDuringInit);
    EXPECT_TRUE (vorn->paramsAnsweredDuringInit);
}

TEST (ClapState, RefusesAStreamThatFailsToRead)
{
    auto vorn = newInstance();
    ASSERT_NE (vorn, nullptr);
    const auto before = vorn->saveState();
    // A stream whose every read returns -1, CLAP's read error; its ctx is never used.
    const clap_istream failing { nullptr, [] (const clap_istream*, void*, uint64_t) -> int64_t { return -1; } };
    EXPECT_FALSE (vorn->extension<clap_plugin_state> (CLAP_EXT_STATE)->load (&vorn->plugin(), &failing));
    EXPECT_EQ (vorn->saveState(), before);
}

//==============================================================================
// The CLAP beside the VST3 in JUCE's VST3 host: one state, one sound.

juce::AudioProcessorParameter& vst3Parameter (juce::AudioPluginInstance& vst3, const juce::String& name)
{
    // Matches the VST3 parameter's name, read up to 100 characters.
    for (auto* parameter : vst3.getParameters())
        if (parameter->getName (100) == name)
            return *parameter;
    // An uncaught exception fails the test that asked.
    throw std::runtime_error ("no VST3 parameter " + name.toStdString());
}

// Any id other than Skimming's is taken for Output.
juce::String nameOf (clap_id id) { return id == skimmingId ? "Skimming" : "Output"; }

/** The VST3's output, its parameters set between blocks as a host's
    automation sets them. */
Channels vst3Process (juce::AudioPluginInstance& vst3, const Channels& signal, double sampleRate, int blockSize,
                      const std::vector<ClapHost::ParameterChange>& changes = {})
{
    const auto channels = static_cast<int> (signal.size());
    const auto length = static_cast<int> (signal.front().size());
    // Prepared at each call and released at its end, so every call starts from a freshly prepared
    // processor.
    vst3.prepareToPlay (sampleRate, blockSize);

    Channels output (signal.size(), std::vector<float> (signal.front().size()));
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    uint32_t block = 0;
    for (int start = 0; start < length; start += blockSize, ++block)
    {
        for (const auto& change : changes)
            if (change.block == block)
                vst3Parameter (vst3, nameOf (change.id)).setValue (static_cast<float> (change.value));

        const auto frames = std::min (blockSize, length - start);
        // A short last block shrinks the buffer without reallocating it.
        buffer.setSize (channels, frames, false, false, true);
        for (int c = 0; c < channels; ++c)
            buffer.copyFrom (c, 0, signal[static_cast<size_t> (c)].data() + start, frames);
        vst3.processBlock (buffer, midi);
        for (int c = 0; c < channels; ++c)
            std::copy_n (buffer.getReadPointer (c), frames, output[static_cast<size_t> (c)].begin() + start);
    }
    vst3.releaseResources();
    return output;
}

/** The VST3 component's state within the state JUCE's VST3 host keeps. */
std::vector<uint8_t> vst3ComponentState (juce::AudioPluginInstance& vst3)
{
    juce::MemoryBlock saved;
    vst3.getStateInformation (saved);
    // JUCE's VST3 host keeps the component's state as base64 text in an IComponent element of its
    // XML.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
    juce::MemoryBlock component;
    // Any missing piece gives empty bytes, which loadState is expected to refuse.
    if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr || ! component.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText()))
        return {};
    const auto* bytes = static_cast<const uint8_t*> (component.getData());
    return { bytes, bytes + component.getSize() };
}

void setVst3ComponentState (juce::AudioPluginInstance& vst3, const std::vector<uint8_t>& bytes)
{
    // Only the component's state is given, with no controller state beside it.
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (juce::MemoryBlock (bytes.data(), bytes.size()).toBase64Encoding());
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (state, blob);
    vst3.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
}

TEST (ClapAndVst3, ParameterEventsTakeEffectAtTheirBlockAsTheVst3sAutomationDoes)
{
    auto vst3 = HostedPlugin::loadVst3();
    ASSERT_NE (vst3.instance, nullptr);
    auto vorn = newInstance();
    ASSERT_NE (vorn, nullptr);

    const std::vector<ClapHost::ParameterChange> changes {
        { 0, skimmingId, 1.0 }, { 0, outputId, 0.75 }, { 20, skimmingId, 0.3 }, { 41, outputId, 0.4 }, { 60, skimmingId, 0.9 } };
    const auto signal = testSignal (2, 48000, 48000.0, 9);
    EXPECT_TRUE (vorn->process (signal, 48000.0, 256, changes) == vst3Process (*vst3.instance, signal, 48000.0, 256, changes));
}

TEST (ClapAndVst3, AClapStateGivesTheVst3TheSameSettingsAndSound)
{
    auto vorn = newInstance();
    ASSERT_NE (vorn, nullptr);
    vorn->flush ({ { skimmingId, 0.61 }, { outputId, 0.27 } });

    auto vst3 = HostedPlugin::loadVst3();
    ASSERT_NE (vst3.instance, nullptr);
    setVst3ComponentState (*vst3.instance, vorn->saveState());
    // The VST3's values are floats, so they are compared as floats.
    EXPECT_FLOAT_EQ (vst3Parameter (*vst3.instance, "Skimming").getValue(), 0.61f);
    EXPECT_FLOAT_EQ (vst3Parameter (*vst3.instance, "Output").getValue(), 0.27f);

    const auto signal = testSignal (2, 24000, 44100.0, 4);
    EXPECT_TRUE (vorn->process (signal, 44100.0, 512) == vst3Process (*vst3.instance, signal, 44100.0, 512));
}

TEST (ClapAndVst3, AVst3StateGivesTheClapTheSameSettingsAndSound)
{
    auto vst3 = HostedPlugin::loadVst3();
    ASSERT_NE (vst3.instance, nullptr);
    vst3Parameter (*vst3.instance, "Skimming").setValueNotifyingHost (0.44f);
    vst3Parameter (*vst3.instance, "Output").setValueNotifyingHost (0.83f);

    auto vorn = newInstance();
    ASSERT_NE (vorn, nullptr);
    ASSERT_TRUE (vorn->loadState (vst3ComponentState (*vst3.instance)));
    // Compared with the float values widened to double, since the VST3's values are floats and the
    // CLAP reads back exactly those.
    EXPECT_EQ (vorn->value (skimmingId), static_cast<double> (0.44f));
    EXPECT_EQ (vorn->value (outputId), static_cast<double> (0.83f));

    const auto signal = testSignal (2, 24000, 44100.0, 6);
    EXPECT_TRUE (vorn->process (signal, 44100.0, 512) == vst3Process (*vst3.instance, signal, 44100.0, 512));
}
} // namespace
