#pragma once

#include "curve/CurveMode.h"

#include <juce_core/juce_core.h>

#include <complex>
#include <vector>

namespace vorn::render
{
/** The magnitude response of the processor itself, measured as music meets
    it: many tones at once through processBlock, each read from the output
    over whole periods.

    An impulse would be quicker, but it shows the filters' rounding at its
    worst: at high rates the first samples' rounding, which the low
    sections' recursions amplify, outweighs the little that an impulse puts
    below 50 Hz. Spread over many tones and two seconds, the rounding falls
    on no tone in particular, and each tone reads the filters as they are. */
class ResponseMeasurement
{
public:
    struct Point
    {
        double frequency, wetDb, blendedDb;
    };

    /** Log-spaced points from 20 Hz to 20 kHz (at rates below 40 kHz, to
        45 % of the rate) on a half-hertz grid, of the wet path (Skimming 100 %) and of
        the blend at the given Skimming. */
    static std::vector<Point> measure (double sampleRate, float skimmingPercent, CurveMode curveMode = CurveMode::classic,
                                       int numPoints = 240);

    /** The gain in dB at each frequency (multiples of half a hertz), all
        measured at once. */
    static std::vector<double> gainsDb (double sampleRate, float skimmingPercent, CurveMode curveMode,
                                        const std::vector<double>& frequencies);

    /** The signal's complex spectrum at each frequency, from the given
        sample to its end: exact for tones with whole periods there. */
    static std::vector<std::complex<double>> spectrumAt (const std::vector<float>& signal, size_t start, double sampleRate,
                                                         const std::vector<double>& frequencies);
};
} // namespace vorn::render
