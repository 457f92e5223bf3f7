// The AVX-512 path, compiled with AVX-512 target flags in this file only; it
// runs only where the processor reports AVX-512F. Contraction is off as
// everywhere: no fused multiply-add, even though the processor has them.
#include "PipelineSteps.h"

#if defined (__AVX512F__)
 #if defined (__GNUC__) && ! defined (__clang__) && __GNUC__ < 13
  // GCC 12 takes the intrinsics' own undefined placeholders for uninitialised
  // variables (its bug 105593, fixed in GCC 13).
  #pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
 #endif
 #include <immintrin.h>

namespace vorn
{
namespace
{
/** What TailLanes asks of a register, on sixteen lanes (for the tail: lane 0
    the left channel, lane 1 the right); the groups' states snap as its do. */
struct Register512
{
    using Register = __m512;
    static constexpr int numLanes = 16;

    static __m512 splat (float v) { return _mm512_set1_ps (v); }
    static __m512 add (__m512 a, __m512 b) { return _mm512_add_ps (a, b); }
    static __m512 sub (__m512 a, __m512 b) { return _mm512_sub_ps (a, b); }
    static __m512 mul (__m512 a, __m512 b) { return _mm512_mul_ps (a, b); }
    static void store (float* lanes, __m512 v) { _mm512_store_ps (lanes, v); }

    static __m512 snapToZero (__m512 v)
    {
        return _mm512_maskz_mov_ps (_mm512_cmp_ps_mask (_mm512_abs_ps (v), _mm512_set1_ps (1.0e-8f), _CMP_GT_OQ), v);
    }
};

/** One register holds eight sections of both channels: lanes 0-7 the left
    channel's, lanes 8-15 the right channel's. All the chain's groups run in
    one pass, register r one group behind register r - 1, and the tail (when
    there is one) in lanes 0 and 1 of one more register, one step behind the
    last group. With every group in flight at once, each step has five
    independent registers to work on, which keeps the multipliers busy
    instead of waiting for one section's additions. */
template <int numRegisters, bool stereo, bool hasTail>
class Avx512Chain
{
public:
    explicit Avx512Chain (const SectionPipeline::Chain& c) : chain (c)
    {
        for (auto r = 0; r < numRegisters; ++r)
        {
            const auto& group = chain.groups[r];
            b0[r] = bothChannels (group.terms.b0, group.terms.b0);
            b1[r] = bothChannels (group.terms.b1, group.terms.b1);
            b2[r] = bothChannels (group.terms.b2, group.terms.b2);
            a1[r] = bothChannels (group.terms.a1, group.terms.a1);
            a2[r] = bothChannels (group.terms.a2, group.terms.a2);
            s1[r] = bothChannels (group.s1[0], stereo ? group.s1[1] : unusedState);
            s2[r] = bothChannels (group.s2[0], stereo ? group.s2[1] : unusedState);
            y[r] = _mm512_setzero_ps();
        }

        if constexpr (hasTail)
        {
            const auto& tail = *chain.tail;
            tailLanes.load (tail, _mm512_set_ps (0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, stereo ? *tail.s1[1] : 0.0f, *tail.s1[0]),
                            _mm512_set_ps (0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, stereo ? *tail.s2[1] : 0.0f, *tail.s2[0]));
        }
    }

    void run()
    {
        runSteps (*this, chain.numSamples, SectionPipeline::lagOf (numRegisters, hasTail));
        keepStates();
    }

