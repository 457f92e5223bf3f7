#pragma once

#include "AnalogDesign.h"
#include "BandStage.h"
#include "BlueStage.h"
#include "CurveMode.h"
#include "RedStage.h"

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
        filter, the high-pass after it on the first numHighPassChannels. */
    void process (juce::AudioBuffer<float>& buffer, int numHighPassChannels);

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
};
} // namespace vorn
