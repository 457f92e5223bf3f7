#pragma once

#include "SectionPipeline.h"

#include <algorithm>
#include <array>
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

/** The tail section (the single section after the groups) in one register:
    its coefficients in every lane, and each channel's state and output in a
    lane of its own, which the path chooses. Ops gives the register type
    (Register, numLanes) and its operations (splat, add, sub, mul, an aligned
    store, and snapToZero as the framework's filter snaps its states). */
template <typename Ops>
class TailLanes
{
public:
    using Register = typename Ops::Register;

    /** The tail's coefficients, and its states as the path lays them out. */
    void load (const SectionPipeline::Tail& tail, Register s1Lanes, Register s2Lanes)
    {
        b0 = Ops::splat (tail.coefficients[0]);
        b1 = Ops::splat (tail.coefficients[1]);
        b2 = Ops::splat (tail.coefficients[2]);
        a1 = Ops::splat (tail.coefficients[3]);
        a2 = Ops::splat (tail.coefficients[4]);
        s1 = s1Lanes;
        s2 = s2Lanes;
    }

    /** One step of every lane, the framework's arithmetic in its order; the output. */
    Register step (Register x)
    {
        const auto y = Ops::add (Ops::mul (x, b0), s1);
        s1 = Ops::add (Ops::sub (Ops::mul (x, b1), Ops::mul (y, a1)), s2);
        s2 = Ops::sub (Ops::mul (x, b2), Ops::mul (y, a2));
        return y;
    }

    /** Writes the states back, snapped, from the left channel's lane and,
        in stereo, the right channel's. */
    void keep (const SectionPipeline::Tail& tail, bool stereo, int leftLane, int rightLane) const
    {
        keepState (s1, tail.s1, stereo, leftLane, rightLane);
        keepState (s2, tail.s2, stereo, leftLane, rightLane);
    }

private:
    static void keepState (Register state, const std::array<float*, 2>& channels, bool stereo, int leftLane, int rightLane)
    {
        alignas (64) float lanes[Ops::numLanes];
        Ops::store (lanes, Ops::snapToZero (state));
        *channels[0] = lanes[leftLane];
        if (stereo)
            *channels[1] = lanes[rightLane];
    }

    Register b0 {}, b1 {}, b2 {}, a1 {}, a2 {}, s1 {}, s2 {};
};
} // namespace
} // namespace vorn
