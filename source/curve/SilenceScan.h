#pragma once

#include <cstdint>

namespace vorn
{
/** Exact tests for digital silence: no threshold, so that near-silence (dither,
    hiss far below hearing) is never mistaken for it. */
class SilenceScan
{
public:
    /** What a block's silent channels hold, bit c for channel c: only
        positive zeros, only negative zeros, or zeros of both signs (or of
        signs not known, where a host marks a channel silent). */
    struct Channels
    {
        uint32_t positiveZeros = 0, negativeZeros = 0, mixedZeros = 0;

        uint32_t all() const noexcept { return positiveZeros | negativeZeros | mixedZeros; }
    };

    enum class Kind
    {
        sound,
        positiveZeros,
        negativeZeros,
        mixedZeros
    };

    /** What the samples are. A block with sound in it is usually told from
        its first 64 samples. */
    static Kind classify (const float* samples, int numSamples) noexcept;

    /** True when every sample is a zero of either sign. */
    static bool isSilent (const float* samples, int numSamples) noexcept { return classify (samples, numSamples) != Kind::sound; }

    /** True when every value is a positive zero, bit for bit. */
    static bool isPositiveZero (const float* values, int numValues) noexcept;

    /** Adds channel c, of this kind, to the channels. */
    static void add (Channels& channels, int channel, Kind kind) noexcept;

    /** Bit c set for each of the first numChannels channels that is silent. */
    static uint32_t silentChannels (const float* const* channels, int numChannels, int numSamples) noexcept;
};
} // namespace vorn
