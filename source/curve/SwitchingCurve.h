#pragma once

#include "VornCurve.h"

#include <atomic>

namespace vorn
{
/** The curve in both modes, prepared side by side, and the passage from the
    one heard to the other when the mode changes while audio runs.

    A change of filter design cannot take the running filters' state along:
    the new design starts from silence. So the incoming curve first runs,
    unheard, until its start has died away, and the output then crossfades to
    it, which gives neither a click nor a burst. Only during that passage do
    both curves run. Nothing here allocates or locks on the audio thread,
    except where the host delivers a longer block than it announced. */
class SwitchingCurve
{
public:
    /** How long the incoming curve runs unheard: its slowest section decays
        by more than 40 dB in this time. */
    static constexpr double warmUpSeconds = 0.15;

    /** The crossfade, as long as the Skimming glide. */
    static constexpr double fadeSeconds = 0.02;

    /** Prepares both curves; the requested mode is heard at once, as is a
        mode requested before the first block after preparation. */
    void prepare (double sampleRate, int maximumBlockSize);

    void reset();

    /** Any thread: the mode to be heard. A change while audio runs takes
        effect through the passage; a later request waits for it to end. */
    void requestMode (CurveMode mode) noexcept { requested.store (mode); }
    CurveMode getRequestedMode() const noexcept { return requested.load(); }

    /** The mode heard now (during a passage, the outgoing one). */
    CurveMode getHeardMode() const noexcept { return heard; }
    bool isSwitching() const noexcept { return passage.active; }

    /** As VornCurve::process, in the heard mode. */
    void process (juce::AudioBuffer<float>& buffer, int numHighPassChannels, const SilenceScan::Channels& silentChannels = {});

    /** True when a silent block would come out silent and leave everything
        as it is: the heard curve's first numChannels channels are at rest,
        and no passage runs or waits to begin. */
    bool isAtRest (int numChannels) const noexcept;

    /** True when silence of unknown signs, at rest, comes out as positive
        zeros in the heard mode, so that a host's mark of silence spares
        the scan of its signs. */
    bool restsOnAnyZeros() const noexcept;

    /** For a block whose first numChannels channels are all silent: true,
        and the block counts as processed, when the curve is at rest and the
        block would come out as positive zeros, so that the caller may write
        it so instead of processing it. False, and nothing changes, otherwise. */
    bool restBlock (int numChannels, int numSamples, const SilenceScan::Channels& silentChannels) noexcept;

    const VornCurve& curve (CurveMode mode) const noexcept { return mode == CurveMode::analog ? analog : classic; }
    VornCurve& curve (CurveMode mode) noexcept { return mode == CurveMode::analog ? analog : classic; }

    void setPath (SectionPipeline::Path path) noexcept;

private:
    struct Passage
    {
        bool active = false;
        int warmUpLeft = 0, fadeDone = 0;
    };

    void beginPassage();
    void processPassage (juce::AudioBuffer<float>& buffer, int numHighPassChannels, const SilenceScan::Channels& silentChannels);
    static CurveMode other (CurveMode mode) noexcept { return mode == CurveMode::analog ? CurveMode::classic : CurveMode::analog; }

    VornCurve classic { CurveMode::classic };
    VornCurve analog { CurveMode::analog };
    std::atomic<CurveMode> requested { CurveMode::classic };
    CurveMode heard = CurveMode::classic;
    Passage passage;
    bool hasProcessed = false;
    int warmUpSamples = 0, fadeSamples = 1;
    juce::AudioBuffer<float> incoming;
};
} // namespace vorn
