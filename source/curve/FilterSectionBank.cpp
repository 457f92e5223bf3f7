/*
 * Holds eight peak sections and each channel's states, and runs them through the SectionPipeline
 * kernel. Stages write frequency, gain and Q into the public tables, then refreshCoefficients or
 * setCoefficients rebuilds the framework's coefficient objects. packTerms copies those into the
 * per-term arrays the kernel reads, and process hands these arrays and the states to the kernel as
 * one group.
 */
#include "FilterSectionBank.h"

#include "PortableCoefficients.h"
#include "SilenceScan.h"

#include <cmath>

namespace vorn
{
namespace
{
// Coefficients (b0, b1, b2, a0, a1, a2) of a section that passes audio unchanged.
constexpr std::array<float, 6> flatCoefficients { 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };
}

FilterSectionBank::FilterSectionBank()
{
    // Every section starts flat, so the packed terms hold unity sections before any stage places
    // its own.
    for (auto& c : coefficients)
        c = new Coefficients (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);

    packTerms();
}

void FilterSectionBank::prepareSections (double, int)
{
    reset();
    // Until this runs, preparedChannels is zero, so channelsToFilter returns zero and process
    // leaves buffers untouched.
    preparedChannels = numChannels;
    path = SectionPipeline::chosenPath();
}

bool FilterSectionBank::isUnusableSection (float rate, float frequency, float q, float gainDb)
{
    // The negated test makes NaN or infinite settings unusable. The limit 0.475 × rate is 95 % of
    // Nyquist, so at 48 kHz a section from 22800 Hz up becomes flat.
    if (! (std::isfinite (rate) && std::isfinite (frequency) && std::isfinite (q) && std::isfinite (gainDb)))
        return true;

    // Above 95 % of Nyquist the bilinear peak filter loses its stability margin.
    return rate <= 0.0f
        || frequency <= 0.0f
        || frequency >= 0.475f * rate
        || q <= 0.0f
        || gainDb <= -100.0f;
}

void FilterSectionBank::refreshCoefficients()
{
    for (size_t i = 0; i < coefficients.size(); ++i)
    {
        auto& section = *coefficients[i];

        // A section at 22 kHz at 44.1 kHz (limit 20947.5 Hz) becomes flat rather than unstable. A
        // 0 dB gain still gets a peak filter, which passes audio unchanged.
        if (isUnusableSection (sampleRate, sectionFrequency[i], sectionQ[i], sectionGainDb[i]))
            section = flatCoefficients;
        else
            section = PortableCoefficients::peak (static_cast<double> (sampleRate), sectionFrequency[i], sectionQ[i], sectionGainDb[i]);
    }

    // process reads the packed terms, not the coefficient objects, so a change has no effect until
    // it is packed.
    packTerms();
}

void FilterSectionBank::setCoefficients (const std::array<SectionCoefficients, numSections>& sections)
{
    for (size_t i = 0; i < coefficients.size(); ++i)
    {
        // a0 is written as 1 because these coefficients arrive already normalised.
        const auto& c = sections[i];
        *coefficients[i] = std::array<float, 6> { c[0], c[1], c[2], 1.0f, c[3], c[4] };
    }

    packTerms();
}

void FilterSectionBank::packTerms()
{
    for (size_t i = 0; i < coefficients.size(); ++i)
    {
        // b0, b1, b2, a1, a2, already divided by a0.
        const auto* raw = coefficients[i]->getRawCoefficients();
        terms.b0[i] = raw[0];
        terms.b1[i] = raw[1];
        terms.b2[i] = raw[2];
        terms.a1[i] = raw[3];
        terms.a2[i] = raw[4];
    }
}

void FilterSectionBank::setSection (size_t index, float frequency, float gainDb)
{
    sectionFrequency[index] = frequency;
    sectionGainDb[index] = gainDb;
}

void FilterSectionBank::setCappedSection (size_t index, float frequency, float gainDb, float cap, float parkedAt)
{
    // A frequency equal to the cap is still placed. A parked section gets 0 dB, a flat peak.
    if (frequency > cap)
        setSection (index, parkedAt, 0.0f);
    else
        setSection (index, frequency, gainDb);
}

void FilterSectionBank::reset()
{
    // Only the states are cleared. The coefficients and packed terms are kept.
    for (auto& channel : state)
        channel = {};
}

FilterSectionBank::SectionState FilterSectionBank::getState (int channel, int section) const noexcept
{
    const auto& s = state[static_cast<size_t> (channel)];
    return { s.s1[static_cast<size_t> (section)], s.s2[static_cast<size_t> (section)] };
}

bool FilterSectionBank::isChannelAtRest (int channel) const noexcept
{
    const auto& s = state[static_cast<size_t> (channel)];
    // The test is on bits, not values, so a state of negative zero leaves the channel not at rest.
    return SilenceScan::isPositiveZero (s.s1.data(), numSections) && SilenceScan::isPositiveZero (s.s2.data(), numSections);
}

int FilterSectionBank::channelsToFilter (const juce::AudioBuffer<float>& buffer) const noexcept
{
    // Channels past the second, or all channels before prepareSections, are left as they are.
    return juce::jmin (buffer.getNumChannels(), preparedChannels);
}

SectionPipeline::Group FilterSectionBank::pipelineGroup() noexcept
{
    return { { terms.b0.data(), terms.b1.data(), terms.b2.data(), terms.a1.data(), terms.a2.data() },
             { state[0].s1.data(), state[1].s1.data() },
             { state[0].s2.data(), state[1].s2.data() } };
}

void FilterSectionBank::process (juce::AudioBuffer<float>& buffer)
{
    const auto group = pipelineGroup();

    SectionPipeline::Chain chain;
    chain.numChannels = channelsToFilter (buffer);
    chain.numSamples = buffer.getNumSamples();
    for (auto channel = 0; channel < chain.numChannels; ++channel)
        chain.samples[static_cast<size_t> (channel)] = buffer.getWritePointer (channel);
    // group lives in this frame, so the chain's pointer to it holds only for this call.
    chain.groups = &group;
    chain.numGroups = 1;

    SectionPipeline::process (path, chain);
}
} // namespace vorn
