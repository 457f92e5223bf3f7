/*
 * Each run starts the vorn-render command from VORN_RENDER_COMMAND as a child process and captures
 * its exit code and output. Each test gets a folder of its own under the temp directory, created
 * in SetUp and deleted in TearDown, and the fixture's helpers write inputs, damage files and read
 * outputs back. Renders are compared with VornAudioProcessor run here, with another build named by
 * VORN_REFERENCE_RENDER, and with themselves under other kernels or without resting. Other tests
 * cover messages and exit codes, damaged and streamed WAVs, interruptions and size limits that
 * must leave no partial file, and the plot, response, tail and screenshot modes.
 */
#include "CurveTestHelpers.h"
#include "ProcessorTestHelpers.h"
#include "render/AudioWriterFactory.h"
#include "render/ResponsePlot.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include "curve/kernel/SectionPipeline.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <tuple>

#include <complex>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace vorn;
using namespace vorn::render;

// Runs the built vorn-render program as a user would and checks its files
// against the processor run in this process.
namespace
{
// The exit code, or -1 when the process could not start, with everything it printed on stdout and
// stderr.
struct Run
{
    int exitCode;
    juce::String output;
};

/** The built tool, behind the emulator that runs it where the tests are
    cross-compiled. */
juce::StringArray renderCommand()
{
    return { VORN_RENDER_COMMAND };
}

// Reads the output until the process closes it, then waits up to 60 s for the exit code.
Run runCommand (juce::StringArray command)
{
    juce::ChildProcess process;

    if (! process.start (command))
        return { -1, "could not start" };

    const auto output = process.readAllProcessOutput();
    // Reading comes first, so the child never waits on a full pipe while this process waits for it
    // to exit.
    process.waitForProcessToFinish (60000);
    return { static_cast<int> (process.getExitCode()), output };
}

Run runTool (const juce::StringArray& arguments)
{
    auto command = renderCommand();
    command.addArray (arguments);
    return runCommand (command);
}

class RenderToolTest : public testing::Test
{
public:
    // Created fresh for each test and deleted, with all it holds, afterwards.
    void SetUp() override { folder.createDirectory(); }
    void TearDown() override { folder.deleteRecursively(); }

    // Files live in the test's own folder; path gives the full path the tool needs.
    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    juce::String path (const juce::String& name) const { return file (name).getFullPathName(); }
    // A stereo 16-bit in.wav of 20000 frames at 44.1 kHz.
    void makeInput() { writeInput ("in.wav", 2, 16); }

    // Channel c is a sine whose frequency grows with c + 1, at 0.3, plus noise of at most ±0.025
    // from seed 7, so a file made twice is the same. The writer comes from the file's extension,
    // which must be one the basic formats know. The buffer returned is the file read back and
    // quantised to its bit depth, so tests compare against what the tool itself reads.
    juce::AudioBuffer<float> writeInput (const juce::String& name, int channels, int bits, double rate = 44100.0, int length = 20000)
    {
        juce::AudioBuffer<float> buffer (channels, length);
        juce::Random random (7);
        for (auto c = 0; c < channels; ++c)
            for (auto i = 0; i < length; ++i)
                buffer.setSample (c, i, 0.3f * std::sin (0.02f * static_cast<float> (i * (c + 1))) + 0.05f * (random.nextFloat() - 0.5f));

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        auto* format = formats.findFormatForFileExtension (file (name).getFileExtension());
        std::unique_ptr<juce::OutputStream> stream = file (name).createOutputStream();
        auto writer = AudioWriterFactory::create (*format, stream, rate, channels, bits);
        writer->writeFromAudioSampleBuffer (buffer, 0, length);
        // Resetting the writer finishes and closes the file before it is read back.
        writer.reset();
        return readFile (name);
    }

    /** Runs a build of vorn-render (its command) on a file of the folder,
        with the given settings; the exit code. */
    int renderWith (juce::StringArray command, const juce::String& input, const juce::String& output, const juce::StringArray& settings) const
    {
        // The tool takes INPUT and OUTPUT first, then the settings.
        command.addArray ({ path (input), path (output) });
        command.addArray (settings);
        return runCommand (command).exitCode;
    }

    /** A WAV file with the plainest header (44 bytes), as other programs
        write them, holding these sample bytes. */
    void writePlainWav (const juce::String& name, int formatTag, int channels, int rate, int bits, const juce::MemoryBlock& samples) const
    {
        juce::MemoryOutputStream out;
        // Bytes per frame: one channel at 16 bits is 2, so the byte rate at 48000 Hz is 96000.
        const auto frameBytes = channels * bits / 8;
        out.write ("RIFF", 4);
        // The RIFF size counts 36 bytes besides the samples: 4 for WAVE, 24 for the fmt chunk and
        // 8 for the data chunk's header.
        out.writeInt (static_cast<int> (36 + samples.getSize()));
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        // Written as given: tag 1 is integer PCM and tag 3 is IEEE float, which the NaN case uses.
        out.writeShort (static_cast<short> (formatTag));
        out.writeShort (static_cast<short> (channels));
        out.writeInt (rate);
        out.writeInt (rate * frameBytes);
        out.writeShort (static_cast<short> (frameBytes));
        out.writeShort (static_cast<short> (bits));
        out.write ("data", 4);
        out.writeInt (static_cast<int> (samples.getSize()));
        out << samples;
        file (name).replaceWithData (out.getData(), out.getDataSize());
    }

    juce::StringArray renderArguments (const juce::String& input) const { return { path (input), path ("out.wav") }; }

    /** Damage as a broken copy or a disk leaves it. */
    void keepFirstBytes (const juce::String& name, juce::int64 size) const
    {
        juce::MemoryBlock bytes;
        file (name).loadFileAsData (bytes);
        // Shrinking the block keeps its first size bytes.
        bytes.setSize (static_cast<size_t> (size));
        file (name).replaceWithData (bytes.getData(), bytes.getSize());
    }

    // Keeps all but the last count bytes.
    void dropLastBytes (const juce::String& name, juce::int64 count) const { keepFirstBytes (name, file (name).getSize() - count); }

    void scramble (const juce::String& name, juce::int64 offset, int count) const
    {
        juce::MemoryBlock bytes;
        file (name).loadFileAsData (bytes);
        for (auto i = 0; i < count; ++i)
            bytes[static_cast<int> (offset) + i] ^= 0x5a;
        file (name).replaceWithData (bytes.getData(), bytes.getSize());
    }

    juce::AudioBuffer<float> readFile (const juce::String& name) const
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file (name)));
        // An unreadable or absent file gives an empty buffer with no channels.
        if (reader == nullptr)
            return {};
        juce::AudioBuffer<float> buffer (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        return buffer;
    }

    // A random 64-bit suffix keeps apart the folders of test processes that run at the same time.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vorn-render-test-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
};

/** The same samples through the processor in this process, block by block. */
juce::AudioBuffer<float> processInProcess (juce::AudioBuffer<float> audio, double rate, float skimming, float outputDb, int blockSize)
{
    using namespace processor_test;

    // The audio comes by value and is processed in place in that copy, which is returned; a mono
    // buffer gets a mono layout on both buses, anything else stereo. Blocks are cut in order with
    // a shorter last one: 20000 frames in blocks of 300 are 66 blocks of 300 and one of 200.
    VornAudioProcessor processor;
    useLayout (processor, audio.getNumChannels() == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    setSkimming (processor, skimming);
    setOutputDb (processor, outputDb);
    // The parameters are set before prepareToPlay, so preparation already sees them.
    processor.prepareToPlay (rate, blockSize);

    for (auto start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        const auto n = juce::jmin (blockSize, audio.getNumSamples() - start);
        // A buffer that refers into the copy at start, so processing writes straight into it.
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, n);
        process (processor, block);
    }
    return audio;
}

// tolerance is one step of the output's bit depth, 1/32768 at 16 bits and 1/8388608 at 24; 32-bit
// float output must match exactly.
struct RoundTrip
{
    const char* extension;
    int channels, inputBits, outputBits;
    float tolerance;
};

class RenderRoundTripTest : public RenderToolTest, public testing::WithParamInterface<RoundTrip> {};

TEST_P (RenderRoundTripTest, RenderEqualsInProcessProcessing)
{
    const auto& c = GetParam();
    // Input and output share the case's extension, from which the tool picks the format.
    const auto input = juce::String ("in.") + c.extension;
    const auto output = juce::String ("out.") + c.extension;
    const auto samples = writeInput (input, c.channels, c.inputBits);

    // Skimming is given in percent, so 60 here is 0.6 in processInProcess.
    const auto run = runTool ({ file (input).getFullPathName(), file (output).getFullPathName(),
                                "--skimming", "60", "--output", "-6", "--block", "300", "--bits", juce::String (c.outputBits) });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // The tool's report must mention realtime.
    EXPECT_TRUE (run.output.contains ("realtime")) << run.output;

    const auto rendered = readFile (output);
    // The expected audio starts from the samples as read back from the input file, at the rate
    // writeInput used.
    const auto expected = processInProcess (samples, 44100.0, 0.6f, -6.0f, 300);
    ASSERT_EQ (rendered.getNumChannels(), c.channels);
    // The render must be exactly as long as its input.
    ASSERT_EQ (rendered.getNumSamples(), expected.getNumSamples());

    for (auto ch = 0; ch < c.channels; ++ch)
        for (auto i = 0; i < expected.getNumSamples(); ++i)
            ASSERT_NEAR (rendered.getSample (ch, i), expected.getSample (ch, i), c.tolerance) << "channel " << ch << ", sample " << i;
}

