#include "SectionPipeline.h"

#include <juce_core/juce_core.h>
#include <juce_dsp/juce_dsp.h>

#include <cstdlib>
#include <cstring>

namespace vorn
{
// Every path snaps its states to zero at the end of each block, as the
// framework's filters do, on every processor (PortableSnapToZero.h).
#if ! JUCE_DSP_ENABLE_SNAP_TO_ZERO
 #error "The kernel's paths snap their states to zero as the framework's filters do"
#endif

namespace
{
constexpr bool isX64 =
   #if defined (__x86_64__) || defined (_M_X64)
    true;
   #else
    false;
   #endif

constexpr bool isArm =
   #if defined (__ARM_NEON) || defined (__ARM_NEON__)
    true;
   #else
    false;
   #endif

/** The wide instruction sets this processor has. */
struct WideSets
{
    bool avx2, avx512;
};

// Asked once: the answer cannot change while the process runs. The
// compiler's own check also asks the system whether it saves the wide
// registers on a context switch.
const WideSets& processorSets()
{
    static const WideSets sets
    {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
        __builtin_cpu_supports ("avx2") != 0, __builtin_cpu_supports ("avx512f") != 0
#else
        juce::SystemStats::hasAVX2(), juce::SystemStats::hasAVX512F()
#endif
    };
    return sets;
}

SectionPipeline::Path baselinePath()
{
    if (isX64)
        return SectionPipeline::Path::sse2;
    return isArm ? SectionPipeline::Path::neon : SectionPipeline::Path::scalar;
}

/** The path VORN_KERNEL names, or the widest when it names none this machine runs. */
SectionPipeline::Path pathFromEnvironment()
{
    const auto* requested = std::getenv ("VORN_KERNEL");
    const auto widest = SectionPipeline::widestPath();

    if (requested == nullptr || *requested == 0)
        return widest;

    for (auto path : { SectionPipeline::Path::scalar, SectionPipeline::Path::neon, SectionPipeline::Path::sse2,
                       SectionPipeline::Path::avx2, SectionPipeline::Path::avx512 })
        if (std::strcmp (requested, SectionPipeline::nameOf (path)) == 0)
        {
            if (SectionPipeline::canRun (path))
                return path;

            std::fprintf (stderr, "Vorn: VORN_KERNEL=%s cannot run on this processor; using %s.\n", requested, SectionPipeline::nameOf (widest));
            return widest;
        }

    std::fprintf (stderr, "Vorn: VORN_KERNEL=%s is not one of scalar, neon, sse2, avx2, avx512; using %s.\n", requested, SectionPipeline::nameOf (widest));
    return widest;
}
} // namespace

bool SectionPipeline::canRun (Path path)
{
    switch (path)
    {
        case Path::scalar: return ! isX64 && ! isArm; // elsewhere the baseline compiles to vectors
        case Path::neon: return isArm;
        case Path::sse2: return isX64;
        case Path::avx2: return isX64 && processorSets().avx2;
        case Path::avx512: return isX64 && processorSets().avx512;
    }
    return false;
}

SectionPipeline::Path SectionPipeline::widestPath()
{
    for (auto path : { Path::avx512, Path::avx2 })
        if (canRun (path))
            return path;

    return baselinePath();
}

SectionPipeline::Path SectionPipeline::chosenPath()
{
    static const auto path = pathFromEnvironment();
    return path;
}

const char* SectionPipeline::nameOf (Path path)
{
    switch (path)
    {
        case Path::scalar: return "scalar";
        case Path::neon:   return "neon";
        case Path::sse2:   return "sse2";
        case Path::avx2:   return "avx2";
        case Path::avx512: return "avx512";
    }
    return "";
}

const char* SectionPipeline::describe (Path path)
{
    switch (path)
    {
        case Path::scalar: return "scalar";
        case Path::neon:   return "NEON, 4 lanes x 2 registers per channel, one group at a time";
        case Path::sse2:   return "SSE2, 4 lanes x 2 registers per channel, one group at a time";
        case Path::avx2:   return "AVX2, 8 lanes per channel, two groups at a time";
        case Path::avx512: return "AVX-512, 16 lanes (both channels), all groups and the tail at once";
    }
    return "";
}

void SectionPipeline::process (Path path, const Chain& chain)
{
    if (chain.numSamples <= 0 || chain.numChannels <= 0)
        return;

    jassert (canRun (path) && chain.numChannels <= 2 && chain.numGroups <= maximumGroups);

    if (chain.numGroups == 0)
    {
        processTailAlone (chain);
        snapStates (chain);
        return;
    }

    // The wide paths snap their states as they store them; scalar and NEON
    // share the baseline's source, which compiles to whichever the target has.
    switch (path)
    {
        case Path::avx512: processAvx512 (chain); break;
        case Path::avx2:   processAvx2 (chain); break;
        case Path::scalar:
        case Path::neon:
        case Path::sse2:
            processBaseline (chain);
            snapStates (chain);
            break;
    }
}

void SectionPipeline::processTailAlone (const Chain& chain)
{
    if (chain.tail == nullptr)
        return;

    // Copied, so that writing the samples cannot make the compiler reload them.
    const auto [b0, b1, b2, a1, a2] = chain.tail->coefficients;

    for (auto channel = 0; channel < chain.numChannels; ++channel)
    {
        auto* samples = chain.samples[static_cast<size_t> (channel)];
        auto s1 = *chain.tail->s1[static_cast<size_t> (channel)];
        auto s2 = *chain.tail->s2[static_cast<size_t> (channel)];

        for (auto i = 0; i < chain.numSamples; ++i)
        {
            const auto input = samples[i];
            const auto output = (input * b0) + s1;
            samples[i] = output;
            s1 = (input * b1) - (output * a1) + s2;
            s2 = (input * b2) - (output * a2);
        }

        *chain.tail->s1[static_cast<size_t> (channel)] = s1;
        *chain.tail->s2[static_cast<size_t> (channel)] = s2;
    }
}

void SectionPipeline::snapStates (const Chain& chain)
{
    // As the framework's filter does at the end of every block.
    for (auto channel = 0; channel < chain.numChannels; ++channel)
    {
        const auto c = static_cast<size_t> (channel);

        for (auto g = 0; g < chain.numGroups; ++g)
            for (auto k = 0; k < groupSize; ++k)
            {
                juce::dsp::util::snapToZero (chain.groups[g].s1[c][k]);
                juce::dsp::util::snapToZero (chain.groups[g].s2[c][k]);
            }

        if (chain.tail != nullptr)
        {
            juce::dsp::util::snapToZero (*chain.tail->s1[c]);
            juce::dsp::util::snapToZero (*chain.tail->s2[c]);
        }
    }
}
} // namespace vorn
