/*
 * Checks that a processor allowed to rest on silent input gives, block by block, the same output
 * bits, clip flag, heard mode and filter states as a twin that always processes in full. Twin
 * feeds each block to both processors through run, compares them there and counts the blocks where
 * the resting one rests. Each Material builds a signal and any parameter moves, and sets how many
 * resting blocks must have occurred. Further tests cover mono in Analog, the host's silence mark,
 * and the reporting of silent outputs.
 */
#include "ProcessorTestHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace vorn;

using namespace processor_test;

namespace
{
/** Two processors fed the same blocks and the same parameter moves: one rests
    on silence, the other runs every block in full. Every block's output must
    be the same bits, the signs of zeros included. */
struct Twin
{
    Twin (double rate, int maximumBlockSize, const juce::AudioChannelSet& layout = juce::AudioChannelSet::stereo())
    {
        // Only the full twin has rest turned off; the resting one keeps the processor's default.
        full.setRestOnSilence (false);
        for (auto* p : { &resting, &full })
        {
            // Both get the same layout and preparation, so their channel counts and starting
            // states match.
            useLayout (*p, layout);
            p->prepareToPlay (rate, maximumBlockSize);
        }
        // Kept so run can ask whether the last channel's curve is at rest on its own.
        numChannels = layout.size();
    }

    void run (const juce::AudioBuffer<float>& input)
    {
        // Each processor gets its own copy, because process writes its output into the buffer it
        // is given.
        auto a = input, b = input;
        process (resting, a);
        process (full, b);

        // memcmp compares bytes, so a 0.0f against a -0.0f fails here where == would pass.
        for (auto c = 0; c < a.getNumChannels(); ++c)
            ASSERT_EQ (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * static_cast<size_t> (a.getNumSamples())), 0)
                << "block " << blocks << ", channel " << c << ", " << a.getNumSamples() << " samples";

        // The clip flag, heard mode and filter states are compared too, so a rest that leaves
        // different state fails at the block where it happens, not some blocks later.
        ASSERT_EQ (resting.clipFlag.load(), full.clipFlag.load()) << "block " << blocks;
        ASSERT_EQ (resting.getCurve().getHeardMode(), full.getCurve().getHeardMode());
        ASSERT_EQ (resting.getFilterStates(), full.getFilterStates()) << "block " << blocks;

        // The counters are updated only after the block's comparisons have passed.
        ++blocks;
        if (resting.isResting())
            ++restingBlocks;
        if (resting.getCurve().curve (resting.getCurve().getHeardMode()).isChannelAtRest (numChannels - 1))
            ++lastChannelAtRest;
    }

    /** The signal in blocks of the given size; a last shorter block if need be. */
    void play (const juce::AudioBuffer<float>& signal, int blockSize)
    {
        for (auto start = 0; start < signal.getNumSamples(); start += blockSize)
        {
            // For example, 96000 samples in blocks of 512 give 187 full blocks and a last block of
            // 256.
            const auto length = juce::jmin (blockSize, signal.getNumSamples() - start);
            juce::AudioBuffer<float> block (signal.getNumChannels(), length);
            for (auto c = 0; c < signal.getNumChannels(); ++c)
                block.copyFrom (c, 0, signal, c, start, length);
            run (block);
            // Stop at the first mismatch, so one fault does not flood the output with later
            // failures.
            if (testing::Test::HasFatalFailure())
                return;
        }
    }

    void both (const std::function<void (VornAudioProcessor&)>& change)
    {
        // The same change is made to both, between the same two blocks.
        change (resting);
        change (full);
    }

    VornAudioProcessor resting, full;
    int numChannels = 2;
    int blocks = 0, restingBlocks = 0, lastChannelAtRest = 0;
};

// Passing -0.0f as zero gives silence written as negative zeros.
juce::AudioBuffer<float> silence (int channels, int samples, float zero = 0.0f)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (auto c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), zero, samples);
    return buffer;
}

/** Loud passages with digital silence between them, the silence written as
    the given zero. */
juce::AudioBuffer<float> burstsAndGaps (int channels, int burst, int gap, int count, int seed, float zero = 0.0f)
{
    // Each burst is followed by its gap; for example 9000 + 96000 samples, four times, makes
    // 420000 samples.
    auto signal = silence (channels, (burst + gap) * count, zero);
    for (auto k = 0; k < count; ++k)
    {
        // A different seed for each burst, so no two bursts are the same noise.
        const auto loud = noise (channels, burst, seed + k, 0.7f);
        for (auto c = 0; c < channels; ++c)
            signal.copyFrom (c, k * (burst + gap), loud, c, 0, burst);
    }
    return signal;
}

/** Voiced syllables (a gliding pitch with three formant-like partials, in
    and out smoothly) with digital silence between the words. */
