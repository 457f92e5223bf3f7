/*
 * Checks that the reported tail length matches the decay the processor actually renders. An
 * impulse runs through the fully wet processor, and the time until its output stays 120 dB under
 * its peak must lie within 10 % of getTailLengthSeconds. This is checked for both curve modes at
 * three rates. A second test pins that the tail is known before prepareToPlay and follows the
 * curve mode.
 */
#include "ProcessorTestHelpers.h"

#include <gtest/gtest.h>

using namespace vorn;

using namespace processor_test;

namespace
{
struct TailCase
{
    double rate;
    CurveMode mode;
};

// Prints the rate and mode so a failing parameter case can be told apart.
std::ostream& operator<< (std::ostream& os, const TailCase& c) { return os << c.rate << (c.mode == CurveMode::analog ? " analog" : " classic"); }

/** Seconds from the start of the output until its last sample at or above
    its peak less 120 dB, for an impulse through the whole processor, wet. */
double measuredDecaySeconds (VornAudioProcessor& processor, double rate)
{
    constexpr int blockSize = 512;
    // Five seconds of samples, but only whole blocks are processed, so at 44100 Hz the 220500
    // samples become 431 blocks, or 220672 samples.
    const auto length = static_cast<int> (5.0 * rate);
    std::vector<float> output;
    output.reserve (static_cast<size_t> (length));

    for (auto start = 0; start < length; start += blockSize)
    {
        juce::AudioBuffer<float> block (2, blockSize);
        block.clear();
        if (start == 0)
            for (auto c = 0; c < 2; ++c)
                block.setSample (c, 0, 0.25f);
        process (processor, block);
        output.insert (output.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
    }

    auto peak = 0.0f;
    for (auto sample : output)
        peak = std::max (peak, std::abs (sample));

    auto last = output.size();
    // 1.0e-6 of the peak is -120 dB. Trimming from the end leaves last one past the final sample
    // at or above it, so 4410 at 44100 Hz gives 0.1 s.
    while (last > 0 && std::abs (output[last - 1]) < peak * 1.0e-6f)
        --last;
    return static_cast<double> (last) / rate;
}

class TailTest : public testing::TestWithParam<TailCase>
{};

TEST_P (TailTest, IsTheRenderedImpulsesFallBy120Decibels)
{
    VornAudioProcessor processor;
    processor.setCurveMode (GetParam().mode);
    setSkimming (processor, 1.0f);
    processor.prepareToPlay (GetParam().rate, 512);

    const auto reported = processor.getTailLengthSeconds();
    const auto measured = measuredDecaySeconds (processor, GetParam().rate);

    // The 30 ms floor keeps the 10 % tolerance below from shrinking around a near-silent
    // measurement.
    EXPECT_GT (measured, 0.03) << "the curve rings for longer than that";
    EXPECT_NEAR (reported, measured, 0.1 * measured) << "reported " << reported << " s, measured " << measured << " s";
}

INSTANTIATE_TEST_SUITE_P (RatesAndModes,
                          TailTest,
                          testing::Values (TailCase { 44100.0, CurveMode::classic },
                                           TailCase { 48000.0, CurveMode::classic },
                                           TailCase { 96000.0, CurveMode::classic },
                                           TailCase { 44100.0, CurveMode::analog },
                                           TailCase { 48000.0, CurveMode::analog },
                                           TailCase { 96000.0, CurveMode::analog }));

TEST (Tail, IsKnownBeforePreparationAndFollowsTheMode)
{
    VornAudioProcessor processor;
    const auto classic = processor.getTailLengthSeconds();
    EXPECT_GT (classic, 0.03);

    processor.setCurveMode (CurveMode::analog);
    const auto analog = processor.getTailLengthSeconds();
    EXPECT_GT (analog, 0.03);

    processor.prepareToPlay (44100.0, 512);
    // Preparing at 44100 Hz leaves the analog tail as it was, and switching back to classic after
    // preparation returns the value seen before it.
    EXPECT_EQ (processor.getTailLengthSeconds(), analog) << "the same rate, the same tail";
    processor.setCurveMode (CurveMode::classic);
    EXPECT_EQ (processor.getTailLengthSeconds(), classic);
}
} // namespace
