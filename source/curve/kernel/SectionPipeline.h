#pragma once

#include <array>
#include <cstdint>

namespace vorn
{
/** Runs second-order sections in series over a block, the way a chain of
    juce::dsp::IIR::Filter<float> does, but sample by sample with the sections
    in vector lanes: lane k works on section k one sample behind lane k - 1.
    The pipeline fills during the first steps of a block and drains during the
    steps after its last sample; a lane whose section has no sample to work on
    leaves its state alone. Every section performs the framework's arithmetic,
    in its order and in single precision, with no fused multiply-add:
        out = in * b0 + s1;  s1 = in * b1 - out * a1 + s2;  s2 = in * b2 - out * a2.
    At the end of the block the states are snapped to zero as the framework's
    filter does.

    A chain is up to five groups of eight sections and, optionally, one more
    section after them (the tail). Several instruction sets implement it, each
    compiled on its own with its own target flags; the widest one the processor
    has is chosen when a bank is prepared. Every path gives the same bits. */
struct SectionPipeline
{
    static constexpr int groupSize = 8;
    static constexpr int maximumGroups = 5;

    /** Normalised coefficients, eight of each (section k at index k). */
    struct Terms
    {
        const float* b0;
        const float* b1;
        const float* b2;
        const float* a1;
        const float* a2;
    };

    /** Eight sections in series, and their states for each channel. */
    struct Group
    {
        Terms terms;
        std::array<float*, 2> s1, s2;
    };

    /** A single section after the groups: b0, b1, b2, a1, a2, and one state per channel. */
    struct Tail
    {
        std::array<float, 5> coefficients;
        std::array<float*, 2> s1, s2;
    };

    struct Chain
    {
        std::array<float*, 2> samples {}; ///< filtered in place
        int numChannels = 0;              ///< 1 or 2
        int numSamples = 0;
        const Group* groups = nullptr;
        int numGroups = 0;                ///< 0 to maximumGroups
        const Tail* tail = nullptr;       ///< or none
    };

    enum class Path
    {
        scalar,
        neon,
        sse2,
        avx2,
        avx512
    };

    /** The widest path this processor can run, unless the environment variable
        VORN_KERNEL (sse2, avx2 or avx512) names another one it can run. Both
        are read once, by the first call. */
    static Path chosenPath();

    /** The widest path this build and processor can run, ignoring VORN_KERNEL. */
    static Path widestPath();

    static bool canRun (Path);

    /** "AVX-512, ..." and the like: the instruction set and the lanes. */
    static const char* describe (Path);

    /** Short names as VORN_KERNEL takes them: "scalar", "neon", "sse2", "avx2", "avx512". */
    static const char* nameOf (Path);

    /** Filters the chain's samples in place and snaps its states. The path must be one canRun() accepts. */
    static void process (Path, const Chain&);

    /** How many steps the chain's last lane runs behind its first. */
    static constexpr int lagOf (int numGroups, bool hasTail) { return groupSize * numGroups - (hasTail ? 0 : 1); }

    /** Bit g is set when lane g (section g of the chain) has a sample to work
        on at this step: lane g works on sample step - g. */
    static constexpr uint64_t workingLanes (int step, int numSamples)
    {
        const auto upTo = step >= 63 ? ~0ull : (2ull << step) - 1;
        const auto from = step - numSamples + 1;
        const auto below = from <= 0 ? 0ull : from >= 64 ? ~0ull : (1ull << from) - 1;
        return upTo & ~below;
    }

private:
    static void processBaseline (const Chain&);
    static void processAvx2 (const Chain&);
    static void processAvx512 (const Chain&);
    static void processTailAlone (const Chain&);
    static void snapStates (const Chain&);
};
} // namespace vorn