juce::AudioBuffer<float> speechLike (double rate, int words)
{
    // At 48 kHz a syllable is 8640 samples and a gap 43200, so each word takes 3 × 8640 + 43200 =
    // 69120 samples.
    const auto syllable = static_cast<int> (0.18 * rate), gap = static_cast<int> (0.9 * rate);
    auto signal = silence (2, words * (3 * syllable + gap));
    // The phase runs on across words, so each word starts where the last one left off.
    auto phase = 0.0;
    for (auto w = 0; w < words; ++w)
        for (auto i = 0; i < 3 * syllable; ++i)
        {
            const auto t = i / rate;
            const auto pitch = 110.0 + 40.0 * std::sin (2.0 * juce::MathConstants<double>::pi * 1.3 * t + w);
            phase += 2.0 * juce::MathConstants<double>::pi * pitch / rate;
            // i % syllable restarts the squared-sine envelope for each syllable, so each one
            // starts and ends at exactly zero.
            const auto envelope = std::pow (std::sin (juce::MathConstants<double>::pi * (i % syllable) / syllable), 2.0);
            const auto value = envelope * (0.4 * std::sin (phase) + 0.2 * std::sin (5.0 * phase) + 0.1 * std::sin (19.0 * phase));
            for (auto c = 0; c < 2; ++c)
                signal.setSample (c, w * (3 * syllable + gap) + i, static_cast<float> (value));
        }
    return signal;
}

struct Material
{
    const char* name;
    std::function<void (Twin&)> play;
    int leastRestingBlocks; // the rest must really have been taken
    // Set for material where a live channel keeps the processor as a whole from resting.
    bool lastChannelRestsAlone = false;
};

std::ostream& operator<< (std::ostream& os, const Material& m) { return os << m.name; }

const Material materials[] = {
    { "noise_bursts_and_silence",
      [] (Twin& twin) {
          twin.play (burstsAndGaps (2, 9000, 96000, 4, 1), 512);
      },
      100 },
    { "speech_with_silence_between_words",
      [] (Twin& twin) {
          twin.play (speechLike (48000.0, 4), 256);
      },
      200 },
    { "a_sine_that_stops_mid_block",
      [] (Twin& twin) {
          auto signal = silence (2, 96000);
          // 10200 samples of sine, which in blocks of 480 ends 120 samples into the 22nd block.
          for (auto i = 0; i < 10000 + 200; ++i)
              for (auto c = 0; c < 2; ++c)
                  signal.setSample (c, i, 0.8f * std::sin (0.05f * static_cast<float> (i)));
          twin.play (signal, 480);
      },
      80 },
    { "silence_starting_while_skimming_glides",
      [] (Twin& twin) {
          twin.both ([] (auto& p) { setSkimming (p, 0.3f); });
          twin.play (noise (2, 4800, 3), 64);
          twin.both ([] (auto& p) { setSkimming (p, 1.0f); });
          twin.play (silence (2, 48000), 64);
          twin.both ([] (auto& p) { setSkimming (p, 0.0f); });
          twin.play (silence (2, 4800), 64);
          twin.play (noise (2, 4800, 4), 64);
      },
      500 },
    { "silence_while_the_output_level_glides",
      [] (Twin& twin) {
          twin.play (noise (2, 4800, 5), 128);
          twin.play (silence (2, 48000), 128);
          twin.both ([] (auto& p) { setOutputDb (p, -12.0f); });
          twin.play (silence (2, 4800), 128);
          twin.both ([] (auto& p) { setOutputDb (p, -3.0f); });
          twin.play (noise (2, 4800, 6), 128);
      },
      250 },
    { "every_block_size_from_1_to_4096",
      [] (Twin& twin) {
          twin.play (noise (2, 3000, 7), 3000);
          twin.play (silence (2, 48000), 512);
          // Blocks of every size up to 4096, the maximum block size the twin is prepared for.
          for (auto size = 1; size <= 4096 && ! testing::Test::HasFatalFailure(); ++size)
              twin.run (silence (2, size));
          twin.play (noise (2, 3000, 8), 3000);
      },
      4096 },
    { "one_channel_silent_beside_a_live_one",
      [] (Twin& twin) {
          auto signal = noise (2, 96000, 9);
          // Channel 1 goes silent from sample 2000 to the end (2000 + 94000 = 96000), while
          // channel 0 stays loud.
          signal.clear (1, 2000, 94000);
          twin.play (signal, 512);
      },
      0,
      true },
    { "silence_written_as_negative_zeros",
      [] (Twin& twin) {
          twin.play (burstsAndGaps (2, 7000, 96000, 3, 10, -0.0f), 500);
      },
      100 },
    { "silence_of_mixed_zero_signs",
      [] (Twin& twin) {
          auto signal = burstsAndGaps (2, 7000, 96000, 2, 11);
          // About a third of the zeros are flipped to -0.0f; adding c shifts the pattern between
          // the channels.
          for (auto i = 0; i < signal.getNumSamples(); ++i)
              for (auto c = 0; c < 2; ++c)
                  if (signal.getSample (c, i) == 0.0f && (i + c) % 3 == 0)
                      signal.setSample (c, i, -0.0f);
          twin.play (signal, 512);
      },
      100 },
    { "a_curve_change_during_silence",
      [] (Twin& twin) {
          twin.play (noise (2, 4800, 12), 512);
          twin.play (silence (2, 60000), 512);
          twin.both ([] (auto& p) { p.setCurveMode (CurveMode::analog); });
          twin.play (silence (2, 60000), 512);
          twin.play (noise (2, 4800, 13), 512);
      },
      50 },
    { "near_silence_is_processed",
      [] (Twin& twin) {
          // A least count of zero means the test requires that no block rests at all.
          twin.play (noise (2, 96000, 14, 1.0e-7f), 512); // -140 dBFS
      },
      0 },
};

