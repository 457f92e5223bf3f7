#include "AnalogDesign.h"

#include "FilterSectionBank.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorn
{
namespace
{
struct FittedRate
{
    double sampleRate;
    AnalogDesign::Sections sections;
};

// Written by tools/fit-analog-curve.py.
const FittedRate fittedRates[] {
#include "AnalogFittedSections.inc"
};

constexpr double pi = 3.141592653589793238;

constexpr AnalogDesign::Section flatSection { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };

// The framework's peak filter (the bilinear transform, as Classic uses it),
// normalised in double and rounded once. Near z = 1 the section's gain below
// its frequency is the ratio of two tiny sums, b0 + b1 + b2 and 1 + a1 + a2,
// which rounding each coefficient on its own would throw far off at high
// rates; b1 and a1 are the same number here, and b2 is chosen so that
// b0 + b2 equals 1 + a2 exactly, as it does before rounding: the section then
// passes DC unchanged, as its analog original does.
AnalogDesign::Section bilinearPeak (double rate, const AnalogDesign::Peak& peak)
{
    const auto c = juce::dsp::IIR::ArrayCoefficients<double>::makePeakFilter (
        rate, peak.frequency, peak.q, juce::Decibels::decibelsToGain (static_cast<double> (peak.gainDb)));

    const auto b0 = static_cast<float> (c[0] / c[3]);
    const auto a1 = static_cast<float> (c[4] / c[3]);
    const auto a2 = static_cast<float> (c[5] / c[3]);
    // Both differences are exact in single precision.
    const auto b2 = a2 - (b0 - 1.0f);
    return { b0, a1, b2, a1, a2 };
}

struct Denominator
{
    double a1, a2;
};

// The poles of s^2 + s w0 / Q + w0^2 sampled: z = exp (s T). The section then
// rings at the analog frequency and decays at the analog rate at any sample
// rate, which the bilinear transform does not give near Nyquist.
Denominator sampledPoles (double w0, double q)
{
    const auto zeta = 1.0 / (2.0 * q);
    const auto decay = std::exp (-zeta * w0);
    const auto a1 = zeta <= 1.0 ? -2.0 * decay * std::cos (std::sqrt (1.0 - zeta * zeta) * w0)
                                : -2.0 * decay * std::cosh (std::sqrt (zeta * zeta - 1.0) * w0);
    return { a1, decay * decay };
}

// A peak whose magnitude meets the analog one at DC, at its centre, and has
// its peak there (M. Vicanek, "Matched Second Order Digital Filters", 2016).
// Squared magnitudes are written in phi = sin^2 (w / 2) so that the
// numerator follows from a few products and square roots.
AnalogDesign::Section matchedPeak (double rate, const AnalogDesign::Peak& peak)
{
    const auto w0 = 2.0 * pi * peak.frequency / rate;
    const auto amplitude = std::pow (10.0, peak.gainDb / 20.0);
    // The analog poles' Q is the section's Q times the square root of its gain.
    const auto poles = sampledPoles (w0, peak.q * std::sqrt (amplitude));

    const auto denominatorDc = (1.0 + poles.a1 + poles.a2) * (1.0 + poles.a1 + poles.a2);
    const auto denominatorNyquist = (1.0 - poles.a1 + poles.a2) * (1.0 - poles.a1 + poles.a2);
    const auto denominatorCross = -4.0 * poles.a2;

    const auto halfSine = std::sin (w0 / 2.0);
    const auto phi1 = halfSine * halfSine;
    const auto phi0 = 1.0 - phi1;
    const auto phi2 = 4.0 * phi0 * phi1;

    const auto squaredGain = amplitude * amplitude;
    const auto r1 = (denominatorDc * phi0 + denominatorNyquist * phi1 + denominatorCross * phi2) * squaredGain;
    const auto r2 = (-denominatorDc + denominatorNyquist + 4.0 * (phi0 - phi1) * denominatorCross) * squaredGain;

    const auto numeratorDc = denominatorDc;
    const auto numeratorCross = (r1 - r2 * phi1 - numeratorDc) / (4.0 * phi1 * phi1);
    const auto numeratorNyquist = r2 + numeratorDc + 4.0 * (phi1 - phi0) * numeratorCross;

    const auto rootDc = std::sqrt (numeratorDc);
    const auto rootNyquist = std::sqrt (std::max (0.0, numeratorNyquist));
    const auto w = 0.5 * (rootDc + rootNyquist);
    const auto b0 = 0.5 * (w + std::sqrt (std::max (0.0, w * w + numeratorCross)));
    const auto b1 = 0.5 * (rootDc - rootNyquist);
    const auto b2 = -numeratorCross / (4.0 * b0);

    return { static_cast<float> (b0), static_cast<float> (b1), static_cast<float> (b2),
             static_cast<float> (poles.a1), static_cast<float> (poles.a2) };
}

// The Butterworth high-pass with sampled poles, its double zero at DC, and
// the analog magnitude at Nyquist.
AnalogDesign::Section matchedHighPass (double rate, float frequency)
{
    const auto q = 1.0 / std::sqrt (2.0);
    const auto poles = sampledPoles (2.0 * pi * frequency / rate, q);

    const auto nyquist = rate / 2.0;
    const auto f0 = static_cast<double> (frequency);
    const auto analogAtNyquist = nyquist * nyquist / std::hypot (nyquist * nyquist - f0 * f0, nyquist * f0 / q);
    const auto b0 = (1.0 - poles.a1 + poles.a2) * analogAtNyquist / 4.0;

    return { static_cast<float> (b0), static_cast<float> (-2.0 * b0), static_cast<float> (b0),
             static_cast<float> (poles.a1), static_cast<float> (poles.a2) };
}
} // namespace

const AnalogDesign::Sections* AnalogDesign::fitted (double sampleRate) noexcept
{
    for (const auto& rate : fittedRates)
        if (rate.sampleRate == sampleRate)
            return &rate.sections;

    return nullptr;
}

AnalogDesign::Sections AnalogDesign::forRate (double sampleRate, const Peaks& peaks, float highPassFrequency)
{
    if (const auto* sections = fitted (sampleRate))
        return *sections;

    return matched (sampleRate, peaks, highPassFrequency);
}

AnalogDesign::Sections AnalogDesign::matched (double sampleRate, const Peaks& peaks, float highPassFrequency)
{
    struct Placed
    {
        float frequency;
        Section section;
    };

    std::array<Placed, numSections> placed {};
    const auto rate = static_cast<float> (sampleRate);

    for (size_t i = 0; i < peaks.size(); ++i)
    {
        const auto& peak = peaks[i];

        if (peak.gainDb == 0.0f || FilterSectionBank::isUnusableSection (rate, peak.frequency, peak.q, peak.gainDb))
            placed[i] = { std::numeric_limits<float>::infinity(), flatSection };
        // Far below Nyquist the bilinear form is exact enough, and the
        // matched one's terms would cancel to a few digits.
        else if (peak.frequency < rate / 64.0f)
            placed[i] = { peak.frequency, bilinearPeak (sampleRate, peak) };
        else
            placed[i] = { peak.frequency, matchedPeak (sampleRate, peak) };
    }

    placed.back() = { highPassFrequency, matchedHighPass (sampleRate, highPassFrequency) };

    // Lowest first, flat sections last. A low section's recursion amplifies
    // its own rounding the most, by far at high rates, and its rounding
    // grows with its input: so it runs before the treble boosts raise that.
    std::stable_sort (placed.begin(), placed.end(), [] (const Placed& a, const Placed& b) { return a.frequency < b.frequency; });

    Sections sections {};
    std::transform (placed.begin(), placed.end(), sections.begin(), [] (const Placed& p) { return p.section; });
    return sections;
}
} // namespace vorn