INSTANTIATE_TEST_SUITE_P (Formats, RenderRoundTripTest, testing::Values (
    RoundTrip { "wav", 2, 32, 32, 0.0f },
    RoundTrip { "wav", 1, 32, 32, 0.0f },
    RoundTrip { "wav", 2, 16, 16, 1.0f / 32768.0f },
    RoundTrip { "wav", 1, 24, 24, 1.0f / 8388608.0f },
    RoundTrip { "aiff", 2, 24, 24, 1.0f / 8388608.0f },
    RoundTrip { "aiff", 1, 16, 16, 1.0f / 32768.0f },
    RoundTrip { "flac", 2, 24, 24, 1.0f / 8388608.0f },
    RoundTrip { "flac", 1, 16, 16, 1.0f / 32768.0f }));

TEST_F (RenderToolTest, DefaultsAreFullSkimmingAndTheInputsBitDepth)
{
    // A 32-bit input keeps 32-bit float output, so the comparison is exact; the defaults must
    // equal skimming 1, 0 dB and blocks of 512.
    const auto samples = writeInput ("in.wav", 2, 32);
    ASSERT_EQ (runTool ({ file ("in.wav").getFullPathName(), file ("out.wav").getFullPathName() }).exitCode, 0);

    const auto rendered = readFile ("out.wav");
    const auto expected = processInProcess (samples, 44100.0, 1.0f, 0.0f, 512);
    for (auto i = 0; i < expected.getNumSamples(); ++i)
        ASSERT_EQ (rendered.getSample (1, i), expected.getSample (1, i)) << i;
}

// Another build of the tool (another processor, compiler or framework, named
// by VORN_REFERENCE_RENDER) must write the very same file, at every rate the
// curve's coefficients are computed for.
struct ReferenceCase
{
    double rate;
    int channels, bits;
    // The value passed to --curve: classic unless a case names analog.
    const char* curve = "classic";
};

class RenderReferenceTest : public RenderToolTest, public testing::WithParamInterface<ReferenceCase> {};

TEST_P (RenderReferenceTest, WritesTheSameBitsAsTheReferenceBuild)
{
    const auto reference = juce::SystemStats::getEnvironmentVariable ("VORN_REFERENCE_RENDER", {});
    // Skipped unless the environment names the other build.
    if (reference.isEmpty())
        GTEST_SKIP() << "VORN_REFERENCE_RENDER names no other build of vorn-render to compare with";

    const auto& c = GetParam();
    // One second of audio: as many frames as the rate.
    writeInput ("in.wav", c.channels, c.bits, c.rate, static_cast<int> (c.rate));
    const juce::StringArray settings { "--skimming", "73", "--output", "-4.5", "--block", "300", "--bits", "32", "--curve", c.curve };

    // Both builds get the same input and settings; this build writes here.wav and the reference
    // writes there.wav.
    ASSERT_EQ (renderWith (renderCommand(), "in.wav", "here.wav", settings), 0);
    ASSERT_EQ (renderWith ({ reference }, "in.wav", "there.wav", settings), 0);

    const auto ours = readFile ("here.wav"), theirs = readFile ("there.wav");
    ASSERT_EQ (ours.getNumSamples(), theirs.getNumSamples());
    // Every differing sample is counted rather than stopping at the first.
    auto differing = 0;
    for (auto ch = 0; ch < ours.getNumChannels(); ++ch)
        for (auto i = 0; i < ours.getNumSamples(); ++i)
            differing += ours.getSample (ch, i) != theirs.getSample (ch, i) ? 1 : 0;
    EXPECT_EQ (differing, 0) << "samples that differ from " << reference;

    juce::MemoryBlock ourBytes, theirBytes;
    file ("here.wav").loadFileAsData (ourBytes);
    file ("there.wav").loadFileAsData (theirBytes);
    // Equal samples alone would miss a difference in the header.
    EXPECT_TRUE (ourBytes == theirBytes) << "the two files differ";
}

INSTANTIATE_TEST_SUITE_P (Rates, RenderReferenceTest,
                          testing::Values (ReferenceCase { 22050.0, 1, 16 }, ReferenceCase { 44100.0, 2, 24 },
                                           ReferenceCase { 48000.0, 2, 32 }, ReferenceCase { 88200.0, 1, 24 },
                                           ReferenceCase { 96000.0, 2, 16 }, ReferenceCase { 192000.0, 2, 32 },
                                           // Analog: fitted sections at 44.1 and 88.2 kHz, matched ones at the others.
                                           ReferenceCase { 44100.0, 2, 32, "analog" }, ReferenceCase { 88200.0, 1, 32, "analog" },
                                           ReferenceCase { 384000.0, 2, 32, "analog" }, ReferenceCase { 22050.0, 1, 32, "analog" },
                                           ReferenceCase { 50000.0, 2, 32, "analog" }, ReferenceCase { 768000.0, 1, 32, "analog" }),
                          [] (const testing::TestParamInfo<ReferenceCase>& info) {
                              // For example 44100Hz_2ch_classic; the curve keeps apart cases with
                              // the same rate and channels.
                              return juce::String (static_cast<int> (info.param.rate)).toStdString() + "Hz_" + std::to_string (info.param.channels) + "ch_"
                                  + info.param.curve;
                          });

// Quiet material against the reference build: where filter states fall to
// the snapping threshold mid-file, block boundaries inside the quiet part.
// The filter states after every block are compared as well as the output, so
// a difference is reported at the block where it begins.
struct QuietCase
{
    const char* name;
    int blockSize;
    // A plain function pointer, to which the table's captureless lambdas convert.
    float (*sample) (int frame, double rate);
};

std::ostream& operator<< (std::ostream& os, const QuietCase& c) { return os << c.name; }

// A 1 kHz sine at the given peak level.
float sineAt (int frame, double rate, float level) { return level * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * frame / rate)); }

float sweepAt (int frame, double rate)
{
    // 20 Hz to 20 kHz over three seconds, exponentially.
    const auto t = frame / rate;
    // k = ln(1000)/3, so exp(k·t) runs from 1 at 0 s to 1000 at 3 s. The phase is 2π times the
    // integral of 20·exp(k·t), so the frequency runs from 20 Hz to 20 kHz, at an amplitude of
    // 0.01.
    const auto k = std::log (1000.0) / 3.0;
    return 0.01f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 20.0 * (std::exp (k * t) - 1.0) / k));
}

class RenderQuietReferenceTest : public RenderToolTest, public testing::WithParamInterface<QuietCase> {};

TEST_P (RenderQuietReferenceTest, WritesTheSameBitsAsTheReferenceBuild)
{
    const auto reference = juce::SystemStats::getEnvironmentVariable ("VORN_REFERENCE_RENDER", {});
    if (reference.isEmpty())
        GTEST_SKIP() << "VORN_REFERENCE_RENDER names no other build of vorn-render to compare with";

    const auto& c = GetParam();
    constexpr double rate = 44100.0;
    // 3 s at 44.1 kHz is 132300 frames, with the same samples on both channels.
    const auto length = static_cast<int> (3 * rate);
    juce::AudioBuffer<float> input (2, length);
    for (auto ch = 0; ch < 2; ++ch)
        for (auto i = 0; i < length; ++i)
            input.setSample (ch, i, c.sample (i, rate));
    {
        // The writer is destroyed at the end of this block, which finishes the file before either
        // build reads it.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::OutputStream> stream = file ("quiet.wav").createOutputStream();
        auto writer = AudioWriterFactory::create (wav, stream, rate, 2, 32);
        writer->writeFromAudioSampleBuffer (input, 0, length);
    }

    // Skimming 37 %, -6 dB, the case's block size and 32-bit float output. VORN_STATES is set in
    // this process before each run so each child inherits its own file name, and it is removed
    // afterwards so later runs write none.
    const juce::StringArray settings { "--skimming", "37", "--output", "-6", "--block", juce::String (c.blockSize), "--bits", "32" };

    // Each build also writes its filter states after every block.
    setenv ("VORN_STATES", path ("here.states").toRawUTF8(), 1);
    ASSERT_EQ (renderWith (renderCommand(), "quiet.wav", "here.wav", settings), 0);
    setenv ("VORN_STATES", path ("there.states").toRawUTF8(), 1);
    ASSERT_EQ (renderWith ({ reference }, "quiet.wav", "there.wav", settings), 0);
    unsetenv ("VORN_STATES");

    juce::MemoryBlock ourStates, theirStates;
    file ("here.states").loadFileAsData (ourStates);
    file ("there.states").loadFileAsData (theirStates);
    // Blocks are rounded up: 132300 frames in blocks of 256 are 516 full blocks and one of 204, so
    // 517 in all.
    const auto blocks = (length + c.blockSize - 1) / c.blockSize;
    ASSERT_EQ (ourStates.getSize(), theirStates.getSize());
    ASSERT_EQ (ourStates.getSize() % static_cast<size_t> (blocks), 0u);
    // Both files must hold the same number of bytes for every block; statesPerBlock turns a
    // float's index into a block and a state.
    const auto statesPerBlock = ourStates.getSize() / sizeof (float) / static_cast<size_t> (blocks);
    const auto* ourValues = static_cast<const float*> (ourStates.getData());
    const auto* theirValues = static_cast<const float*> (theirStates.getData());
    // memcmp compares bits, so -0 against +0 or two different NaNs count as differences; only the
    // first difference is reported.
    for (size_t k = 0; k < ourStates.getSize() / sizeof (float); ++k)
        if (std::memcmp (ourValues + k, theirValues + k, sizeof (float)) != 0)
            FAIL() << "the filter states first part after block " << k / statesPerBlock << " (state " << k % statesPerBlock << " of "
                   << statesPerBlock << "): " << ourValues[k] << " here, " << theirValues[k] << " in " << reference;

    const auto ours = readFile ("here.wav"), theirs = readFile ("there.wav");
    ASSERT_EQ (ours.getNumSamples(), theirs.getNumSamples());
    // Frames on the outside and channels inside, so the earliest differing frame is the one
    // reported.
    for (auto i = 0; i < ours.getNumSamples(); ++i)
        for (auto ch = 0; ch < ours.getNumChannels(); ++ch)
            if (ours.getSample (ch, i) != theirs.getSample (ch, i))
                FAIL() << "first difference at frame " << i << " (block " << i / c.blockSize << "), channel " << ch << ": "
                       << ours.getSample (ch, i) << " here, " << theirs.getSample (ch, i) << " in " << reference;
}

