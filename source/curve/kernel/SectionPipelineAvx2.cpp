// The AVX2 path, compiled with AVX2 target flags in this file only; it runs
// only where the processor reports AVX2. Contraction is off as everywhere: no
// fused multiply-add, even though most processors with AVX2 have them.
#include "PipelineSteps.h"

#if defined (__AVX2__)
 #include <immintrin.h>

namespace vorn
{
namespace
{
/** What TailLanes asks of a register, on four lanes: { left, left, right, right }. */
struct Register128
{
    using Register = __m128;
    static constexpr int numLanes = 4;

    static __m128 splat (float v) { return _mm_set1_ps (v); }
    static __m128 add (__m128 a, __m128 b) { return _mm_add_ps (a, b); }
    static __m128 sub (__m128 a, __m128 b) { return _mm_sub_ps (a, b); }
    static __m128 mul (__m128 a, __m128 b) { return _mm_mul_ps (a, b); }
    static void store (float* lanes, __m128 v) { _mm_store_ps (lanes, v); }

    static __m128 snapToZero (__m128 v)
    {
        const auto magnitude = _mm_andnot_ps (_mm_set1_ps (-0.0f), v);
        return _mm_and_ps (v, _mm_cmp_ps (magnitude, _mm_set1_ps (1.0e-8f), _CMP_GT_OQ));
    }
};

/** One register holds eight sections of one channel. A pass runs a few groups
    at once, register r one group behind register r - 1, for both channels;
    the tail, when the pass has it, runs in one more register one step behind
    the last group. Sixteen registers hold the states of at most two groups
    per channel, so longer chains take several passes. */
template <int numRegisters, bool stereo, bool hasTail>
class Avx2Pass
{
public:
    static constexpr int numChannels = stereo ? 2 : 1;

