#pragma once

#include <array>

namespace vorn
{
/** The curve's sections as digital filters that follow the analog curve they
    define, at the rate given: the Analog curve mode.

    At 44.1, 48 and 88.2 kHz, where the top of the curve lies close to
    Nyquist, the forty-one sections come from tables fitted offline against
    the analog curve, as the output is heard at every Skimming, with the
    rounding to single precision taken into account
    (tools/fit-analog-curve/fit-analog-curve.py writes them). At any other
    rate, 96 kHz and up among them, they are matched section by section when
    the plug-in is prepared. */
class AnalogDesign
{
public:
    /** The forty peak sections of the five stages, then the high-pass. */
    static constexpr int numSections = 41;

    /** One section's normalised coefficients: b0, b1, b2, a1, a2. */
    using Section = std::array<float, 5>;
    using Sections = std::array<Section, numSections>;

    /** One analog peak section: centre frequency (Hz), Q and gain (dB). */
    struct Peak
    {
        float frequency = 1000.0f, q = 1.0f, gainDb = 0.0f;
    };

    using Peaks = std::array<Peak, numSections - 1>;

    /** The sections for this rate: the fitted ones where there are (the
        curve's peaks and high-pass are then those they were fitted to), the
        matched ones elsewhere. */
    static Sections forRate (double sampleRate, const Peaks& peaks, float highPassFrequency);

    /** The fitted sections for 44.1, 48 or 88.2 kHz, or nullptr at any other rate. */
    static const Sections* fitted (double sampleRate) noexcept;

    /** Each peak and the high-pass matched on its own: poles where the
        analog poles sample to, numerators that meet the analog magnitude at
        DC, at the centre and in its slope there. Low sections, whose
        bilinear form is already exact, keep it; a section at or above 95 %
        of Nyquist stays flat, as in Classic. */
    static Sections matched (double sampleRate, const Peaks& peaks, float highPassFrequency);
};
} // namespace vorn