// Sines peak at 0.01 and 0.001; the sweep after silence waits a quarter second of zeros; the noise
// case is a value computed from the frame alone for the first second, then zeros. Block sizes run
// from 64 to 1000.
INSTANTIATE_TEST_SUITE_P (Material, RenderQuietReferenceTest, testing::Values (
    QuietCase { "sine_minus_40_dBFS", 256, [] (int i, double rate) { return sineAt (i, rate, 0.01f); } },
    QuietCase { "sine_minus_60_dBFS", 100, [] (int i, double rate) { return sineAt (i, rate, 0.001f); } },
    QuietCase { "sweep_minus_40_dBFS", 256, sweepAt },
    QuietCase { "sweep_after_silence", 64, [] (int i, double rate) { return i < rate / 4 ? 0.0f : sweepAt (i - static_cast<int> (rate / 4), rate); } },
    QuietCase { "noise_stopping_into_silence", 1000, [] (int i, double rate)
                { return i < rate ? 0.5f * static_cast<float> (std::sin (i * 12.9898) * 43758.5453 - std::floor (std::sin (i * 12.9898) * 43758.5453) - 0.5) : 0.0f; } }),
    [] (const auto& info) { return std::string (info.param.name); });

struct FormatCase
{
    int bits;
    double rate;
};

class RenderFormatTest : public RenderToolTest, public testing::WithParamInterface<FormatCase> {};

TEST_P (RenderFormatTest, OutputKeepsTheInputsBitDepthAndRate)
{
    const auto& c = GetParam();
    writeInput ("in.wav", 2, c.bits, c.rate, 4000);
    // With no --bits, the output must keep the input's depth and rate.
    ASSERT_EQ (runTool ({ path ("in.wav"), path ("out.wav") }).exitCode, 0);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file ("out.wav")));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (static_cast<int> (reader->bitsPerSample), c.bits);
    EXPECT_EQ (reader->sampleRate, c.rate);
}

INSTANTIATE_TEST_SUITE_P (Inputs, RenderFormatTest, testing::Values (
    FormatCase { 16, 44100.0 }, FormatCase { 24, 44100.0 }, FormatCase { 24, 96000.0 }));

TEST_F (RenderToolTest, InterruptedRenderLeavesNothingBehindAndTheTargetUntouched)
{
    // A long input, rendered a sample at a time, so that the render is still
    // running when it is interrupted.
    writeInput ("in.wav", 2, 16, 48000.0, 48000 * 30);
    // 1440000 frames are rendered one at a time. out.wav exists beforehand with known text, so the
    // test can see it left untouched.
    file ("out.wav").replaceWithText ("precious");

    const auto pid = fork();
    // In the child, its output is silenced and the tool run; if exec fails, _exit(127) skips the
    // test program's exit handlers in the forked copy.
    if (pid == 0)
    {
        const auto devNull = open ("/dev/null", O_WRONLY);
        dup2 (devNull, STDOUT_FILENO);
        dup2 (devNull, STDERR_FILENO);
        auto command = renderCommand();
        command.addArray ({ path ("in.wav"), path ("out.wav"), "--block", "1" });
        std::vector<char*> argv;
        // The pointers stay valid, since command lives until execvp replaces the process.
        for (auto& argument : command)
            argv.push_back (argument.getCharPointer().getAddress());
        argv.push_back (nullptr);
        execvp (argv[0], argv.data());
        _exit (127);
    }

    std::this_thread::sleep_for (std::chrono::milliseconds (500));
    // WNOHANG returns 0 while the child still runs; any other value means it ended within the
    // first 500 ms.
    ASSERT_EQ (waitpid (pid, nullptr, WNOHANG), 0) << "the render ended before it could be interrupted";
    kill (pid, SIGINT);

    int status = 0;
    // A blocking wait reaps the child and gives its status.
    ASSERT_EQ (waitpid (pid, &status, 0), pid);
    // The tool must end by exiting with a nonzero code, not by dying from the signal.
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) != 0) << "wait status " << status;
    EXPECT_EQ (file ("out.wav").loadFileAsString(), "precious");

    juce::StringArray left;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        left.add (entry.getFile().getFileName());
    // A case-sensitive sort, so in.wav comes before out.wav.
    left.sort (false);
    EXPECT_EQ (left, juce::StringArray ({ "in.wav", "out.wav" })) << "no temporary file left behind";
}

struct BadInput
{
    const char* name;
    // Builds the arguments, writing any input files into the test's folder first.
    std::function<juce::StringArray (RenderToolTest&)> arguments;
    int exitCode;
    const char* message;
};

class RenderErrorTest : public RenderToolTest, public testing::WithParamInterface<BadInput> {};

// Exit code 1 marks a problem with the files or their audio, and 2 a problem with the arguments,
// in every case of the table below.
std::ostream& operator<< (std::ostream& os, const BadInput& c) { return os << c.name; }

