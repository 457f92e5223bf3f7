#pragma once

#include "curve/VornCurve.h"

#include <cmath>
#include <vector>

namespace curve_test
{
/** The kernel paths built for this architecture; the wide x86 ones are
    skipped by the tests where the processor lacks them. */
inline std::vector<vorn::SectionPipeline::Path> pathsOfThisArchitecture()
{
   #if defined (__x86_64__) || defined (_M_X64)
    return { vorn::SectionPipeline::Path::sse2, vorn::SectionPipeline::Path::avx2, vorn::SectionPipeline::Path::avx512 };
   #else
    return { vorn::SectionPipeline::widestPath() };
   #endif
}

/** Magnitude in dB of a bank's eight sections in series, from the coefficients
    the sections really hold. */
inline double bankMagnitudeDb (const vorn::FilterSectionBank& bank, double frequency, double rate)
{
    double magnitude = 1.0;

    for (const auto& section : bank.coefficients)
        magnitude *= section->getMagnitudeForFrequency (frequency, rate);

    return 20.0 * std::log10 (magnitude);
}
} // namespace curve_test