class SilenceRestTest : public testing::TestWithParam<Material>
{};

TEST_P (SilenceRestTest, GivesTheBitsOfFullProcessing)
{
    Twin twin (48000.0, 4096);
    GetParam().play (twin);
    ASSERT_FALSE (HasFatalFailure());

    EXPECT_GE (twin.restingBlocks, GetParam().leastRestingBlocks);
    // Material with a minimum of zero must never rest: any rest there fails.
    if (GetParam().leastRestingBlocks == 0)
    {
        EXPECT_EQ (twin.restingBlocks, 0);
    }
    if (GetParam().lastChannelRestsAlone)
    {
        EXPECT_GT (twin.lastChannelAtRest, 100);
    }
}

INSTANTIATE_TEST_SUITE_P (Materials, SilenceRestTest, testing::ValuesIn (materials), [] (const auto& info) { return std::string (info.param.name); });

TEST (SilenceRest, MonoAndAnalogRestAsStereoDoes)
{
    // Mono at 44.1 kHz in Analog, with silence written as negative zeros.
    Twin twin (44100.0, 512, juce::AudioChannelSet::mono());
    twin.both ([] (auto& p) { p.setCurveMode (CurveMode::analog); });
    twin.play (burstsAndGaps (1, 5000, 90000, 3, 15, -0.0f), 512);
    ASSERT_FALSE (HasFatalFailure());
    EXPECT_GT (twin.restingBlocks, 100);
}

class HostSilenceMarkTest : public testing::TestWithParam<CurveMode>
{};

// In Analog at 44.1 kHz zeros of both signs in one block have no known
// output from rest: there the mark must not be taken for the scan.
TEST_P (HostSilenceMarkTest, RestsAsTheScanWould)
{
    Twin twin (44100.0, 512);
    twin.both ([] (auto& p) { p.setCurveMode (GetParam()); });
    twin.play (noise (2, 4800, 16), 512);
    for (auto block = 0; block < 200; ++block)
    {
        // Only the resting twin is told its inputs are silent, so the mark must leave the bits the
        // same as full processing.
        twin.resting.setHostSilentInputs (0b11);
        auto mixedSigns = silence (2, 512);
        // In each odd block, every third sample, starting at block % 3, is set to -0.0f on channel
        // i % 2.
        for (auto i = block % 3; i < 512; i += 3)
            mixedSigns.setSample (i % 2, i, -0.0f);
        // Even blocks are all negative zeros; odd blocks mix both signs.
        twin.run (block % 2 == 0 ? silence (2, 512, -0.0f) : mixedSigns);
        ASSERT_FALSE (HasFatalFailure());
    }
    // Analog is held to a lower count, consistent with the note above this test.
    EXPECT_GT (twin.restingBlocks, GetParam() == CurveMode::classic ? 100 : 50);
    // By the end both output bits are reported silent.
    EXPECT_EQ (twin.resting.getSilentOutputs(), 0b11u);
}

INSTANTIATE_TEST_SUITE_P (Modes, HostSilenceMarkTest, testing::Values (CurveMode::classic, CurveMode::analog));

TEST (SilenceRest, SilentOutputsAreReportedAndLoudOnesNot)
{
    VornAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);

    // Channel 1 is silent from the first block, so only its bit, 0b10, is reported.
    auto signal = noise (2, 512, 17);
    signal.clear (1, 0, 512);
    process (processor, signal);
    EXPECT_EQ (processor.getSilentOutputs(), 0b10u) << "the high-pass of silence from rest is silence";
    EXPECT_FALSE (processor.isResting());

    // 200 silent blocks of 512 at 48 kHz, about 2.1 seconds, after which both outputs are reported
    // silent and the processor rests.
    for (auto block = 0; block < 200; ++block)
    {
        auto quiet = silence (2, 512);
        process (processor, quiet);
    }
    EXPECT_EQ (processor.getSilentOutputs(), 0b11u);
    EXPECT_TRUE (processor.isResting());
}
} // namespace
