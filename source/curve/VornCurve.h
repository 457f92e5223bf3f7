#pragma once

#include "AnalogDesign.h"
#include "BandStage.h"
#include "BlueStage.h"
#include "CurveMode.h"
#include "RedStage.h"
#include "SilenceScan.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

namespace vorn
{
/** The Vorn curve: its five stages in processing order, each with the values
    that fix it, then the 120 Hz high-pass, run as one chain through the
    section kernel for up to two channels. */
class VornCurve
{
public:
    static constexpr int numStages = 5;
    static constexpr float highPassFrequency = 120.0f;

    explicit VornCurve (CurveMode mode = CurveMode::classic);

    CurveMode getMode() const noexcept { return mode; }

    /** Places every section for the rate, in the curve's mode, clears the
        filters and chooses the kernel's instruction set. */
    void prepare (double sampleRate, int maximumBlockSize);

    /** Clears every filter state. */
    void reset();

    /** Filters the buffer in place: the curve on the channels the stages
        filter, the high-pass after it on the first numHighPassChannels.

        A channel that silentChannels names as silent, and whose filters are
        at rest, is not run where running it is known to give positive zeros
        only: it is written so, and its filters stay at rest. */
    void process (juce::AudioBuffer<float>& buffer, int numHighPassChannels, const SilenceScan::Channels& silentChannels = {});

    /** True when a block of the given silent channels, at rest, comes out as
        positive zeros only. */
    bool restsAsPositiveZeros (const SilenceScan::Channels& silentChannels, int numSamples) const noexcept;

    /** How long the chain's impulse response, from its peak, takes to fall
        120 dB below it: the time it rings on after its input stops, found
        when the curve is prepared. */
    double getTailSeconds() const noexcept { return tailSeconds; }

    /** True when every state of the first numChannels channels is a positive
        zero, so that a silent block would leave them so and come out silent. */
    bool isAtRest (int numChannels) const noexcept;

    /** As isAtRest, for one channel (0 or 1). */
    bool isChannelAtRest (int channel) const noexcept { return channelAtRest[static_cast<size_t> (channel)]; }

    /** The whole chain on every channel it filters. */
    void process (juce::AudioBuffer<float>& buffer);

    std::array<const FilterSectionBank*, numStages> banks() const noexcept;

    /** The analog peak sections the stages place, in processing order. */
    AnalogDesign::Peaks peaks() const;

    /** The high-pass as the framework's coefficients (b0, b1, b2, a1, a2
        normalised); in Analog mode, the last of the analog sections. */
    const juce::dsp::IIR::Coefficients<float>& getHighPassCoefficients() const noexcept { return *highPass; }

    /** Every filter state of both channels in a fixed order (each section's
        two, stage by stage, then the high-pass's), for diagnostics that
        compare builds block by block. */
    std::vector<float> getFilterStates() const;

    /** The kernel's instruction set, chosen in prepare(); tests and benchmarks
        set another one the processor can run. */
    SectionPipeline::Path getPath() const noexcept;
    void setPath (SectionPipeline::Path path) noexcept;

private:
    std::array<FilterSectionBank*, numStages> writableBanks() noexcept;
    /** Whether the chain puts out only positive zeros from rest for a block
        of positive zeros, or of negative zeros, up to the length tried. */
    struct RestOutput
    {
        int length = 0;
        bool positiveZerosOnly = false;
    };

    void prepareRestOutputs (int maximumBlockSize);
    double measureTailSeconds (double sampleRate) const;
    bool lastSectionEndsInPositiveZeros() const noexcept;
    bool restsAsPositiveZeros (int channel, int numSamples, const SilenceScan::Channels& silentChannels) const noexcept;
    bool areStatesAtRest (int channel) const noexcept;
    void runChannels (juce::AudioBuffer<float>& buffer, int numHighPassChannels, const std::array<int, 2>& channels, int numChannels);
    void useSections (const AnalogDesign::Sections& sections);

    const CurveMode mode;

    BandStage bandStage1 { true, 177.0f, -58.0f, 28.0f };
    BandStage bandStage2 { false, 20000.0f, 100.0f, 52.0f };
    BandStage bandStage3 { false, 8304.0f, 37.0f, 100.0f };
    BlueStage blueStage { true, 15.0f, 72.0f, 72.0f };
    RedStage redStage { false, 29.0f, 51.0f, 68.0f };

    // The high-pass runs in the kernel after the stages: its coefficients are
    // these, its states per channel those below.
    juce::dsp::IIR::Coefficients<float>::Ptr highPass;
    std::array<float, 2> highPassS1 {}, highPassS2 {};

    // Known at the end of each block: the channel's states are all positive zeros.
    std::array<bool, 2> channelAtRest { true, true };
    RestOutput restOnPositiveZeros, restOnNegativeZeros;
    double tailSeconds = 0.0;
};
} // namespace vorn