// Worked truncations from the table: keeping 104 + 4·4 + 3 bytes of a stereo 16-bit file, with the
// data starting at byte 104, leaves four 4-byte frames and 3 bytes of a fifth. Dropping 402 bytes
// loses 100.5 frames, so 101 whole ones, leaving 19899 of 20000. Dropping 3000 bytes of 24-bit
// mono loses 1000 three-byte frames.
TEST_P (RenderErrorTest, FailsWithAClearMessageAndLeavesNoOutput)
{
    const auto& c = GetParam();
    const auto run = runTool (c.arguments (*this));

    EXPECT_EQ (run.exitCode, c.exitCode) << run.output;
    EXPECT_TRUE (run.output.contains (c.message)) << run.output;
    // The message must be a single line once trimmed; an option holding a line break is printed
    // with the break written as \x0a.
    EXPECT_EQ (run.output.trim().indexOfChar ('\n'), -1) << "one line: " << run.output;

    // Only input files, whose names start with "in.", may remain.
    for (const auto& f : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles))
        EXPECT_TRUE (f.getFile().getFileName().startsWith ("in.")) << "left behind: " << f.getFile().getFileName();
    // The pattern ".*" matches only hidden names, those beginning with a dot.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, ".*").size(), 0) << "temporary file left behind";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, RenderErrorTest, testing::Values (
    BadInput { "missing_input", [] (RenderToolTest& t) { return juce::StringArray { t.path ("none.wav"), t.path ("out.wav") }; }, 1, "no such file" },
    BadInput { "unreadable_input", [] (RenderToolTest& t) { t.file ("in.wav").replaceWithText ("not audio"); return juce::StringArray { t.path ("in.wav"), t.path ("out.wav") }; }, 1, "cannot read in.wav" },
    BadInput { "six_channels", [] (RenderToolTest& t) { t.writeInput ("in.wav", 6, 16); return juce::StringArray { t.path ("in.wav"), t.path ("out.wav") }; }, 1,
               "Vorn processes mono or stereo audio; in.wav has 6 channels" },
    BadInput { "unknown_format", [] (RenderToolTest& t) { t.makeInput(); return juce::StringArray { t.path ("in.wav"), t.path ("out.mp3") }; }, 1, "unknown output format" },
    BadInput { "ogg_output", [] (RenderToolTest& t) { t.makeInput(); return juce::StringArray { t.path ("in.wav"), t.path ("out.ogg") }; }, 1, "unknown output format" },
    BadInput { "skimming_range", [] (RenderToolTest& t) { t.makeInput(); return juce::StringArray { t.path ("in.wav"), t.path ("out.wav"), "--skimming", "150" }; }, 2,
               "--skimming must be between 0 and 100" },
    BadInput { "output_range", [] (RenderToolTest& t) { t.makeInput(); return juce::StringArray { t.path ("in.wav"), t.path ("out.wav"), "--output", "3" }; }, 2,
               "--output must be between -24 and 0" },
    BadInput { "not_a_number", [] (RenderToolTest& t) { t.makeInput(); return juce::StringArray { t.path ("in.wav"), t.path ("out.wav"), "--output", "loud" }; }, 2,
               "--output needs a number" },
    // The exponent's digits are counted before the framework reads them: its own reading wraps.
    BadInput { "four_digit_exponent", [] (RenderToolTest& t) { t.makeInput(); return juce::StringArray { t.path ("in.wav"), t.path ("out.wav"), "--output", "-1e0001" }; }, 2,
               "--output needs a number" },
    BadInput { "ten_digit_exponent", [] (RenderToolTest& t) { t.makeInput(); return juce::StringArray { t.path ("in.wav"), t.path ("out.wav"), "--output", "-1e4294967297" }; }, 2,
               "--output needs a number" },
    BadInput { "bits", [] (RenderToolTest& t) { t.makeInput(); return juce::StringArray { t.path ("in.wav"), t.path ("out.wav"), "--bits", "20" }; }, 2, "--bits must be 16, 24 or 32" },
    BadInput { "fractional_bits", [] (RenderToolTest& t) { t.makeInput(); return juce::StringArray { t.path ("in.wav"), t.path ("out.wav"), "--bits", "24.5" }; }, 2, "--bits must be 16, 24 or 32" },
    BadInput { "fractional_block", [] (RenderToolTest& t) { t.makeInput(); return juce::StringArray { t.path ("in.wav"), t.path ("out.wav"), "--block", "300.5" }; }, 2, "--block needs a whole number" },
    BadInput { "zero_block", [] (RenderToolTest& t) { t.makeInput(); return juce::StringArray { t.path ("in.wav"), t.path ("out.wav"), "--block", "0" }; }, 2, "--block must be between 1 and 65536" },
    BadInput { "missing_value", [] (RenderToolTest& t) { t.makeInput(); return juce::StringArray { t.path ("in.wav"), t.path ("out.wav"), "--skimming" }; }, 2, "--skimming needs a value" },
    BadInput { "flac_float", [] (RenderToolTest& t) { t.makeInput(); return juce::StringArray { t.path ("in.wav"), t.path ("out.flac"), "--bits", "32" }; }, 1, "cannot hold 32-bit" },
    BadInput { "same_file", [] (RenderToolTest& t) { t.makeInput(); return juce::StringArray { t.path ("in.wav"), t.path ("in.wav") }; }, 1, "must not be the input" },
    BadInput { "missing_folder", [] (RenderToolTest& t) { t.makeInput(); return juce::StringArray { t.path ("in.wav"), t.path ("no/such/out.wav") }; }, 1, "cannot write to the folder" },
    BadInput { "unknown_option", [] (RenderToolTest& t) { t.makeInput(); return juce::StringArray { t.path ("in.wav"), t.path ("out.wav"), "--louder" }; }, 2, "unknown option --louder" },
    BadInput { "option_with_a_line_break", [] (RenderToolTest& t) { t.makeInput(); return juce::StringArray { t.path ("in.wav"), t.path ("out.wav"), "--lou\nder" }; }, 2,
               "unknown option --lou\\x0ader" },
    BadInput { "endless_exponent", [] (RenderToolTest& t) { t.makeInput(); return juce::StringArray { t.path ("in.wav"), t.path ("out.wav"), "--output", "-1e99999999999" }; }, 2,
               "--output needs a number" },
    BadInput { "one_file", [] (RenderToolTest& t) { t.makeInput(); return juce::StringArray { t.path ("in.wav") }; }, 2, "expected an INPUT and an OUTPUT" },
    BadInput { "screenshot_slot", [] (RenderToolTest& t) { return juce::StringArray { "--screenshot", t.path ("panel.png"), "--slot", "C" }; }, 2, "--slot must be A or B" },
    BadInput { "screenshot_scale", [] (RenderToolTest& t) { return juce::StringArray { "--screenshot", t.path ("panel.png"), "--scale", "3" }; }, 2, "--scale must be 1 or 2" },
    BadInput { "screenshot_zoom", [] (RenderToolTest& t) { return juce::StringArray { "--screenshot", t.path ("panel.png"), "--zoom", "110" }; }, 2, "--zoom must be 100 or 125 or 150 or 175 or 200" },
    BadInput { "screenshot_skimming", [] (RenderToolTest& t) { return juce::StringArray { "--screenshot", t.path ("panel.png"), "--skimming", "101" }; }, 2, "--skimming must be between 0 and 100" },
    BadInput { "screenshot_not_png", [] (RenderToolTest& t) { return juce::StringArray { "--screenshot", t.path ("panel.jpg") }; }, 2, "give a file name ending in .png" },
    BadInput { "screenshot_rate", [] (RenderToolTest& t) { return juce::StringArray { "--screenshot", t.path ("panel.png"), "--rate", "44100" }; }, 2, "--screenshot takes only" },
    BadInput { "curve_word", [] (RenderToolTest& t) { t.makeInput(); return juce::StringArray { t.path ("in.wav"), t.path ("out.wav"), "--curve", "digital" }; }, 2,
               "--curve must be classic or analog (got \"digital\")" },
    BadInput { "curve_missing", [] (RenderToolTest&) { return juce::StringArray { "--response", "--curve" }; }, 2, "--curve must be classic or analog" },
    BadInput { "response_two_rates", [] (RenderToolTest&) { return juce::StringArray { "--response", "--rate", "44100,48000" }; }, 2, "--response takes one rate" },
    BadInput { "tail_two_rates", [] (RenderToolTest&) { return juce::StringArray { "--tail", "--rate", "44100,48000" }; }, 2, "--tail takes only one --rate and --curve" },
    BadInput { "tail_skimming", [] (RenderToolTest&) { return juce::StringArray { "--tail", "--skimming", "50" }; }, 2, "--tail takes only one --rate and --curve" },
    BadInput { "plot_rate_out_of_range", [] (RenderToolTest& t) { return juce::StringArray { "--plot", t.path ("curve.png"), "--rate", "44100,500000" }; }, 2,
               "--rate must be between 8000 and 384000 Hz (got 500000)" },
    BadInput { "plot_empty_rate", [] (RenderToolTest& t) { return juce::StringArray { "--plot", t.path ("curve.png"), "--rate", "44100,,48000" }; }, 2, "--rate needs a number" },
    BadInput { "plot_nine_rates", [] (RenderToolTest& t) { return juce::StringArray { "--plot", t.path ("curve.png"), "--rate", "8000,9000,10000,11000,12000,13000,14000,15000,16000" }; }, 2,
               "--rate takes one to eight rates" },
    BadInput { "wav_cut_inside_its_header", [] (RenderToolTest& t) { t.writeInput ("in.wav", 2, 16); t.keepFirstBytes ("in.wav", 100); return t.renderArguments ("in.wav"); }, 1,
               "cannot read in.wav: it holds no audio" },
    BadInput { "wav_cut_after_four_frames", [] (RenderToolTest& t) { t.writeInput ("in.wav", 2, 16); t.keepFirstBytes ("in.wav", 104 + 4 * 4 + 3); return t.renderArguments ("in.wav"); }, 1,
               "cannot read in.wav: it promises 20000 frames but holds only 4 that can be read" },
    BadInput { "wav_without_its_last_frames", [] (RenderToolTest& t) { t.writeInput ("in.wav", 2, 16); t.dropLastBytes ("in.wav", 402); return t.renderArguments ("in.wav"); }, 1,
               "it promises 20000 frames but holds only 19899 that can be read" },
    BadInput { "aiff_without_its_last_frames", [] (RenderToolTest& t) { t.writeInput ("in.aiff", 1, 24); t.dropLastBytes ("in.aiff", 3000); return t.renderArguments ("in.aiff"); }, 1,
               "it promises 20000 frames but holds only 19000 that can be read" },
    BadInput { "flac_cut_in_half", [] (RenderToolTest& t) { t.writeInput ("in.flac", 2, 16); t.keepFirstBytes ("in.flac", t.file ("in.flac").getSize() / 2); return t.renderArguments ("in.flac"); }, 1,
               "cannot read in.flac: it promises 20000 frames but holds only " },
    BadInput { "float_wav_holding_nan", [] (RenderToolTest& t) {
                   // Format tag 3 at 32 bits is IEEE float mono, with NaN as the third sample.
                   const float samples[] { 0.1f, 0.2f, std::numeric_limits<float>::quiet_NaN(), 0.3f };
                   t.writePlainWav ("in.wav", 3, 1, 48000, 32, { samples, sizeof samples });
                   return t.renderArguments ("in.wav"); }, 1,
               "cannot read in.wav: it holds samples that are not numbers" },
    BadInput { "wav_at_1000_hz", [] (RenderToolTest& t) {
                   // 200 zeroed bytes are 100 frames of 16-bit mono, at a rate under the 8000 Hz
                   // floor.
                   t.writePlainWav ("in.wav", 1, 1, 1000, 16, juce::MemoryBlock (200, true));
                   return t.renderArguments ("in.wav"); }, 1,
               "Vorn renders audio from 8000 to 768000 Hz; in.wav says 1000 Hz" },
    BadInput { "wav_at_1_mhz", [] (RenderToolTest& t) {
                   // A rate over the 768000 Hz ceiling.
                   t.writePlainWav ("in.wav", 1, 1, 1000000, 16, juce::MemoryBlock (200, true));
                   return t.renderArguments ("in.wav"); }, 1,
               "Vorn renders audio from 8000 to 768000 Hz; in.wav says 1000000 Hz" },
    BadInput { "slot_without_screenshot", [] (RenderToolTest& t) { t.makeInput(); return juce::StringArray { t.path ("in.wav"), t.path ("out.wav"), "--slot", "B" }; }, 2, "belong to --screenshot" }),
    [] (const auto& info) { return std::string (info.param.name); });
// clang-format on