    Avx2Pass (const SectionPipeline::Chain& c, int firstGroup) : chain (c), groups (c.groups + firstGroup)
    {
        for (auto r = 0; r < numRegisters; ++r)
        {
            const auto& group = groups[r];
            b0[r] = _mm256_loadu_ps (group.terms.b0);
            b1[r] = _mm256_loadu_ps (group.terms.b1);
            b2[r] = _mm256_loadu_ps (group.terms.b2);
            a1[r] = _mm256_loadu_ps (group.terms.a1);
            a2[r] = _mm256_loadu_ps (group.terms.a2);

            for (auto c = 0; c < numChannels; ++c)
            {
                s1[c][r] = _mm256_loadu_ps (group.s1[static_cast<size_t> (c)]);
                s2[c][r] = _mm256_loadu_ps (group.s2[static_cast<size_t> (c)]);
                y[c][r] = _mm256_setzero_ps();
            }
        }

        if constexpr (hasTail)
        {
            // Lanes 0 and 1 the left channel, 2 and 3 the right.
            const auto& tail = *chain.tail;
            const auto right = [] (const std::array<float*, 2>& s) { return stereo ? *s[1] : 0.0f; };
            tailLanes.load (tail, _mm_set_ps (right (tail.s1), right (tail.s1), *tail.s1[0], *tail.s1[0]),
                            _mm_set_ps (right (tail.s2), right (tail.s2), *tail.s2[0], *tail.s2[0]));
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
        const auto lag = SectionPipeline::lagOf (numRegisters, hasTail);

        __m256 mask[numRegisters];
        if constexpr (partial)
            for (auto r = 0; r < numRegisters; ++r)
                mask[r] = laneMask (static_cast<int> (working >> (8 * r)) & 0xff);

        __m128 tx;
        if constexpr (hasTail)
        {
            // Lane 7 of each channel's last register: { left, left, right, right }.
            const auto last = numRegisters - 1;
            const auto both = _mm256_shuffle_ps (y[0][last], y[stereo ? 1 : 0][last], _MM_SHUFFLE (3, 3, 3, 3));
            tx = _mm256_extractf128_ps (both, 1);
        }

        for (auto c = 0; c < numChannels; ++c)
        {
            auto* samples = chain.samples[static_cast<size_t> (c)];

            // Lane k takes lane k - 1's output; lane 0 the input or lane 7 of the register before.
            __m256 rotated[numRegisters];
            for (auto r = 0; r < numRegisters; ++r)
                rotated[r] = _mm256_permutevar8x32_ps (y[c][r], rotateUp);

            __m256 x[numRegisters];
            x[0] = _mm256_blend_ps (rotated[0], _mm256_set1_ps (! partial || t < n ? samples[t] : 0.0f), 1);
            for (auto r = 1; r < numRegisters; ++r)
                x[r] = _mm256_blend_ps (rotated[r], rotated[r - 1], 1);

            for (auto r = 0; r < numRegisters; ++r)
            {
                y[c][r] = _mm256_add_ps (_mm256_mul_ps (x[r], b0[r]), s1[c][r]);
                const auto n1 = _mm256_add_ps (_mm256_sub_ps (_mm256_mul_ps (x[r], b1[r]), _mm256_mul_ps (y[c][r], a1[r])), s2[c][r]);
                const auto n2 = _mm256_sub_ps (_mm256_mul_ps (x[r], b2[r]), _mm256_mul_ps (y[c][r], a2[r]));

                if constexpr (partial)
                {
                    s1[c][r] = _mm256_blendv_ps (s1[c][r], n1, mask[r]);
                    s2[c][r] = _mm256_blendv_ps (s2[c][r], n2, mask[r]);
                }
                else
                {
                    s1[c][r] = n1;
                    s2[c][r] = n2;
                }
            }

            if constexpr (! hasTail)
                if (t >= lag)
                    samples[t - lag] = topLane (y[c][numRegisters - 1]);
        }

        if constexpr (hasTail)
        {
            if (! partial || ((working >> (8 * numRegisters)) & 1u) != 0)
            {
                alignas (16) float lanes[4];
                _mm_store_ps (lanes, tailLanes.step (tx));
                chain.samples[0][t - lag] = lanes[0];
                if constexpr (stereo)
                    chain.samples[1][t - lag] = lanes[2];
            }
        }
    }

private:
    static float topLane (__m256 v)
    {
        alignas (32) float lanes[8];
        _mm256_store_ps (lanes, v);
        return lanes[7];
    }

    /** All lanes whose bit is set. */
    static __m256 laneMask (int bits)
    {
        const auto laneBits = _mm256_setr_epi32 (1, 2, 4, 8, 16, 32, 64, 128);
        const auto selected = _mm256_and_si256 (_mm256_set1_epi32 (bits), laneBits);
        return _mm256_castsi256_ps (_mm256_cmpeq_epi32 (selected, laneBits));
    }

    /** What the framework's filter does to its states at the end of a block:
        values of magnitude 1e-8 or less, and NaN, become zero. */
    static __m256 snapToZero (__m256 v)
    {
        const auto magnitude = _mm256_andnot_ps (_mm256_set1_ps (-0.0f), v);
        return _mm256_and_ps (v, _mm256_cmp_ps (magnitude, _mm256_set1_ps (1.0e-8f), _CMP_GT_OQ));
    }

    void keepStates() const
    {
        for (auto r = 0; r < numRegisters; ++r)
            for (size_t c = 0; c < numChannels; ++c)
            {
                _mm256_storeu_ps (groups[r].s1[c], snapToZero (s1[c][r]));
                _mm256_storeu_ps (groups[r].s2[c], snapToZero (s2[c][r]));
            }

        if constexpr (hasTail)
            tailLanes.keep (*chain.tail, stereo, 0, 2);
    }

    const SectionPipeline::Chain& chain;
    const SectionPipeline::Group* groups;
    const __m256i rotateUp = _mm256_setr_epi32 (7, 0, 1, 2, 3, 4, 5, 6);

    __m256 b0[numRegisters], b1[numRegisters], b2[numRegisters], a1[numRegisters], a2[numRegisters];
    __m256 s1[numChannels][numRegisters], s2[numChannels][numRegisters], y[numChannels][numRegisters];
    TailLanes<Register128> tailLanes;
};

template <int numRegisters, bool hasTail>
void runPass (const SectionPipeline::Chain& chain, int firstGroup)
{
    if (chain.numChannels == 2)
        Avx2Pass<numRegisters, true, hasTail> (chain, firstGroup).run();
    else
        Avx2Pass<numRegisters, false, hasTail> (chain, firstGroup).run();
}
} // namespace

void SectionPipeline::processAvx2 (const Chain& chain)
{
    constexpr int groupsPerPass = 2;
    auto group = 0;

    for (; chain.numGroups - group > groupsPerPass; group += groupsPerPass)
        runPass<groupsPerPass, false> (chain, group);

    const auto lastPass = chain.numGroups - group;
    const auto hasTail = chain.tail != nullptr;

    if (lastPass == 2)
        hasTail ? runPass<2, true> (chain, group) : runPass<2, false> (chain, group);
    else
        hasTail ? runPass<1, true> (chain, group) : runPass<1, false> (chain, group);
}
} // namespace vorn

#else
namespace vorn
{
void SectionPipeline::processAvx2 (const Chain& chain) { processBaseline (chain); }
} // namespace vorn
#endif