    /** One step of every lane (runSteps). */
    template <bool partial>
    inline void step (int t, uint64_t working)
    {
        const auto n = chain.numSamples;

        // Every register's inputs, from the outputs of the step before; the
        // block's samples enter lanes 0 (left) and 8 (right) of register 0.
        __m512 x[numRegisters];
        const auto inLeft = ! partial || t < n ? chain.samples[0][t] : 0.0f;
        x[0] = _mm512_permutex2var_ps (y[0], shiftUpIn, _mm512_set1_ps (inLeft));
        if constexpr (stereo)
            x[0] = _mm512_mask_mov_ps (x[0], 0x0100, _mm512_set1_ps (! partial || t < n ? chain.samples[1][t] : 0.0f));

        for (auto r = 1; r < numRegisters; ++r)
            x[r] = _mm512_permutex2var_ps (y[r], shiftUpAcross, y[r - 1]);

        __m512 tx;
        if constexpr (hasTail)
            tx = _mm512_permutexvar_ps (lastLanes, y[numRegisters - 1]);

        // A lane's output is only read by the next lane one step later, which
        // works exactly when this one works now: the outputs need no mask, and
        // a register without a working lane can be left out of the step.
        for (auto r = 0; r < numRegisters; ++r)
        {
            const auto bits = static_cast<unsigned> (working >> (8 * r)) & 0xffu;
            if (partial && bits == 0)
                continue;

            const auto mask = static_cast<__mmask16> (partial ? bits | bits << 8 : 0xffffu);
            y[r] = _mm512_add_ps (_mm512_mul_ps (x[r], b0[r]), s1[r]);
            s1[r] = _mm512_mask_add_ps (s1[r], mask, _mm512_sub_ps (_mm512_mul_ps (x[r], b1[r]), _mm512_mul_ps (y[r], a1[r])), s2[r]);
            s2[r] = _mm512_mask_sub_ps (s2[r], mask, _mm512_mul_ps (x[r], b2[r]), _mm512_mul_ps (y[r], a2[r]));
        }

        if constexpr (hasTail)
        {
            const auto tailWorks = ! partial || ((working >> (8 * numRegisters)) & 1u) != 0;
            if (tailWorks)
            {
                writeOutput (t - SectionPipeline::lagOf (numRegisters, true), tailLanes.step (tx), 0, 1);
            }
        }
        else
        {
            if (t >= SectionPipeline::lagOf (numRegisters, false))
                writeOutput (t - SectionPipeline::lagOf (numRegisters, false), y[numRegisters - 1], 7, 15);
        }
    }

private:
    static __m512 bothChannels (const float* left, const float* right)
    {
        const auto low = _mm512_castps_pd (_mm512_castps256_ps512 (_mm256_loadu_ps (left)));
        return _mm512_castpd_ps (_mm512_insertf64x4 (low, _mm256_castps_pd (_mm256_loadu_ps (right)), 1));
    }

    inline void writeOutput (int sample, __m512 v, int leftLane, int rightLane)
    {
        alignas (64) float lanes[16];
        _mm512_store_ps (lanes, v);
        chain.samples[0][sample] = lanes[leftLane];
        if constexpr (stereo)
            chain.samples[1][sample] = lanes[rightLane];
    }

    void keepStates() const
    {
        for (auto r = 0; r < numRegisters; ++r)
        {
            const auto& group = chain.groups[r];
            keepBothChannels (Register512::snapToZero (s1[r]), group.s1);
            keepBothChannels (Register512::snapToZero (s2[r]), group.s2);
        }

        if constexpr (hasTail)
            tailLanes.keep (*chain.tail, stereo, 0, 1);
    }

    static void keepBothChannels (__m512 v, const std::array<float*, 2>& states)
    {
        _mm256_storeu_ps (states[0], _mm512_castps512_ps256 (v));
        if constexpr (stereo)
            _mm256_storeu_ps (states[1], _mm256_castpd_ps (_mm512_extractf64x4_pd (_mm512_castps_pd (v), 1)));
    }

    const SectionPipeline::Chain& chain;

    // Lane k takes lane k - 1's output; lanes 0 and 8 take the input (register 0)
    // or lanes 7 and 15 of the register before.
    const __m512i shiftUpIn = _mm512_set_epi32 (14, 13, 12, 11, 10, 9, 8, 16, 6, 5, 4, 3, 2, 1, 0, 16);
    const __m512i shiftUpAcross = _mm512_set_epi32 (14, 13, 12, 11, 10, 9, 8, 31, 6, 5, 4, 3, 2, 1, 0, 23);
    const __m512i lastLanes = _mm512_set_epi32 (15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 7);

    __m512 b0[numRegisters], b1[numRegisters], b2[numRegisters], a1[numRegisters], a2[numRegisters];
    __m512 s1[numRegisters], s2[numRegisters], y[numRegisters];
    TailLanes<Register512> tailLanes;

    float unusedState[SectionPipeline::groupSize] {};
};

template <int numRegisters>
void runChain (const SectionPipeline::Chain& chain)
{
    const auto stereo = chain.numChannels == 2;
    if (chain.tail != nullptr)
        stereo ? Avx512Chain<numRegisters, true, true> (chain).run() : Avx512Chain<numRegisters, false, true> (chain).run();
    else
        stereo ? Avx512Chain<numRegisters, true, false> (chain).run() : Avx512Chain<numRegisters, false, false> (chain).run();
}
} // namespace

void SectionPipeline::processAvx512 (const Chain& chain)
{
    switch (chain.numGroups)
    {
        case 1: runChain<1> (chain); break;
        case 2: runChain<2> (chain); break;
        case 3: runChain<3> (chain); break;
        case 4: runChain<4> (chain); break;
        case 5: runChain<5> (chain); break;
        default: break; // no groups: the caller runs the tail alone
    }
}
} // namespace vorn

#else
namespace vorn
{
void SectionPipeline::processAvx512 (const Chain& chain) { processBaseline (chain); }
} // namespace vorn
#endif
