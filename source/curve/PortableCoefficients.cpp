/*
 * Computes the framework's peak and high-pass coefficients in double precision and rounds each of
 * the six terms, a0 included, to float on its own, without normalising them.
 */
#include "PortableCoefficients.h"

namespace vorn
{
namespace
{
std::array<float, 6> roundedToFloat (const std::array<double, 6>& coefficients)
{
    std::array<float, 6> rounded {};
    for (size_t i = 0; i < rounded.size(); ++i)
        rounded[i] = static_cast<float> (coefficients[i]);
    return rounded;
}
} // namespace

std::array<float, 6> PortableCoefficients::peak (double sampleRate, float frequency, float q, float gainDb)
{
    // The dB gain is converted to a linear gain in double as well, from its float value.
    return roundedToFloat (juce::dsp::IIR::ArrayCoefficients<double>::makePeakFilter (
        sampleRate, frequency, q, juce::Decibels::decibelsToGain (static_cast<double> (gainDb))));
}

std::array<float, 6> PortableCoefficients::highPass (double sampleRate, float frequency)
{
    return roundedToFloat (juce::dsp::IIR::ArrayCoefficients<double>::makeHighPass (sampleRate, frequency));
}
} // namespace vorn