// A stretch of FLAC frames destroyed, headers and all. The system's libFLAC
// loses those frames, which shows as frames missing at the end; the FLAC the
// framework bundles (in the portable downloads) hands out silence in their
// place and reports success, so there the render goes through.
TEST_F (RenderToolTest, FlacWithFramesDestroyedInsideIsRefusedWhereTheDecoderLosesThem)
{
#if ! VORN_SYSTEM_FLAC
    GTEST_SKIP() << "this build's FLAC decoder conceals lost frames";
#endif
    writeInput ("in.flac", 2, 16);
    // A quarter of the file's bytes, starting from its middle, are flipped, frame headers there
    // included.
    scramble ("in.flac", file ("in.flac").getSize() / 2, static_cast<int> (file ("in.flac").getSize() / 4));
    // The output goes to out.wav, which must never appear.
    const auto run = runTool (renderArguments ("in.flac"));
    EXPECT_EQ (run.exitCode, 1) << run.output;
    EXPECT_TRUE (run.output.contains ("cannot read in.flac: it promises 20000 frames but holds only ")) << run.output;
    EXPECT_FALSE (file ("out.wav").exists());
}

// WAV headers as writers that cannot seek back leave them, against the same
// audio with honest sizes: the streamed ones render all their whole frames,
// bit for bit as the honest file does, and say where the length came from;
// an honest size that promises more than the file holds is still refused.
struct WavHeader
{
    const char* name;
    juce::uint32 riffSize, dataSize;   // 1 is the honest size
    // Adds a LIST chunk of 34 bytes between fmt and data.
    bool listBeforeData;
    int bytesAfterTheFrames;           // < 0 cuts that many bytes off the frames
    bool rendered;
    bool rf64 = false;                 // sizes in a ds64 chunk, the 32-bit ones 0xFFFFFFFF
};

std::ostream& operator<< (std::ostream& os, const WavHeader& c) { return os << c.name; }

class RenderStreamedWavTest : public RenderToolTest, public testing::WithParamInterface<WavHeader>
{
public:
    // A sentinel: a size of 1 is replaced by the true size when the file is written.
    static constexpr juce::uint32 honest = 1;
    // 3000 stereo 16-bit frames make 12000 bytes of samples.
    static constexpr int frames = 3000;

    /** Stereo 16-bit noise at 48 kHz, with the header asked for. */
    void writeWav (const juce::String& name, const WavHeader& header) const
    {
        juce::MemoryBlock samples (frames * 4);
        // Seed 3, so the honest file and its streamed twin hold the same samples.
        juce::Random random (3);
        for (size_t i = 0; i < samples.getSize(); ++i)
            samples[i] = static_cast<char> (random.nextInt (256));

        const auto dataBytes = static_cast<juce::uint32> (samples.getSize());
        juce::MemoryOutputStream chunks;
        chunks.write ("WAVE", 4);
        if (header.rf64)
        {
            // RF64 keeps its 64-bit sizes in a ds64 chunk before fmt; 28 is that chunk's size.
            chunks.write ("ds64", 4);
            chunks.writeInt (28);
            // The RIFF size in ds64 counts 4 for WAVE, 36 for this chunk, 24 for fmt, 34 for a
            // LIST chunk, 8 for the data header, then the samples; without LIST that is 72 + 12000
            // = 12072.
            chunks.writeInt64 (4 + 36 + 24 + (header.listBeforeData ? 34 : 0) + 8 + dataBytes);
            chunks.writeInt64 (dataBytes);
            chunks.writeInt64 (frames);
            // A table length of 0: no further chunk sizes follow.
            chunks.writeInt (0);
        }
        chunks.write ("fmt ", 4);
        chunks.writeInt (16);
        chunks.writeShort (1);
        chunks.writeShort (2);
        chunks.writeInt (48000);
        chunks.writeInt (48000 * 4);
        chunks.writeShort (4);
        chunks.writeShort (16);
        if (header.listBeforeData)
        {
            chunks.write ("LIST", 4);
            // 26 bytes: INFO, the ISFT id, its 4-byte size and 14 bytes of text.
            chunks.writeInt (26);
            chunks.write ("INFOISFT", 8);
            chunks.writeInt (14);
            chunks.write ("Lavf61.7.100\0\0", 14);
        }
        chunks.write ("data", 4);
        chunks.writeInt (static_cast<int> (header.dataSize == honest ? dataBytes : header.dataSize));
        chunks << samples;
        // Extra bytes after the frames, left out of the honest sizes.
        if (header.bytesAfterTheFrames > 0)
            chunks.writeRepeatedByte (0x11, static_cast<size_t> (header.bytesAfterTheFrames));

        juce::MemoryOutputStream out;
        // RF64 replaces RIFF as the file's first id.
        out.write (header.rf64 ? "RF64" : "RIFF", 4);
        // The honest RIFF size leaves out any extra bytes after the frames: without LIST, RF64 or
        // extras it is 4 + 24 + 8 + 12000 = 12036.
        const auto riffBytes = static_cast<juce::uint32> (chunks.getDataSize()) - static_cast<juce::uint32> (juce::jmax (0, header.bytesAfterTheFrames));
        out.writeInt (static_cast<int> (header.riffSize == honest ? riffBytes : header.riffSize));
        out << chunks.getMemoryBlock();
        auto bytes = out.getMemoryBlock();
        // A negative count cuts bytes off after the honest sizes were written, so those sizes
        // promise more than the file holds: -4 removes one whole frame and -3 part of one, leaving
        // 2999 whole frames in both cases.
        if (header.bytesAfterTheFrames < 0)
            bytes.setSize (bytes.getSize() - static_cast<size_t> (-header.bytesAfterTheFrames));
        file (name).replaceWithData (bytes.getData(), bytes.getSize());
    }
};

TEST_P (RenderStreamedWavTest, RendersAsTheHonestFileOrIsRefused)
{
    const auto& c = GetParam();
    // The honest twin shares listBeforeData; the brace list follows the field order and leaves
    // rf64 false.
    writeWav ("honest.wav", { "honest", honest, honest, c.listBeforeData, 0, true });
    writeWav ("in.wav", c);

    const auto reference = runTool ({ path ("honest.wav"), path ("honest-out.wav"), "--skimming", "70" });
    // The honest file must render, and its output is what the other render must equal.
    ASSERT_EQ (reference.exitCode, 0) << reference.output;
    const auto run = runTool ({ path ("in.wav"), path ("out.wav"), "--skimming", "70" });

    // A refused file must name 3000 promised frames and 2999 readable ones, and leave no output.
    if (! c.rendered)
    {
        EXPECT_EQ (run.exitCode, 1) << run.output;
        EXPECT_TRUE (run.output.contains ("cannot read in.wav: it promises 3000 frames but holds only 2999")) << run.output;
        EXPECT_FALSE (file ("out.wav").exists());
        return;
    }

    ASSERT_EQ (run.exitCode, 0) << run.output;
    // Only a non-RF64 file with a size that is not honest must say that its length was counted
    // from the file's size: data_size_zero says so, rf64 does not. With half a frame at the end,
    // 12003 bytes of data are 3000 whole frames and 3 bytes left over.
    const auto streamed = (c.riffSize != honest || c.dataSize != honest) && ! c.rf64;
    EXPECT_EQ (run.output.contains ("in.wav does not say how long its audio is (a file written as a stream); its 3000 frames were counted from the file's size"),
               streamed) << run.output;

    juce::MemoryBlock expected, rendered;
    ASSERT_TRUE (file ("honest-out.wav").loadFileAsData (expected));
    ASSERT_TRUE (file ("out.wav").loadFileAsData (rendered));
    // The render must match the honest file's render byte for byte.
    EXPECT_TRUE (rendered == expected) << "the render differs from the honest file's";
}

