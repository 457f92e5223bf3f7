#pragma once

#include "SectionPipeline.h"

#include <algorithm>
#include <cstdint>

// Included only by the kernel's paths, each compiled with its own
// instruction-set flags: what is here has internal linkage, so that no path
// ever calls another path's copy of it.
namespace vorn
{
namespace
{
/** Runs a pass of the pipeline over a block, step by step: while it fills (the
    first lag steps, lane g starting at step g), while every lane works, and
    while it drains (the last lag steps, lane g ending at step numSamples - 1 + g).
    The pass gives step<partial> (t, working): bit g of working is set while
    lane g has a sample to work on (SectionPipeline::workingLanes); in the
    steps where every lane works, partial is false and working all ones. */
template <typename Pass>
inline void runSteps (Pass& pass, int numSamples, int lag)
{
    const auto steps = numSamples + lag;

    // Each step moves the window of working lanes up one lane.
    auto working = SectionPipeline::workingLanes (0, numSamples);
    auto t = 0;
    for (; t < std::min (lag, steps); ++t, working = working << 1 | (t < numSamples ? 1u : 0u))
        pass.template step<true> (t, working);
    for (; t < numSamples; ++t)
        pass.template step<false> (t, ~0ull);
    working = SectionPipeline::workingLanes (t, numSamples);
    for (; t < steps; ++t, working <<= 1)
        pass.template step<true> (t, working);
}
} // namespace
} // namespace vorn
