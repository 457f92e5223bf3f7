/*
 * Checks the processor's audio path against a separately run ReferenceWetPath fed the same noise.
 * At default settings audio must pass through untouched. At full Skimming the output must match
 * the reference bit for bit on every kernel path, layout and block size, and a sine must come out
 * at the curve's gain plus the high-pass loss. Further fixtures check that the Skimming mix and
 * the Output gain glide linearly over floor(rate × 0.02) samples, that the clip flag latches on
 * the final peak, and how empty, oversized, unprepared and non-finite blocks behave. Every test
 * prepares its processor before processing, except the unprepared case.
 */
#include "CurveTestHelpers.h"
#include "ProcessorTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vorn;

using namespace processor_test;

namespace
{
// Compares with ASSERT_EQ rather than a tolerance, so any rounding difference between the
// processor and the reference fails; an ASSERT here returns from this helper only, leaving the
// calling test to continue to its next block.
void expectIdentical (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
{
    // Shapes are checked first so the loops below never read past the shorter buffer.
    ASSERT_EQ (actual.getNumChannels(), expected.getNumChannels());
    ASSERT_EQ (actual.getNumSamples(), expected.getNumSamples());

    for (auto c = 0; c < actual.getNumChannels(); ++c)
        for (auto i = 0; i < actual.getNumSamples(); ++i)
            ASSERT_EQ (actual.getSample (c, i), expected.getSample (c, i)) << "channel " << c << ", sample " << i;
}

// Each test gets a fresh, unprepared processor and chooses its own rate and block size.
class AudioPathTest : public testing::Test
{
protected:
    VornAudioProcessor processor;
};

// Four successive blocks, so any state carried from one block to the next would also have to leave
// the signal unchanged.
TEST_F (AudioPathTest, DefaultsPassAudioThroughBitExact)
{
    processor.prepareToPlay (48000.0, 512);

    for (auto block = 0; block < 4; ++block)
    {
        auto buffer = noise (2, 512, block);
        // The copy is taken before process, which works on the buffer in place.
        const auto input = buffer;
        process (processor, buffer);
        expectIdentical (buffer, input);
    }
}

// Skimming is set before prepareToPlay, so preparation places the mix at full with no glide and
// the very first block must already equal the wet path.
TEST_F (AudioPathTest, FullSkimmingIsTheCurveFollowedByTheHighPass)
{
    setSkimming (processor, 1.0f);
    processor.prepareToPlay (44100.0, 512);
    // Prepared at the same rate and block size, so its filter state advances in step with the
    // processor's.
    ReferenceWetPath reference (44100.0, 512);

    for (auto block = 0; block < 4; ++block)
    {
        auto buffer = noise (2, 512, block);
        auto expected = buffer;
        process (processor, buffer);
        reference.process (expected);
        expectIdentical (buffer, expected);
    }
}

/** A kernel path and the layout: the processor runs the curve and the
    high-pass as one chain, its fallback runs them apart. */
class KernelPathTest : public testing::TestWithParam<std::tuple<SectionPipeline::Path, int>> {};

// Skipped where the machine cannot run the path; after a full block, sizes of 1, 40, 41 and 300
// samples follow, with state carried between them, so odd block lengths must give the same
// samples.
TEST_P (KernelPathTest, EveryPathGivesTheCurveFollowedByTheHighPass)
{
    const auto [path, channels] = GetParam();
    if (! SectionPipeline::canRun (path))
        GTEST_SKIP() << "This processor cannot run the " << SectionPipeline::nameOf (path) << " path";

    VornAudioProcessor processor;
    // A channel count of 1 selects the mono layout, anything else stereo; the layout is set before
    // preparation.
    useLayout (processor, channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    setSkimming (processor, 1.0f);
    processor.prepareToPlay (48000.0, 512);
    processor.useKernelPath (path);
    ReferenceWetPath reference (48000.0, 512);

    for (auto size : { 512, 1, 40, 41, 300 })
    {
        // Seeded with the block size, so each block gets different noise.
        auto buffer = noise (channels, size, size);
        auto expected = buffer;
        process (processor, buffer);
        reference.process (expected);
        expectIdentical (buffer, expected);
    }
}

// Every path this architecture offers, crossed with mono and stereo; the instance names read like
// "<path>_mono".
INSTANTIATE_TEST_SUITE_P (Paths, KernelPathTest,
                          testing::Combine (testing::ValuesIn (curve_test::pathsOfThisArchitecture()),
                                            testing::Values (1, 2)),
                          [] (const auto& info)
                          {
                              return std::string (SectionPipeline::nameOf (std::get<0> (info.param))) + (std::get<1> (info.param) == 1 ? "_mono" : "_stereo");
                          });

// The sample rate, the test sine's frequency, and the gain in dB expected from the high-pass alone
// at that frequency.
struct HighPassCase
{
    double rate, frequency, highPassDb;
};

class WetResponseTest : public testing::TestWithParam<HighPassCase> {};

// A sine through the processor at full Skimming comes out at the curve's level
// plus the 120 Hz high-pass's.
TEST_P (WetResponseTest, SineComesOutAtCurvePlusHighPass)
{
    const auto& c = GetParam();
    // One second of signal: at 48 kHz, 48000 samples, also used as the prepared block size so the
    // whole second goes in one block.
    const auto length = static_cast<int> (c.rate);

    VornAudioProcessor processor;
    setSkimming (processor, 1.0f);
    processor.prepareToPlay (c.rate, length);

    juce::AudioBuffer<float> buffer (2, length);
    for (auto i = 0; i < length; ++i)
        for (auto ch = 0; ch < 2; ++ch)
            buffer.setSample (ch, i, static_cast<float> (0.1 * std::sin (juce::MathConstants<double>::twoPi * c.frequency * i / c.rate)));

    process (processor, buffer);

    // A separately prepared curve provides the expected curve gain, the sum of every bank's
    // magnitude in dB at the sine's frequency.
    VornCurve curve;
    curve.prepare (c.rate, 64);
    double curveDb = 0.0;
    for (const auto* bank : curve.banks())
        curveDb += curve_test::bankMagnitudeDb (*bank, c.frequency, c.rate);

    // Only the second half is measured, so the filters' start-up transient has died away.
    double sumOfSquares = 0.0;
    for (auto i = length / 2; i < length; ++i)
        sumOfSquares += juce::square (static_cast<double> (buffer.getSample (0, i)));
    // The RMS times √2 is the sine's peak, and dividing by the input's 0.1 gives the gain: an
    // output peak of 0.0708 reads as about −3.0 dB.
    const auto measuredDb = juce::Decibels::gainToDecibels (std::sqrt (2.0 * sumOfSquares / (length / 2)) / 0.1);

    // Removing the curve's dB leaves the high-pass's contribution, which must match within 0.1 dB.
    EXPECT_NEAR (measuredDb - curveDb, c.highPassDb, 0.1);
}

// The expected values follow 1/√(1 + (120/f)⁴): at 120 Hz that is 1/√2, −3.01 dB; at 60 Hz 1/√17,
// −12.3 dB; at 20 Hz 1/√1297, −31.1 dB; at 1000 Hz about −0.001 dB.
INSTANTIATE_TEST_SUITE_P (Corner, WetResponseTest, testing::Values (
    HighPassCase { 44100.0, 120.0, -3.01 }, HighPassCase { 48000.0, 120.0, -3.01 },
    HighPassCase { 44100.0, 60.0, -12.3 },  HighPassCase { 48000.0, 60.0, -12.3 },
    HighPassCase { 44100.0, 20.0, -31.1 },  HighPassCase { 48000.0, 20.0, -31.1 },
    HighPassCase { 44100.0, 1000.0, -0.001 }, HighPassCase { 48000.0, 1000.0, -0.001 }));

//==============================================================================
/** Runs the processor and the independent wet path side by side, so the mix
    amount of every output sample can be checked against the ramp it should follow. */
class MixRampTest : public testing::Test
{
protected:
    // The ramp lasts floor(rate × 0.02) samples, for example 960 at 48 kHz; the reference is
    // prepared for 4096-sample blocks, as SetUp prepares the processor.
    explicit MixRampTest (double rateToUse = 48000.0)
        : rate (rateToUse), rampLength (static_cast<int> (rateToUse * 0.02)), reference (rateToUse, 4096)
    {
    }

    // Preparation happens before the test sets Skimming, so the new value starts a glide instead
    // of being placed at preparation.
    void SetUp() override
    {
        processor.prepareToPlay (rate, 4096);
    }

    const double rate;
    const int rampLength;

    /** Processes n samples and checks out = dry * (1 - m) + wet * m with m from the ramp. */
    void processAndCheck (int n, const std::function<float (int)>& expectedMix)
    {
        // The seed advances on every call, so each call processes fresh noise; wet is the
        // reference's output for the same input.
        auto buffer = noise (2, n, seed++);
        const auto dry = buffer;
        auto wet = buffer;
        reference.process (wet);
        process (processor, buffer);

        // position counts samples across all calls, so expectedMix is given the sample's index
        // since the first call.
        for (auto i = 0; i < n; ++i, ++position)
        {
            const auto m = expectedMix (position);
            for (auto c = 0; c < 2; ++c)
            {
                // A linear crossfade between the untouched input and the reference output.
                const auto expected = dry.getSample (c, i) * (1.0f - m) + wet.getSample (c, i) * m;
                // The ramp accumulates its steps in single precision.
                const auto tolerance = 2e-5f * (1.0f + std::abs (wet.getSample (c, i) - dry.getSample (c, i)));
                ASSERT_NEAR (buffer.getSample (c, i), expected, tolerance) << "sample " << position;

                // Once the ramp has reached 1, the output must be the wet sample exactly, with no
                // dry residue left within the tolerance.
                if (m == 1.0f)
                {
                    ASSERT_EQ (buffer.getSample (c, i), wet.getSample (c, i)) << "sample " << position;
                }
            }
        }
    }

    VornAudioProcessor processor;
    ReferenceWetPath reference;
    // position is the number of samples checked so far.
    int seed = 10;
    int position = 0;
};

/** The glide lasts floor (rate x 0.02) samples at every rate. */
class MixRampRateTest : public MixRampTest, public testing::WithParamInterface<std::pair<double, int>>
{
protected:
    // The parameter's rate reaches the base constructor, which sets the ramp length and prepares
    // the reference at that rate.
    MixRampRateTest() : MixRampTest (GetParam().first) {}
};

TEST_P (MixRampRateTest, GlidesLinearlyOverTwentyMillisecondsAndLandsOnTarget)
{
    setSkimming (processor, 1.0f);

    const auto length = GetParam().second;
    // After sample i the mix is (i + 1) / length, so the first sample already takes one step and
    // sample length − 1 lands exactly on 1; at 48 kHz, sample 479 has 480/960 = 0.5.
    const auto ramp = [length] (int i) { return i < length - 1 ? static_cast<float> (i + 1) / static_cast<float> (length) : 1.0f; };
    // Two blocks plus twice the ramp's length in 256-sample blocks: at 48 kHz, 2 + 1920/256 gives
    // 9 blocks, 2304 samples, well past the 960-sample ramp.
    for (auto block = 0; block < 2 + 2 * length / 256; ++block)
        processAndCheck (256, ramp);
}

// 44100 × 0.02 = 882, 48000 × 0.02 = 960 and 96000 × 0.02 = 1920.
INSTANTIATE_TEST_SUITE_P (Rates, MixRampRateTest, testing::Values (
    std::pair { 44100.0, 882 }, std::pair { 48000.0, 960 }, std::pair { 96000.0, 1920 }));

TEST_F (MixRampTest, NewValueMidGlideStartsAFullGlideFromWhereItIs)
{
    setSkimming (processor, 1.0f);
    // 480 samples of a 960-sample glide leave the mix at 0.5.
    processAndCheck (480, [this] (int i) { return static_cast<float> (i + 1) / static_cast<float> (rampLength); });

    setSkimming (processor, 0.0f);
    // The new target of 0 restarts a full glide from 0.5, falling 0.5/rampLength per sample; step
    // counts from sample 480, so sample 959 (step 480) has 0.25.
    processAndCheck (1200, [this] (int i)
    {
        const auto step = i - 480 + 1;
        return step < rampLength ? 0.5f - 0.5f * static_cast<float> (step) / static_cast<float> (rampLength) : 0.0f;
    });
}

TEST_F (MixRampTest, ZeroLengthBlockTakesTheTargetButDoesNotAdvance)
{
    setSkimming (processor, 1.0f);
    // A block with two channels and no samples.
    juce::AudioBuffer<float> empty (2, 0);
    process (processor, empty);

    // An empty block has no peak, so it must not raise the clip flag.
    EXPECT_FALSE (processor.clipFlag.load());
    // The ramp's first step is expected at position 0, as if the empty block never happened: it
    // took the target but did not advance the glide.
    processAndCheck (1024, [this] (int i) { return i < rampLength - 1 ? static_cast<float> (i + 1) / static_cast<float> (rampLength) : 1.0f; });
}

TEST_F (AudioPathTest, PreparationPlacesTheMixWithoutGlide)
{
    // The first preparation makes setSkimming start a glide; preparing again must place the mix at
    // the target, so the first block already equals the wet path bit for bit.
    processor.prepareToPlay (48000.0, 256);
    setSkimming (processor, 1.0f);
    processor.prepareToPlay (48000.0, 256);

    ReferenceWetPath reference (48000.0, 256);
    auto buffer = noise (2, 256, 3);
    auto expected = buffer;
    process (processor, buffer);
    reference.process (expected);
    expectIdentical (buffer, expected);
}

//==============================================================================
/** An Output move: from one level to another, at a rate, in blocks of a size. */
struct OutputMove
{
    float fromDb, toDb;
    double rate;
    int blockSize;
};

// Prints a move in failure messages, since parameterised values are otherwise shown as raw bytes.
std::ostream& operator<< (std::ostream& out, const OutputMove& m)
{
    return out << m.fromDb << " to " << m.toDb << " dB at " << m.rate << " Hz, blocks of " << m.blockSize;
}

class OutputGlideTest : public testing::TestWithParam<OutputMove>
{
protected:
    /** Runs the input through a processor that starts at the move's first
        level and is given the second one after the first block that ends
        at or past moveAt; returns the output, and where the glide starts. */
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, int moveAt, int& glideStart) const
    {
        const auto& m = GetParam();
        VornAudioProcessor processor;
        setOutputDb (processor, m.fromDb);
        processor.prepareToPlay (m.rate, m.blockSize);

        auto output = input;
        glideStart = -1;
        // The new level is set before the first block that starts at or after moveAt, so the glide
        // starts on a block boundary: 1000 with blocks of 1, 1024 with 64, 4096 with 4096.
        for (auto start = 0; start < input.getNumSamples(); start += m.blockSize)
        {
            if (glideStart < 0 && start >= moveAt)
            {
                setOutputDb (processor, m.toDb);
                glideStart = start;
            }
            const auto n = juce::jmin (m.blockSize, input.getNumSamples() - start);
            // The block's channel pointers refer into output at offset start, so processing in
            // place writes straight into output.
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, n);
            process (processor, block);
        }
        return output;
    }

    // The same floor(rate × 0.02) as the mix ramp: 882 samples at 44.1 kHz, 1920 at 96 kHz.
    int rampLength() const { return static_cast<int> (GetParam().rate * 0.02); }

    /** The gain of a level as the parameter holds it (on its 0.01 dB grid). */
    static float gainOf (float decibels)
    {
        VornAudioProcessor processor;
        setOutputDb (processor, decibels);
        // The stored value is read back, so the expected gain includes the parameter's rounding to
        // its grid; the exact end checks depend on this.
        return juce::Decibels::decibelsToGain (processor.parameters.getRawParameterValue ("MasterGainParam")->load());
    }

    /** The glide as an independent model: linear in gain from the old level's
        gain to the new one's in rampLength steps, one per sample, the last
        step landing on the new gain. */
    double modelGain (int sample, int glideStart) const
    {
        const auto& m = GetParam();
        // The model uses the exact dB values, not the grid-rounded ones; the 2e-4 tolerance covers
        // that difference as well as the float accumulation.
        const auto from = std::pow (10.0, m.fromDb / 20.0), to = std::pow (10.0, m.toDb / 20.0);
        // Step is 1 at glideStart, so the first glided sample has already moved one step, and step
        // rampLength is exactly the new gain.
        const auto step = sample - glideStart + 1;
        if (sample < glideStart)
            return from;
        return step >= rampLength() ? to : from + (to - from) * step / rampLength();
    }

    static constexpr int moveAt = 1000;

    // Room for the move, up to two blocks of delay before the glide starts, the whole ramp and 500
    // samples at the new level: 1000 + 882 + 8192 + 500 = 10574 at 44.1 kHz in blocks of 4096.
    int totalLength() const { return moveAt + rampLength() + 2 * GetParam().blockSize + 500; }
};

TEST_P (OutputGlideTest, GainGlidesLinearlyOverTheRampAndLandsOnTheNewLevel)
{
    const auto& m = GetParam();
    // A constant 0.5 input, so each output sample divided by 0.5 is the gain applied to it.
    juce::AudioBuffer<float> input (2, totalLength());
    for (auto c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (input.getWritePointer (c), 0.5f, input.getNumSamples());

    int glideStart = 0;
    const auto output = render (input, moveAt, glideStart);
    const auto from = gainOf (m.fromDb), to = gainOf (m.toDb);

    for (auto i = 0; i < output.getNumSamples(); ++i)
    {
        const auto gain = output.getSample (0, i) / 0.5f;
        // Both channels must receive the same gain on every sample.
        ASSERT_EQ (output.getSample (1, i), output.getSample (0, i)) << "sample " << i;
        // The ramp accumulates its steps in single precision.
        ASSERT_NEAR (gain, modelGain (i, glideStart), 2e-4) << "sample " << i;
    }

    // Exactly the ramp's length: the old level up to the move, the new one
    // from its last step on, and still on the way one sample before.
    EXPECT_EQ (output.getSample (0, glideStart - 1), 0.5f * from);
    EXPECT_EQ (output.getSample (0, glideStart + rampLength() - 1), 0.5f * to);
    EXPECT_EQ (output.getSample (0, output.getNumSamples() - 1), 0.5f * to);
    EXPECT_NE (output.getSample (0, glideStart + rampLength() - 2), 0.5f * to);
}

/** The largest second difference of a channel: how sharply the waveform bends. */
float largestBend (const juce::AudioBuffer<float>& buffer)
{
    // Second difference x[i] − 2x[i−1] + x[i−2] on channel 0 only; a step in gain shows up as a
    // spike in it.
    float largest = 0.0f;
    for (auto i = 2; i < buffer.getNumSamples(); ++i)
        largest = juce::jmax (largest, std::abs (buffer.getSample (0, i) - 2.0f * buffer.getSample (0, i - 1) + buffer.getSample (0, i - 2)));
    return largest;
}

TEST_P (OutputGlideTest, ASineBendsNoMoreThanItsOwnCurveAllowsWithoutAClick)
{
    const auto& m = GetParam();
    juce::AudioBuffer<float> input (2, totalLength());
    for (auto i = 0; i < input.getNumSamples(); ++i)
        for (auto c = 0; c < 2; ++c)
            input.setSample (c, i, static_cast<float> (0.5 * std::sin (juce::MathConstants<double>::twoPi * 100.0 * i / m.rate)));

    int glideStart = 0;
    const auto output = render (input, moveAt, glideStart);

    // A linear glide bends the waveform at its two ends by the gain's change
    // per sample times the signal: for the whole 24 dB move that is 5 (44.1
    // kHz) to 12 (96 kHz) times a 100 Hz sine's own bend, where a step of the
    // gain gives some 5,000 to 22,000 times.
    const auto ownBend = largestBend (input) * juce::jmax (juce::Decibels::decibelsToGain (m.fromDb), juce::Decibels::decibelsToGain (m.toDb));
    EXPECT_LT (largestBend (output), 16.0f * ownBend);
}

std::vector<OutputMove> outputMoves()
{
    std::vector<OutputMove> moves;
    // Five moves × two rates × three block sizes make 30 cases, including large and small moves in
    // both directions.
    for (auto [from, to] : { std::pair { 0.0f, -24.0f }, std::pair { -24.0f, 0.0f }, std::pair { -6.0f, -9.0f }, std::pair { -6.0f, -6.5f }, std::pair { 0.0f, -0.1f } })
        for (auto rate : { 44100.0, 96000.0 })
            for (auto blockSize : { 1, 64, 4096 })
                moves.push_back ({ from, to, rate, blockSize });
    return moves;
}

INSTANTIATE_TEST_SUITE_P (Moves, OutputGlideTest, testing::ValuesIn (outputMoves()));

TEST_F (AudioPathTest, OutputMoveDuringASkimmingGlideFollowsBothGlides)
{
    processor.prepareToPlay (48000.0, 64);
    const auto ramp = static_cast<int> (48000.0 * 0.02);

    // Skimming starts gliding from 0 to 100 %; about half way through, the
    // Output level starts its own glide from 0 to -12 dB.
    setSkimming (processor, 1.0f);
    ReferenceWetPath reference (48000.0, 64);
    const auto gainTo = juce::Decibels::decibelsToGain (-12.0f);
    // The Output level moves at sample 512, the start of block 8, a little over half way through
    // the 960-sample Skimming ramp.
    const auto outputMove = 8 * 64;

    // Runs for three ramp lengths, 2880 samples in 45 blocks, so both glides finish and then hold.
    for (auto block = 0; block * 64 < 3 * ramp; ++block)
    {
        if (block * 64 == outputMove)
            setOutputDb (processor, -12.0f);

        auto buffer = noise (2, 64, 100 + block);
        const auto dry = buffer;
        auto wet = buffer;
        reference.process (wet);
        process (processor, buffer);

        for (auto i = 0; i < 64; ++i)
        {
            const auto n = block * 64 + i;
            // The same mix ramp as in MixRampRateTest: (n + 1)/ramp, held at 1 from sample ramp −
            // 1 on.
            const auto mix = n + 1 < ramp ? static_cast<float> (n + 1) / static_cast<float> (ramp) : 1.0f;
            // glideStep is 0 before the move and capped at ramp, so g is 1 before the move, moves
            // linearly, and then holds gainTo; sample 512 has step 1.
            const auto glideStep = std::clamp (n - outputMove + 1, 0, ramp);
            const auto g = 1.0f + (gainTo - 1.0f) * static_cast<float> (glideStep) / static_cast<float> (ramp);
            for (auto c = 0; c < 2; ++c)
            {
                // The gain applies to the already mixed signal, so the two glides multiply.
                const auto expected = (dry.getSample (c, i) * (1.0f - mix) + wet.getSample (c, i) * mix) * g;
                ASSERT_NEAR (buffer.getSample (c, i), expected, 1e-4f * (1.0f + std::abs (wet.getSample (c, i)))) << "sample " << n;
            }
        }
    }
}

// A single sample's value, the Output level in dB, the channel it is placed on, and whether the
// flag must be raised.
struct ClipCase
{
    float peak;
    float outputDb;
    int channel;
    bool raised;
};

class ClipFlagTest : public testing::TestWithParam<ClipCase> {};

TEST_P (ClipFlagTest, RaisedOnlyWhenTheFinalPeakReachesThreshold)
{
    const auto& c = GetParam();
    VornAudioProcessor processor;
    setOutputDb (processor, c.outputDb);
    processor.prepareToPlay (48000.0, 64);

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    // One sample, at index 17 of an otherwise silent block, on the chosen channel.
    buffer.setSample (c.channel, 17, c.peak);
    process (processor, buffer);

    EXPECT_EQ (processor.clipFlag.load(), c.raised);
}

// The threshold lies between 0.9899 and 0.99 in magnitude, for either sign and channel; it is
// judged after the Output gain: 1.5 at −6 dB is about 0.75 and stays clear, while 2.0 at −6 dB is
// about 1.002 and raises the flag.
INSTANTIATE_TEST_SUITE_P (Threshold, ClipFlagTest, testing::Values (
    ClipCase { 0.99f, 0.0f, 0, true },
    ClipCase { -0.99f, 0.0f, 0, true },
    ClipCase { 0.99f, 0.0f, 1, true },
    ClipCase { -0.99f, 0.0f, 1, true },
    ClipCase { 0.98f, 0.0f, 0, false },
    ClipCase { 0.9899f, 0.0f, 0, false },
    ClipCase { -0.98f, 0.0f, 1, false },
    ClipCase { 1.5f, -6.0f, 0, false },
    ClipCase { 2.0f, -6.0f, 1, true }));

TEST_F (AudioPathTest, ClipFlagStaysRaisedUntilCleared)
{
    processor.prepareToPlay (48000.0, 64);
    auto loud = noise (2, 64, 5, 1.0f);
    // Sample 3 at exactly 1.0 ensures this block's peak reaches the threshold.
    loud.setSample (0, 3, 1.0f);
    process (processor, loud);
    ASSERT_TRUE (processor.clipFlag.load());

    auto quiet = noise (2, 64, 6, 0.1f);
    process (processor, quiet);
    // exchange reads and clears in one step; the flag must still be set after the quiet block, and
    // it stays clear after the next quiet block.
    EXPECT_TRUE (processor.clipFlag.exchange (false));
    process (processor, quiet);
    EXPECT_FALSE (processor.clipFlag.load());
}

//==============================================================================
TEST_F (AudioPathTest, MonoLayoutMixesChannelZeroOnly)
{
    // The layout is set before preparation; the assertion confirms the processor then takes one
    // input channel.
    useLayout (processor, juce::AudioChannelSet::mono());
    setSkimming (processor, 1.0f);
    processor.prepareToPlay (48000.0, 256);
    ASSERT_EQ (processor.getTotalNumInputChannels(), 1);

    ReferenceWetPath reference (48000.0, 256);
    for (auto block = 0; block < 3; ++block)
    {
        auto buffer = noise (1, 256, 20 + block);
        auto expected = buffer;
        process (processor, buffer);
        reference.process (expected);
        expectIdentical (buffer, expected);
    }
}

// Blocks of 1000 and 4096 samples are far larger than the prepared 128, followed by a smaller 64,
// and all must match the reference exactly.
TEST_F (AudioPathTest, BlockLongerThanPreparedIsProcessedLikeAnyOther)
{
    setSkimming (processor, 1.0f);
    processor.prepareToPlay (48000.0, 128);
    ReferenceWetPath reference (48000.0, 128);

    for (auto size : { 128, 1000, 4096, 64 })
    {
        auto buffer = noise (2, size, size);
        auto expected = buffer;
        process (processor, buffer);
        reference.process (expected);
        expectIdentical (buffer, expected);
    }
}

// Never prepared, so the processor must hand back its input unchanged.
TEST_F (AudioPathTest, UnpreparedProcessorLeavesAudioAlone)
{
    auto buffer = noise (2, 64, 7);
    const auto input = buffer;
    process (processor, buffer);
    expectIdentical (buffer, input);
}

/** A bad sample's value, and the channel it arrives on. */
class NonFiniteInputTest : public testing::TestWithParam<std::tuple<float, int>> {};

TEST_P (NonFiniteInputTest, PluginRecoversAtTheNextBlock)
{
    // Two processors with identical settings and preparation; only one is given the bad block.
    VornAudioProcessor processor, fresh;
    for (auto* p : { &processor, &fresh })
    {
        setSkimming (*p, 0.5f);
        p->prepareToPlay (48000.0, 256);
    }

    auto poisoned = noise (2, 256, 8);
    // The bad value goes at sample 100 on the chosen channel; 3.0e38 is finite but near the float
    // maximum.
    poisoned.setSample (std::get<1> (GetParam()), 100, std::get<0> (GetParam()));
    process (processor, poisoned);

    // The faulty block itself carries the bad sample through the dry path; the
    // next one must sound exactly as if the plug-in had just been prepared.
    auto buffer = noise (2, 256, 9);
    auto expected = buffer;
    process (processor, buffer);
    // The fresh processor's first block is the reference: after the bad block, the other processor
    // must behave exactly like a freshly prepared one.
    process (fresh, expected);
    expectIdentical (buffer, expected);
}

// Four values on each of two channels, eight cases in all.
INSTANTIATE_TEST_SUITE_P (Values, NonFiniteInputTest,
                          testing::Combine (testing::Values (std::numeric_limits<float>::quiet_NaN(),
                                                             std::numeric_limits<float>::infinity(),
                                                             -std::numeric_limits<float>::infinity(),
                                                             3.0e38f),
                                            testing::Values (0, 1)));
} // namespace
