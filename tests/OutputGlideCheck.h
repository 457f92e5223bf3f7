#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace output_glide
{
/** A 100 Hz sine at -6 dBFS: the signal whose own bend a glide is judged by. */
inline std::vector<float> sine (int length, double rate)
{
    std::vector<float> samples (static_cast<size_t> (length));
    for (auto i = 0; i < length; ++i)
        samples[static_cast<size_t> (i)] = static_cast<float> (0.5 * std::sin (2.0 * 3.141592653589793 * 100.0 * i / rate));
    return samples;
}

/** The largest second difference: how sharply the waveform bends. */
inline float largestBend (const std::vector<float>& samples)
{
    float largest = 0.0f;
    for (size_t i = 2; i < samples.size(); ++i)
        largest = std::max (largest, std::abs (samples[i] - 2.0f * samples[i - 1] + samples[i - 2]));
    return largest;
}

/** Checks a plug-in's output of the sine (Skimming 0 %) across an Output move
    from 0 dB to toGain that took effect at sample moveAt: the old level up to
    the move, a glide of floor (rate x 0.02) samples, the new level from its
    last step on, and no bend sharper than 16 times the sine's own (a step of
    the gain gives thousands of times). */
inline testing::AssertionResult glidesFromUnity (const std::vector<float>& input, const std::vector<float>& output,
                                                 int moveAt, double rate, float toGain)
{
    const auto ramp = static_cast<int> (rate * 0.02);
    for (auto i = 0; i < moveAt; ++i)
        if (output[static_cast<size_t> (i)] != input[static_cast<size_t> (i)])
            return testing::AssertionFailure() << "sample " << i << " changed before the move";
    for (auto i = moveAt + ramp - 1; i < static_cast<int> (output.size()); ++i)
        if (output[static_cast<size_t> (i)] != input[static_cast<size_t> (i)] * toGain)
            return testing::AssertionFailure() << "sample " << i << " is not at the new level after the glide";
    for (auto i = moveAt; i < moveAt + ramp - 1; ++i)
    {
        const auto gain = output[static_cast<size_t> (i)] / input[static_cast<size_t> (i)];
        if (std::abs (input[static_cast<size_t> (i)]) > 0.01f && ! (gain < 1.0f && gain > toGain))
            return testing::AssertionFailure() << "sample " << i << " has gain " << gain << " within the glide";
    }
    if (largestBend (output) >= 16.0f * largestBend (input))
        return testing::AssertionFailure() << "the waveform bends " << largestBend (output) / largestBend (input) << " times as sharply as the sine";
    return testing::AssertionSuccess();
}
} // namespace output_glide
