#include "SilenceScan.h"

#include <cstring>

namespace vorn
{
namespace
{
uint32_t bitsOf (float value) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

constexpr uint32_t signBit = 0x80000000u;

// Sixty-four samples at a time: wide enough for the compiler's vectors,
// short enough that a block with sound stops the scan at once.
constexpr int chunk = 64;
} // namespace

SilenceScan::Kind SilenceScan::classify (const float* samples, int numSamples) noexcept
{
    // One pass ORs every sample's bits: any bit but the sign is sound, and
    // no bit at all is positive zeros, the usual silence. Only a block with
    // negative zeros in it takes a second pass, to tell one sign from both.
    uint32_t anyBits = 0;

    auto i = 0;
    for (; i + chunk <= numSamples; i += chunk)
    {
        uint32_t any = 0;
        for (auto k = 0; k < chunk; ++k)
            any |= bitsOf (samples[i + k]);
        if ((any & ~signBit) != 0)
            return Kind::sound;
        anyBits |= any;
    }

    for (; i < numSamples; ++i)
        anyBits |= bitsOf (samples[i]);

    if ((anyBits & ~signBit) != 0)
        return Kind::sound;
    if (anyBits == 0)
        return Kind::positiveZeros;

    uint32_t allBits = signBit;
    for (i = 0; i < numSamples; ++i)
        allBits &= bitsOf (samples[i]);
    return allBits != 0 ? Kind::negativeZeros : Kind::mixedZeros;
}

bool SilenceScan::isPositiveZero (const float* values, int numValues) noexcept
{
    uint32_t any = 0;
    for (auto i = 0; i < numValues; ++i)
        any |= bitsOf (values[i]);
    return any == 0;
}

void SilenceScan::add (Channels& channels, int channel, Kind kind) noexcept
{
    const auto bit = 1u << channel;
    switch (kind)
    {
        case Kind::positiveZeros: channels.positiveZeros |= bit; break;
        case Kind::negativeZeros: channels.negativeZeros |= bit; break;
        case Kind::mixedZeros: channels.mixedZeros |= bit; break;
        case Kind::sound: break;
    }
}

uint32_t SilenceScan::silentChannels (const float* const* channels, int numChannels, int numSamples) noexcept
{
    uint32_t mask = 0;
    for (auto channel = 0; channel < numChannels && channel < 32; ++channel)
        if (isSilent (channels[channel], numSamples))
            mask |= 1u << channel;
    return mask;
}
} // namespace vorn
