#include "VornCurve.h"

#include "PortableCoefficients.h"
#include "SilenceScan.h"

#include <algorithm>
#include <cmath>

namespace vorn
{
VornCurve::VornCurve (CurveMode modeToUse)
    : mode (modeToUse),
      highPass (new juce::dsp::IIR::Coefficients<float>())
{
}

void VornCurve::prepare (double sampleRate, int maximumBlockSize)
{
    for (auto* stage : std::array<CurveStage*, numStages> { &bandStage1, &bandStage2, &bandStage3, &blueStage, &redStage })
        stage->prepare (sampleRate, maximumBlockSize);

    *highPass = PortableCoefficients::highPass (sampleRate, highPassFrequency);

    if (mode == CurveMode::analog)
        useSections (AnalogDesign::forRate (sampleRate, peaks(), highPassFrequency));

    reset();
    prepareRestOutputs (maximumBlockSize);
    tailSeconds = measureTailSeconds (sampleRate);
}

AnalogDesign::Peaks VornCurve::peaks() const
{
    AnalogDesign::Peaks result;
    auto peak = result.begin();

    for (const auto* bank : banks())
        for (size_t i = 0; i < FilterSectionBank::numSections; ++i)
            *peak++ = { bank->sectionFrequency[i], bank->sectionQ[i], bank->sectionGainDb[i] };

    return result;
}

void VornCurve::useSections (const AnalogDesign::Sections& sections)
{
    auto section = sections.begin();

    for (auto* bank : writableBanks())
    {
        std::array<FilterSectionBank::SectionCoefficients, FilterSectionBank::numSections> bankSections;
        std::copy_n (section, bankSections.size(), bankSections.begin());
        section += static_cast<std::ptrdiff_t> (bankSections.size());
        bank->setCoefficients (bankSections);
    }

    const auto& last = *section;
    *highPass = std::array<float, 6> { last[0], last[1], last[2], 1.0f, last[3], last[4] };
}

void VornCurve::reset()
{
    for (auto* bank : writableBanks())
        bank->reset();

    highPassS1 = {};
    highPassS2 = {};
    channelAtRest = { true, true };
}

std::array<const FilterSectionBank*, VornCurve::numStages> VornCurve::banks() const noexcept
{
    return { &bandStage1.getBank(), &bandStage2.getBank(), &bandStage3.getBank(), &blueStage.getBank(), &redStage.getBank() };
}

std::array<FilterSectionBank*, VornCurve::numStages> VornCurve::writableBanks() noexcept
{
    return { &bandStage1.getBank(), &bandStage2.getBank(), &bandStage3.getBank(), &blueStage.getBank(), &redStage.getBank() };
}

SectionPipeline::Path VornCurve::getPath() const noexcept
{
    return bandStage1.getBank().getPath();
}

void VornCurve::setPath (SectionPipeline::Path path) noexcept
{
    for (auto* bank : writableBanks())
        bank->setPath (path);
}

void VornCurve::process (juce::AudioBuffer<float>& buffer)
{
    process (buffer, bandStage1.getBank().channelsToFilter (buffer));
}

void VornCurve::process (juce::AudioBuffer<float>& buffer, int numHighPassChannels, const SilenceScan::Channels& silentChannels)
{
    const auto numChannels = bandStage1.getBank().channelsToFilter (buffer);

    std::array<int, 2> running {};
    auto numRunning = 0;

    for (auto channel = 0; channel < numChannels; ++channel)
    {
        const auto rests = channel < numHighPassChannels && channelAtRest[static_cast<size_t> (channel)]
            && restsAsPositiveZeros (channel, buffer.getNumSamples(), silentChannels);
        if (rests)
            juce::FloatVectorOperations::clear (buffer.getWritePointer (channel), buffer.getNumSamples());
        else
            running[static_cast<size_t> (numRunning++)] = channel;
    }

    runChannels (buffer, numHighPassChannels, running, numRunning);

    for (auto k = 0; k < numRunning; ++k)
    {
        const auto channel = running[static_cast<size_t> (k)];
        const auto wasSilent = ((silentChannels.all() >> channel) & 1u) != 0;
        channelAtRest[static_cast<size_t> (channel)] = wasSilent && areStatesAtRest (channel);
    }
}

bool VornCurve::lastSectionEndsInPositiveZeros() const noexcept
{
    // From positive-zero states a section puts out a positive zero for a zero
    // of either sign as long as its first state stays a positive zero. It
    // does when its a1 is negative, as the high-pass's is: the zero output
    // times a1, subtracted, is +0, and +0 plus any zero is +0. The sections
    // before the last may pass on negative zeros; that one turns them into
    // positive ones, whatever their order.
    return highPass->getRawCoefficients()[3] < 0.0f;
}

bool VornCurve::restsAsPositiveZeros (int channel, int numSamples, const SilenceScan::Channels& silentChannels) const noexcept
{
    const auto bit = 1u << channel;
    if ((silentChannels.all() & bit) == 0)
        return false;

    if (lastSectionEndsInPositiveZeros())
        return true;

    // Otherwise only a block of one sign of zero, as far as it was tried.
    const auto* tried = (silentChannels.positiveZeros & bit) != 0 ? &restOnPositiveZeros
        : (silentChannels.negativeZeros & bit) != 0               ? &restOnNegativeZeros
                                                                  : nullptr;
    return tried != nullptr && tried->positiveZerosOnly && numSamples <= tried->length;
}

bool VornCurve::restsAsPositiveZeros (const SilenceScan::Channels& silentChannels, int numSamples) const noexcept
{
    for (auto channel = 0; channel < 2; ++channel)
        if (((silentChannels.all() >> channel) & 1u) != 0 && ! restsAsPositiveZeros (channel, numSamples, silentChannels))
            return false;
    return true;
}

void VornCurve::prepareRestOutputs (int maximumBlockSize)
{
    // The output from rest depends on the signs of the input's zeros and on
    // the sections' coefficients, not on where the block starts (the states
    // are positive zeros again at every block's end), so a copy of the
    // chain, run once on the longest block, tells it for every block.
    for (auto [output, zero] : { std::pair { &restOnPositiveZeros, 0.0f }, std::pair { &restOnNegativeZeros, -0.0f } })
    {
        VornCurve probe (*this);
        probe.reset();

        juce::AudioBuffer<float> block (1, juce::jmax (1, maximumBlockSize));
        juce::FloatVectorOperations::fill (block.getWritePointer (0), zero, block.getNumSamples());
        probe.runChannels (block, 1, { 0, 0 }, 1);

        output->length = block.getNumSamples();
        output->positiveZerosOnly = SilenceScan::isPositiveZero (block.getReadPointer (0), block.getNumSamples());
    }
}

double VornCurve::measureTailSeconds (double sampleRate) const
{
    // The impulse response as the chain itself gives it, in blocks, until
    // its states have come to rest: the last sample at or above the peak
    // less 120 dB ends the tail. Its slowest sections decay within a second;
    // a minute is a bound that a stable chain never reaches.
    juce::ScopedNoDenormals noDenormals;
    VornCurve probe (*this);
    probe.reset();

    constexpr int blockSize = 4096;
    const auto limit = static_cast<juce::int64> (60.0 * sampleRate);
    juce::AudioBuffer<float> block (1, blockSize);
    float peak = 0.0f;
    juce::int64 lastLoud = -1;

    for (juce::int64 start = 0; start < limit; start += blockSize)
    {
        block.clear();
        if (start == 0)
            block.setSample (0, 0, 1.0f);
        probe.runChannels (block, 1, { 0, 0 }, 1);

        const auto* samples = block.getReadPointer (0);
        peak = juce::jmax (peak, juce::FloatVectorOperations::findMaximum (samples, blockSize), -juce::FloatVectorOperations::findMinimum (samples, blockSize));
        const auto threshold = peak * 1.0e-6f;

        for (auto i = 0; i < blockSize; ++i)
            if (std::abs (samples[i]) >= threshold && samples[i] != 0.0f)
                lastLoud = start + i;

        if (probe.areStatesAtRest (0))
            break;
    }

    return static_cast<double> (lastLoud + 1) / sampleRate;
}

bool VornCurve::areStatesAtRest (int channel) const noexcept
{
    const auto index = static_cast<size_t> (channel);
    const std::array<float, 2> highPassStates { highPassS1[index], highPassS2[index] };

    for (const auto* bank : banks())
        if (! bank->isChannelAtRest (channel))
            return false;

    return SilenceScan::isPositiveZero (highPassStates.data(), 2);
}

bool VornCurve::isAtRest (int numChannels) const noexcept
{
    for (auto channel = 0; channel < numChannels && channel < 2; ++channel)
        if (! channelAtRest[static_cast<size_t> (channel)])
            return false;
    return true;
}

void VornCurve::runChannels (juce::AudioBuffer<float>& buffer, int numHighPassChannels, const std::array<int, 2>& channels, int numChannels)
{
    if (numChannels == 0)
        return;

    // The five stages' sections and the high-pass run as one chain through
    // the kernel: the same operations, in the same order for each section,
    // as running each stage over the block and then the high-pass, but with
    // the sections of all of them at work side by side. The chain's channel
    // k is the buffer's channels[k], with that channel's states.
    const auto stageBanks = writableBanks();
    std::array<SectionPipeline::Group, numStages> groups;
    SectionPipeline::Tail tail;
    std::copy_n (highPass->getRawCoefficients(), 5, tail.coefficients.begin());

    SectionPipeline::Chain chain;
    chain.numSamples = buffer.getNumSamples();
    chain.numChannels = numChannels;
    chain.groups = groups.data();
    chain.numGroups = numStages;

    auto numHighPassed = 0;
    for (size_t k = 0; k < static_cast<size_t> (numChannels); ++k)
    {
        const auto channel = static_cast<size_t> (channels[k]);
        chain.samples[k] = buffer.getWritePointer (channels[k]);

        for (size_t stage = 0; stage < numStages; ++stage)
        {
            const auto group = stageBanks[stage]->pipelineGroup();
            groups[stage].terms = group.terms;
            groups[stage].s1[k] = group.s1[channel];
            groups[stage].s2[k] = group.s2[channel];
        }

        tail.s1[k] = &highPassS1[channel];
        tail.s2[k] = &highPassS2[channel];

        if (channels[k] < numHighPassChannels)
            ++numHighPassed;
    }

    const auto path = getPath();

    if (numHighPassed == numChannels)
    {
        chain.tail = &tail;
        SectionPipeline::process (path, chain);
        return;
    }

    // Only where the buffer has channels the high-pass leaves out: those
    // come last, as the channels are in order.
    SectionPipeline::process (path, chain);
    chain.numGroups = 0;
    chain.numChannels = numHighPassed;
    chain.tail = &tail;
    SectionPipeline::process (path, chain);
}

std::vector<float> VornCurve::getFilterStates() const
{
    std::vector<float> states;
    for (auto channel = 0; channel < 2; ++channel)
    {
        for (const auto* bank : banks())
            for (auto section = 0; section < FilterSectionBank::numSections; ++section)
            {
                const auto state = bank->getState (channel, section);
                states.push_back (state.s1);
                states.push_back (state.s2);
            }
        states.push_back (highPassS1[static_cast<size_t> (channel)]);
        states.push_back (highPassS2[static_cast<size_t> (channel)]);
    }
    return states;
}
} // namespace vorn
