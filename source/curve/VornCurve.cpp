#include "VornCurve.h"

#include "PortableCoefficients.h"

#include <algorithm>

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

void VornCurve::process (juce::AudioBuffer<float>& buffer, int numHighPassChannels)
{
    // The five stages' sections and the high-pass run as one chain through
    // the kernel: the same operations, in the same order for each section,
    // as running each stage over the block and then the high-pass, but with
    // the sections of all of them at work side by side.
    const auto stageBanks = writableBanks();
    std::array<SectionPipeline::Group, numStages> groups;
    std::transform (stageBanks.begin(), stageBanks.end(), groups.begin(), [] (auto* bank) { return bank->pipelineGroup(); });

    SectionPipeline::Tail tail;
    std::copy_n (highPass->getRawCoefficients(), 5, tail.coefficients.begin());
    tail.s1 = { &highPassS1[0], &highPassS1[1] };
    tail.s2 = { &highPassS2[0], &highPassS2[1] };

    SectionPipeline::Chain chain;
    chain.numSamples = buffer.getNumSamples();
    chain.numChannels = bandStage1.getBank().channelsToFilter (buffer);
    for (auto channel = 0; channel < chain.numChannels; ++channel)
        chain.samples[static_cast<size_t> (channel)] = buffer.getWritePointer (channel);
    chain.groups = groups.data();
    chain.numGroups = numStages;

    const auto path = getPath();

    if (numHighPassChannels == chain.numChannels)
    {
        chain.tail = &tail;
        SectionPipeline::process (path, chain);
        return;
    }

    // Only where the buffer has channels the high-pass leaves out.
    SectionPipeline::process (path, chain);
    chain.numGroups = 0;
    chain.numChannels = numHighPassChannels;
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