INSTANTIATE_TEST_SUITE_P (Headers, RenderStreamedWavTest, testing::Values (
    WavHeader { "honest", RenderStreamedWavTest::honest, RenderStreamedWavTest::honest, false, 0, true },
    WavHeader { "honest_with_a_list_chunk", RenderStreamedWavTest::honest, RenderStreamedWavTest::honest, true, 0, true },
    WavHeader { "ffmpeg_to_a_pipe", 0xFFFFFFFF, 0xFFFFFFFF, true, 0, true },
    WavHeader { "ffmpeg_without_a_list_chunk", 0xFFFFFFFF, 0xFFFFFFFF, false, 0, true },
    WavHeader { "sox_to_a_pipe", 0x7FFFF000, 0x7FFFF000, false, 0, true },
    WavHeader { "sox_to_a_pipe_with_a_list_chunk", 0x7FFFF000, 0x7FFFF000, true, 0, true },
    WavHeader { "data_size_zero", 36, 0, false, 0, true },
    WavHeader { "rf64", 0xFFFFFFFF, 0xFFFFFFFF, true, 0, true, true },
    WavHeader { "streamed_with_half_a_frame_at_the_end", 0xFFFFFFFF, 0xFFFFFFFF, false, 3, true },
    WavHeader { "honest_sizes_cut_short", RenderStreamedWavTest::honest, RenderStreamedWavTest::honest, false, -4, false },
    WavHeader { "honest_sizes_with_a_list_chunk_cut_short", RenderStreamedWavTest::honest, RenderStreamedWavTest::honest, true, -3, false }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (RenderToolTest, FailedRenderLeavesAnExistingOutputUntouched)
{
    writeInput ("in.wav", 6, 16);
    file ("out.wav").replaceWithText ("precious");
    // Six channels are refused before anything is written.
    EXPECT_EQ (runTool ({ file ("in.wav").getFullPathName(), file ("out.wav").getFullPathName() }).exitCode, 1);
    EXPECT_EQ (file ("out.wav").loadFileAsString(), "precious");
}

#if JUCE_LINUX || JUCE_MAC
// The parameter is the output's extension, so each format meets the limit.
class RenderFileSizeLimitTest : public RenderToolTest, public testing::WithParamInterface<const char*> {};

// A render that outgrows a limit on file sizes (here the shell's, as a full
// disk would stop it) fails, and leaves neither its output nor a partial file.
TEST_P (RenderFileSizeLimitTest, FailsAndLeavesNothingBehind)
{
    writeInput ("in.wav", 2, 16);
    const juce::String output = juce::String ("out.") + GetParam();
    // sh runs ulimit, then exec "$@" replaces it with the tool; the "sh" after the script becomes
    // $0, so "$@" holds the command that follows.
    juce::StringArray command { "/bin/sh", "-c", "ulimit -f 20 && exec \"$@\"", "sh" };
    command.addArray (renderCommand());
    command.addArray ({ path ("in.wav"), path (output) });
    const auto run = runCommand (command);

    EXPECT_EQ (run.exitCode, 1) << run.output;
    EXPECT_TRUE (run.output.contains ("cannot write " + output + " in full")) << run.output;
    juce::StringArray left;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        left.add (entry.getFile().getFileName());
    // The only entry left is the input, so the list of one needs no sort.
    EXPECT_EQ (left, juce::StringArray ({ "in.wav" })) << "nothing left behind";
}

INSTANTIATE_TEST_SUITE_P (Formats, RenderFileSizeLimitTest, testing::Values ("wav", "aiff", "flac"));
#endif

#if JUCE_LINUX
struct OutputKind
{
    // The output extension and the --bits the render asks for.
    const char* extension;
    int bits;
};

// Where the byte limit falls in the output file, from its header up to its whole size.
enum class LimitPlace
{
    inTheHeader,
    inTheFirstBlock,
    halfWay,
    inTheLastBlock,
    atTheLastByte,
    atTheWholeSize
};

void PrintTo (const OutputKind& kind, std::ostream* out) { *out << kind.extension << " at " << kind.bits << " bits"; }
void PrintTo (LimitPlace place, std::ostream* out) { *out << "place " << static_cast<int> (place); }

/** Where a limit in bytes falls in an output file of `size` bytes. The input
    holds 20000 frames and is rendered in blocks of 512, so the last block
    (32 frames) takes at least 128 bytes, and a FLAC's last frame more. */
juce::int64 limitAt (LimitPlace place, juce::int64 size)
{
    // inTheHeader and inTheFirstBlock are fixed byte counts; the others follow the file's size,
    // with atTheWholeSize exactly the size an unlimited render wrote.
    switch (place)
    {
        case LimitPlace::inTheHeader: return 20;
        case LimitPlace::inTheFirstBlock: return 1024;
        case LimitPlace::halfWay: return size / 2;
        case LimitPlace::inTheLastBlock: return size - 100;
        case LimitPlace::atTheLastByte: return size - 1;
        case LimitPlace::atTheWholeSize: return size;
    }
    // Reached only for a value outside the enumerators.
    return size;
}

/** vorn-render under a limit on the size of the files it writes, exact to
    the byte (the shell's ulimit counts in blocks), or under none. */
juce::StringArray renderCommandUnderLimit (std::optional<juce::int64> limit)
{
    juce::StringArray command;
    // prlimit runs the tool with --fsize as its file-size limit; without a limit, the command is
    // the tool alone.
    if (limit)
        command.addArray ({ "prlimit", "--fsize=" + juce::String (*limit) });
    command.addArray (renderCommand());
    return command;
}

class RenderOutputLimitTest : public RenderToolTest, public testing::WithParamInterface<std::tuple<OutputKind, LimitPlace>>
{
public:
    // Renders in.wav to output at the given bits, under the limit if there is one.
    auto renderUnderLimit (const juce::String& output, int bits, std::optional<juce::int64> limit) const
    {
        auto command = renderCommandUnderLimit (limit);
        command.addArray ({ path ("in.wav"), path (output), "--bits", juce::String (bits) });
        return runCommand (command);
    }
};

// Wherever a full disk or a limit on file sizes strikes, from the header to
// the last byte (when the writer has already seeked back to finish its
// header), the render fails and leaves nothing; a limit that the whole file
// just fits is no failure, and gives the same bytes as no limit.
TEST_P (RenderOutputLimitTest, OutputIsWholeOrAbsent)
{
    const auto [kind, place] = GetParam();
    writeInput ("in.wav", 2, 16);
    const auto whole = juce::String ("whole.") + kind.extension;
    // An unlimited render first gives the whole file's size, from which each limit is placed.
    ASSERT_EQ (renderUnderLimit (whole, kind.bits, std::nullopt).exitCode, 0);
    const auto size = file (whole).getSize();

    const auto output = juce::String ("out.") + kind.extension;
    // The same render under the case's limit, written to out rather than whole.
    const auto run = renderUnderLimit (output, kind.bits, limitAt (place, size));

    if (place == LimitPlace::atTheWholeSize)
    {
        ASSERT_EQ (run.exitCode, 0) << run.output;
        juce::MemoryBlock expected, rendered;
        ASSERT_TRUE (file (whole).loadFileAsData (expected));
        ASSERT_TRUE (file (output).loadFileAsData (rendered));
        EXPECT_TRUE (rendered == expected);
        return;
    }

    // Every other place must fail with exit code 1.
    EXPECT_EQ (run.exitCode, 1) << "limit " << limitAt (place, size) << " of " << size << " bytes: " << run.output;
    EXPECT_TRUE (run.output.contains ("cannot write " + output + " in full")) << run.output;
    juce::StringArray left;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        left.add (entry.getFile().getFileName());
    left.sort (false);
    // Only the input and the unlimited render may remain.
    EXPECT_EQ (left, juce::StringArray (juce::String ("in.wav"), whole)) << "nothing left behind";
}

std::string outputLimitName (const testing::TestParamInfo<std::tuple<OutputKind, LimitPlace>>& info)
{
    // Indexed by the enumerator's value, so the order must match LimitPlace.
    static const char* const places[] { "in_the_header", "in_the_first_block", "half_way", "in_the_last_block", "at_the_last_byte", "at_the_whole_size" };
    const auto& kind = std::get<0> (info.param);
    // For example wav_16_bit_limit_half_way.
    return std::string (kind.extension) + "_" + std::to_string (kind.bits) + "_bit_limit_" + places[static_cast<int> (std::get<1> (info.param))];
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (FormatsAndPlaces, RenderOutputLimitTest, testing::Combine (
    testing::Values (OutputKind { "wav", 16 },
                     OutputKind { "wav", 24 },
                     OutputKind { "wav", 32 },
                     OutputKind { "aiff", 16 },
                     OutputKind { "aiff", 24 },
                     OutputKind { "flac", 16 },
                     OutputKind { "flac", 24 }),
    testing::Values (LimitPlace::inTheHeader,
                     LimitPlace::inTheFirstBlock,
                     LimitPlace::halfWay,
                     LimitPlace::inTheLastBlock,
                     LimitPlace::atTheLastByte,
                     LimitPlace::atTheWholeSize)),
    outputLimitName);
// clang-format on

class PictureLimitTest : public RenderToolTest, public testing::WithParamInterface<const char*>
{
public:
    // Draws a plot or a screenshot, by the case's option, to output under the limit if there is
    // one.
    auto drawUnderLimit (const juce::String& output, std::optional<juce::int64> limit) const
    {
        auto command = renderCommandUnderLimit (limit);
        command.addArray ({ GetParam(), path (output) });
        return runCommand (command);
    }
};

// A plot or a screenshot is whole or absent just as rendered audio is, even
// when the limit strikes at its last byte.
TEST_P (PictureLimitTest, PictureIsWholeOrAbsent)
{
    ASSERT_EQ (drawUnderLimit ("whole.png", std::nullopt).exitCode, 0);
    // A limit one byte short of the whole picture.
    const auto run = drawUnderLimit ("out.png", file ("whole.png").getSize() - 1);

    EXPECT_EQ (run.exitCode, 1) << run.output;
    EXPECT_TRUE (run.output.contains ("cannot write the ")) << run.output;
    EXPECT_FALSE (file ("out.png").exists());
    // Only whole.png remains, counted both without and with hidden files.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "no hidden file left";
}

// The name skips the leading "--", giving plot and screenshot.
INSTANTIATE_TEST_SUITE_P (Pictures, PictureLimitTest, testing::Values ("--plot", "--screenshot"),
                          [] (const auto& info) { return std::string (info.param + 2); });
#endif

TEST_F (RenderToolTest, VersionComesFromTheVersionFile)
{
    const auto run = runTool ({ "--version" });
    EXPECT_EQ (run.exitCode, 0);
    // VORN_VERSION_STRING comes from the build.
    EXPECT_EQ (run.output.trim(), juce::String ("vorn-render ") + VORN_VERSION_STRING);
}

TEST_F (RenderToolTest, HelpEndsWithTheWidestKernelPath)
{
    const auto run = runTool ({ "--help" });
    EXPECT_EQ (run.exitCode, 0);
    const auto lines = juce::StringArray::fromLines (run.output.trim());
    // The last help line names the widest kernel path this processor can run, followed by " (".
    EXPECT_TRUE (lines[lines.size() - 1].startsWith (juce::String ("Section kernel on this processor: ") + SectionPipeline::nameOf (SectionPipeline::widestPath()) + " (")) << run.output;
}

/** vorn-render with VORN_KERNEL set in its environment. */
Run runToolOnPath (const juce::String& kernel, const juce::StringArray& arguments)
{
    // env sets VORN_KERNEL for the tool only, not for this test process.
    juce::StringArray command { "env", "VORN_KERNEL=" + kernel };
    command.addArray (renderCommand());
    command.addArray (arguments);
    return runCommand (command);
}

// The same file through every path this processor runs, and through a path
// it cannot run or that does not exist (the widest one then, with a warning).
TEST_F (RenderToolTest, EveryKernelPathWritesTheSameBits)
{
    writeInput ("in.wav", 2, 24, 48000.0, 30011);
    const auto widest = juce::String (SectionPipeline::nameOf (SectionPipeline::widestPath()));

    // mmx matches no Path, so it is never runnable, just like any path this processor cannot run.
    juce::StringArray paths { "sse2", "avx2", "avx512", "neon", "scalar", "mmx" };
    juce::MemoryBlock first;

    for (const auto& kernel : paths)
    {
        // Runnable only if the name matches one of the five paths and canRun says yes.
        const auto runnable = [&]
        {
            for (auto path : { SectionPipeline::Path::scalar, SectionPipeline::Path::neon, SectionPipeline::Path::sse2,
                               SectionPipeline::Path::avx2, SectionPipeline::Path::avx512 })
                if (kernel == SectionPipeline::nameOf (path))
                    return SectionPipeline::canRun (path);
            return false;
        }();

        // Help alone shows which path the tool chose for VORN_KERNEL.
        const auto help = runToolOnPath (kernel, { "--help" });
        // Help names the requested path when it is runnable and the widest path otherwise; a
        // warning quoting VORN_KERNEL appears exactly when it is not runnable.
        EXPECT_TRUE (help.output.contains ("Section kernel on this processor: " + (runnable ? kernel : widest) + " (")) << kernel << ": " << help.output;
        EXPECT_EQ (help.output.contains ("Vorn: VORN_KERNEL=" + kernel), ! runnable) << kernel << ": " << help.output;

        const auto output = "out-" + kernel + ".wav";
        // 30011 frames in blocks of 333 are 90 full blocks and one of 41, so a short last block
        // goes through each path.
        ASSERT_EQ (runToolOnPath (kernel, { path ("in.wav"), path (output), "--block", "333", "--bits", "32" }).exitCode, 0) << kernel;

        juce::MemoryBlock written;
        ASSERT_TRUE (file (output).loadFileAsData (written));
        // The first file written is the one every later path must equal.
        if (first.isEmpty())
            first = written;
        EXPECT_TRUE (written == first) << kernel << " writes other bits than " << paths[0];
    }
}

/** Whether a pixel of about the colour lies within reach of (x, y), above or below. */
bool colourInColumn (const juce::Image& image, int x, int y, int reach, juce::Colour colour)
{
    // Looks from y - reach to y + reach in column x; red, green and blue must each differ from the
    // colour by less than 30.
    for (auto dy = -reach; dy <= reach; ++dy)
    {
        const auto pixel = image.getPixelAt (x, y + dy);
        if (std::abs (pixel.getRed() - colour.getRed()) < 30 && std::abs (pixel.getGreen() - colour.getGreen()) < 30
            && std::abs (pixel.getBlue() - colour.getBlue()) < 30)
            return true;
    }
    return false;
}

TEST_F (RenderToolTest, PlotHasItsSizeAndTheCurveInItsColour)
{
    const auto run = runTool ({ "--plot", file ("curve.png").getFullPathName(), "--rate", "48000" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto image = juce::ImageFileFormat::loadFrom (file ("curve.png"));
    // Plots are 1200 by 600 pixels.
    ASSERT_EQ (image.getWidth(), 1200);
    ASSERT_EQ (image.getHeight(), 600);

    // The wet curve's colour where the response is known: about -13.3 dB at
    // 177 Hz and about +4 dB at 1 kHz once the high-pass is counted in.
    const juce::Colour wet (0xff42b78a);
    auto found = 0;

    // Each frequency and level become a pixel through ResponsePlot's own mapping, and the wet
    // colour must lie within 6 rows of that pixel.
    for (auto [frequency, decibels] : { std::pair { 177.0, -13.3 }, std::pair { 1000.0, 3.6 }, std::pair { 12500.0, 26.1 } })
    {
        const auto x = static_cast<int> (ResponsePlot::frequencyToX (frequency));
        const auto y = static_cast<int> (ResponsePlot::decibelsToY (decibels));
        const auto hit = colourInColumn (image, x, y, 6, wet);
        found += hit ? 1 : 0;
        EXPECT_TRUE (hit) << frequency << " Hz";
    }
    // All three points must be found.
    EXPECT_EQ (found, 3);
}

/** The response vorn-render prints, in dB, at the row nearest the frequency. */
double printedResponseAt (const juce::String& csv, double frequency)
{
    // The first line is the header and is dropped.
    auto lines = juce::StringArray::fromLines (csv.trim());
    lines.remove (0);
    auto nearest = 0.0, nearestDb = 0.0;
    for (const auto& line : lines)
    {
        const auto f = line.upToFirstOccurrenceOf (",", false, false).getDoubleValue();
        // Nearness is measured on a log scale, |ln(f / target)|: for 15000 Hz, 15100 (0.0066)
        // beats 14900 (0.0067). A nearest of 0 takes the first row.
        if (nearest == 0.0 || std::abs (std::log (f / frequency)) < std::abs (std::log (nearest / frequency)))
        {
            nearest = f;
            nearestDb = line.fromFirstOccurrenceOf (",", false, false).getDoubleValue();
        }
    }
    return nearestDb;
}

TEST_F (RenderToolTest, ResponseFollowsTheCurveMode)
{
    // Three runs at 44.1 kHz: classic, analog, and no --curve at all.
    const auto classic = runTool ({ "--response", "--rate", "44100", "--curve", "classic" });
    const auto analog = runTool ({ "--response", "--rate", "44100", "--curve", "analog" });
    const auto byDefault = runTool ({ "--response", "--rate", "44100" });
    ASSERT_EQ (analog.exitCode, 0) << analog.output;

    // At 15 kHz the analog curve stands at 34.0 dB; Classic at 44.1 kHz is
    // squeezed to about 19.4 dB there.
    EXPECT_NEAR (printedResponseAt (analog.output, 15000.0), 34.0, 0.5);
    EXPECT_NEAR (printedResponseAt (classic.output, 15000.0), 19.4, 0.5);
    // Without --curve, the output is byte for byte the classic one.
    EXPECT_EQ (byDefault.output, classic.output);
}

TEST_F (RenderToolTest, TailIsTheProcessorsForTheRateAndMode)
{
    for (auto mode : { CurveMode::classic, CurveMode::analog })
    {
        VornAudioProcessor processor;
        processor.setCurveMode (mode);
        // The processor here, in the same mode and at 96 kHz, gives the tail the tool must print.
        processor.prepareToPlay (96000.0, 512);

        const auto run = runTool ({ "--tail", "--rate", "96000", "--curve", mode == CurveMode::analog ? "analog" : "classic" });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const auto lines = juce::StringArray::fromLines (run.output.trim());
        // A header line and one line of values.
        ASSERT_EQ (lines.size(), 2) << run.output;
        EXPECT_EQ (lines[0], "tail_seconds,tail_samples");
        EXPECT_NEAR (lines[1].upToFirstOccurrenceOf (",", false, false).getDoubleValue(), processor.getTailLengthSeconds(), 1.0e-6);
        // Samples are the seconds times 96000, rounded to the nearest integer.
        EXPECT_EQ (lines[1].fromFirstOccurrenceOf (",", false, false).getIntValue(), juce::roundToInt (processor.getTailLengthSeconds() * 96000.0));
    }
}

// The rest on silence changes no bit of a render: a file of bursts and
// silence, rendered with it and with VORN_REST=off, in both modes.
TEST_F (RenderToolTest, RestingOnSilenceWritesTheSameFile)
{
    // 3 s at 44.1 kHz, silent except for two bursts of 4000 frames of noise within ±0.5, at frame
    // 0 and at frame 60000.
    const auto length = 3 * 44100;
    juce::AudioBuffer<float> signal (2, length);
    signal.clear();
    juce::Random random (5);
    for (auto start : { 0, 60000 })
        for (auto c = 0; c < 2; ++c)
            for (auto i = 0; i < 4000; ++i)
                signal.setSample (c, start + i, random.nextFloat() - 0.5f);

    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::OutputStream> stream = file ("bursts.wav").createOutputStream();
        auto writer = AudioWriterFactory::create (wav, stream, 44100.0, 2, 32);
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (signal, 0, length);
    }

    // Both modes, each rendered with resting and without it.
    for (const auto* curve : { "classic", "analog" })
    {
        ASSERT_EQ (runTool ({ path ("bursts.wav"), path ("rests.wav"), "--curve", curve, "--skimming", "80" }).exitCode, 0);
        // Set for the second render only and removed at once, so no later run inherits it.
        setenv ("VORN_REST", "off", 1);
        const auto full = runTool ({ path ("bursts.wav"), path ("full.wav"), "--curve", curve, "--skimming", "80" });
        unsetenv ("VORN_REST");
        ASSERT_EQ (full.exitCode, 0) << full.output;

        juce::MemoryBlock rests, fullBytes;
        ASSERT_TRUE (file ("rests.wav").loadFileAsData (rests));
        ASSERT_TRUE (file ("full.wav").loadFileAsData (fullBytes));
        EXPECT_TRUE (rests == fullBytes) << curve;
    }
}

TEST_F (RenderToolTest, PlotDrawsEachRateInItsOwnColour)
{
    const auto run = runTool ({ "--plot", path ("rates.png"), "--rate", "44100,96000", "--curve", "classic" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto image = juce::ImageFileFormat::loadFrom (file ("rates.png"));
    ASSERT_EQ (image.getWidth(), 1200);

    // Each rate's colour where its own response puts it at 12.5 kHz, where
    // Classic at the two rates lies some 8 dB apart.
    const auto x = static_cast<int> (ResponsePlot::frequencyToX (12500.0));
    // One column, at 12.5 kHz, serves both rates. rateColour takes the rate's position in the
    // --rate list: 44100 first and 96000 second.
    for (const auto& [rate, colour] : { std::pair { "44100", ResponsePlot::rateColour (0) }, std::pair { "96000", ResponsePlot::rateColour (1) } })
    {
        // Each rate's height comes from the tool's own --response at that rate, with the default
        // curve.
        const auto decibels = printedResponseAt (runTool ({ "--response", "--rate", rate }).output, 12500.0);
        const auto y = static_cast<int> (ResponsePlot::decibelsToY (decibels));
        EXPECT_TRUE (colourInColumn (image, x, y, 4, colour)) << rate << " Hz at " << decibels << " dB";
    }
}

TEST_F (RenderToolTest, AFileRenderedInAnalogDiffersAndTheScreenshotShowsTheBadge)
{
    writeInput ("in.wav", 2, 32, 44100.0, 20000);
    ASSERT_EQ (runTool ({ path ("in.wav"), path ("classic.wav") }).exitCode, 0);
    ASSERT_EQ (runTool ({ path ("in.wav"), path ("analog.wav"), "--curve", "analog" }).exitCode, 0);
    EXPECT_NE (file ("classic.wav").getSize(), 0);
    // Classic is the default, and the analog file must differ from it in content.
    EXPECT_FALSE (file ("classic.wav").hasIdenticalContentTo (file ("analog.wav")));

    ASSERT_EQ (runTool ({ "--screenshot", path ("panel.png"), "--curve", "analog" }).exitCode, 0);
    const auto image = juce::ImageFileFormat::loadFrom (file ("panel.png"));
    auto mint = 0;
    // A band 80 by 11 pixels at x 320..399 and y 53..63; a pixel counts when its green exceeds its
    // red by more than 30.
    for (auto y = 53; y < 64; ++y)
        for (auto x = 320; x < 400; ++x)
            mint += image.getPixelAt (x, y).getGreen() > image.getPixelAt (x, y).getRed() + 30 ? 1 : 0;
    EXPECT_GT (mint, 10) << "the badge under the product name";
}

struct ScreenshotCase
{
    int scale, zoomPercent;
};

class ScreenshotTest : public RenderToolTest, public testing::WithParamInterface<ScreenshotCase> {};

TEST_P (ScreenshotTest, IsThePanelAtItsScaleAndZoom)
{
    const auto& c = GetParam();
    // Editor pixels scale by scale·zoom/100: at scale 2 and 125 %, editor pixel 200 lands at 500.
    const auto factor = c.scale * c.zoomPercent / 100.0;
    const auto at = [factor] (int editorPixel) { return static_cast<int> (editorPixel * factor); };

    // Skimming 37, -6.5 dB, slot B and --clip, at the case's scale and zoom.
    const auto run = runTool ({ "--screenshot", path ("panel.png"), "--skimming", "37", "--output", "-6.5",
                                "--slot", "B", "--clip", "--scale", juce::String (c.scale), "--zoom", juce::String (c.zoomPercent) });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // The window is whole pixels at its zoom; the picture is the window at its scale.
    const auto image = juce::ImageFileFormat::loadFrom (file ("panel.png"));
    // The zoomed window is rounded down to whole pixels before scaling: 430·125/100 is 537, times
    // 2 gives 1074 wide, and 300 gives 375, then 750 high.
    ASSERT_EQ (image.getWidth(), c.scale * (430 * c.zoomPercent / 100));
    ASSERT_EQ (image.getHeight(), c.scale * (300 * c.zoomPercent / 100));

    // The panel's fill, away from every widget and caption.
    const auto panel = image.getPixelAt (at (200), at (140));
    // Each channel must be within 3 of the expected fill.
    EXPECT_NEAR (panel.getRed(), 0x1b, 3);
    EXPECT_NEAR (panel.getGreen(), 0x1d, 3);
    EXPECT_NEAR (panel.getBlue(), 0x1f, 3);

    // The lamp lit, and B lit rather than A.
    EXPECT_GT (image.getPixelAt (at (392), at (74)).getRed(), 200);
    EXPECT_GT (image.getPixelAt (at (225), at (28)).getGreen(), 110);
    EXPECT_LT (image.getPixelAt (at (185), at (28)).getGreen(), 60);
}

INSTANTIATE_TEST_SUITE_P (ScalesAndZooms, ScreenshotTest,
                          testing::Values (ScreenshotCase { 1, 100 }, ScreenshotCase { 2, 100 }, ScreenshotCase { 1, 150 },
                                           ScreenshotCase { 1, 200 }, ScreenshotCase { 2, 125 }),
                          [] (const auto& info)
                          { return "scale" + std::to_string (info.param.scale) + "_zoom" + std::to_string (info.param.zoomPercent); });

TEST_F (RenderToolTest, ScreenshotDefaultsToSlotAWithTheLampDark)
{
    // No --slot and no --clip are given.
    ASSERT_EQ (runTool ({ "--screenshot", path ("panel.png") }).exitCode, 0);
    const auto image = juce::ImageFileFormat::loadFrom (file ("panel.png"));

    // At scale 1 and 100 % zoom, editor pixels are image pixels.
    EXPECT_LT (image.getPixelAt (392, 74).getRed(), 80);
    EXPECT_GT (image.getPixelAt (185, 28).getGreen(), 110);
    EXPECT_LT (image.getPixelAt (225, 28).getGreen(), 60);
}

TEST_F (RenderToolTest, ResponseAtHalfSkimmingIsTheBlendOfDryAndWet)
{
    // The wet path's complex response from the sections' own coefficients and
    // the 120 Hz high-pass; half Skimming sums it with the dry signal.
    VornCurve curve;
    // Prepared at 48 kHz to match the --rate 48000 used below.
    curve.prepare (48000.0, 512);
    std::vector<juce::dsp::IIR::Coefficients<float>::Ptr> sections;
    for (const auto* bank : curve.banks())
        for (const auto& section : bank->coefficients)
            sections.push_back (section);
    // The curve's high-pass joins the sections as one more factor.
    sections.push_back (new juce::dsp::IIR::Coefficients<float> (curve.getHighPassCoefficients()));

    const auto blendDb = [&sections] (double frequency)
    {
        // The product of every section's complex response, built from its magnitude and phase.
        // Half skimming is |0.5 + 0.5·wet|, so a wet of 1 gives 0 dB and a wet of -1 cancels the
        // dry signal.
        std::complex<double> wet (1.0, 0.0);
        for (const auto& s : sections)
            wet *= std::polar (s->getMagnitudeForFrequency (frequency, 48000.0), s->getPhaseForFrequency (frequency, 48000.0));
        // 20·log10 of the magnitude, in dB as the tool prints it.
        return 20.0 * std::log10 (std::abs (0.5 + 0.5 * wet));
    };

    const auto run = runTool ({ "--response", "--rate", "48000", "--skimming", "50" });
    ASSERT_EQ (run.exitCode, 0);

    auto lines = juce::StringArray::fromLines (run.output.trim());
    lines.remove (0); // the header

    // Each row holds a frequency and a dB value, split at the first comma.
    std::vector<std::pair<double, double>> rows;
    for (const auto& line : lines)
        rows.push_back ({ line.upToFirstOccurrenceOf (",", false, false).getDoubleValue(),
                          line.fromFirstOccurrenceOf (",", false, false).getDoubleValue() });
    // More than 100 rows, so a row lies near each target.
    ASSERT_GT (rows.size(), 100u);

    for (auto target : { 300.0, 1000.0, 5000.0, 12500.0 })
    {
        // The row nearest the target on a log scale; the expected value uses that row's own
        // frequency, within 0.15 dB.
        const auto& [frequency, measured] = *std::min_element (rows.begin(), rows.end(), [target] (const auto& a, const auto& b)
        {
            return std::abs (std::log (a.first / target)) < std::abs (std::log (b.first / target));
        });
        EXPECT_NEAR (measured, blendDb (frequency), 0.15) << frequency << " Hz";
    }
}

TEST_F (RenderToolTest, ResponseIsCsvFrom20HzTo20kHz)
{
    const auto run = runTool ({ "--response", "--rate", "44100" });
    ASSERT_EQ (run.exitCode, 0);
    auto lines = juce::StringArray::fromLines (run.output.trim());
    EXPECT_EQ (lines[0], "frequency_hz,db");
    // Frequencies are printed with two decimals, from 20.00 to 20000.00.
    EXPECT_TRUE (lines[1].startsWith ("20.00,"));
    EXPECT_TRUE (lines[lines.size() - 1].startsWith ("20000.00,"));
}
} // namespace
