/*
 * Plays one of two prepared curves, classic or analog, and moves between them when the requested
 * mode, which any thread may set, differs from the heard one. process reads the request once per
 * block. After the first block, a change starts a passage: the incoming curve is reset and runs
 * unheard on a copy of the input for warmUpSamples, then the output fades linearly to it over
 * fadeSamples, and heard flips. prepare must run before process.
 */
#include "SwitchingCurve.h"

#include <cmath>

namespace vorn
{
void SwitchingCurve::prepare (double sampleRate, int maximumBlockSize)
{
    classic.prepare (sampleRate, maximumBlockSize);
    analog.prepare (sampleRate, maximumBlockSize);

    // At 48 kHz this gives 7200 warm-up samples and 960 fade samples; jmax keeps fadeSamples at
    // least 1, so the fade's division never divides by zero.
    warmUpSamples = static_cast<int> (std::lround (warmUpSeconds * sampleRate));
    fadeSamples = juce::jmax (1, static_cast<int> (std::lround (fadeSeconds * sampleRate)));
    // Sized here so that a passage can copy into it without allocating on the audio thread.
    incoming.setSize (FilterSectionBank::numChannels, maximumBlockSize, false, false, true);

    heard = requested.load();
    passage = {};
    hasProcessed = false;
}

void SwitchingCurve::reset()
{
    classic.reset();
    analog.reset();
}

void SwitchingCurve::setPath (SectionPipeline::Path path) noexcept
{
    classic.setPath (path);
    analog.setPath (path);
}

bool SwitchingCurve::isAtRest (int numChannels) const noexcept
{
    // A pending request also breaks rest, so that a caller writing silence instead cannot skip the
    // passage.
    return ! passage.active && requested.load() == heard && curve (heard).isAtRest (numChannels);
}

bool SwitchingCurve::restsOnAnyZeros() const noexcept
{
    SilenceScan::Channels unknownSigns;
    // Both channels are marked silent with signs unknown, so only a high-pass ending in positive
    // zeros can answer true; the length does not matter then.
    unknownSigns.mixedZeros = 0b11;
    return curve (heard).restsAsPositiveZeros (unknownSigns, 0);
}

bool SwitchingCurve::restBlock (int numChannels, int numSamples, const SilenceScan::Channels& silentChannels) noexcept
{
    if (! isAtRest (numChannels) || ! curve (heard).restsAsPositiveZeros (silentChannels, numSamples))
        return false;

    // Skipped silent blocks count as audio running, so a later change takes a passage rather than
    // switching at once.
    hasProcessed = true;
    return true;
}

void SwitchingCurve::process (juce::AudioBuffer<float>& buffer, int numHighPassChannels, const SilenceScan::Channels& silentChannels)
{
    if (const auto wanted = requested.load(); ! passage.active && wanted != heard)
    {
        // Before the first block there is nothing to pass from: a host that
        // restores a session after preparing the plug-in hears it at once.
        if (hasProcessed)
            beginPassage();
        else
            heard = wanted;
    }

    hasProcessed = true;

    if (passage.active)
        processPassage (buffer, numHighPassChannels, silentChannels);
    else
        curve (heard).process (buffer, numHighPassChannels, silentChannels);
}

void SwitchingCurve::beginPassage()
{
    curve (other (heard)).reset();
    passage = { true, warmUpSamples, 0 };
}

void SwitchingCurve::processPassage (juce::AudioBuffer<float>& buffer, int numHighPassChannels, const SilenceScan::Channels& silentChannels)
{
    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = juce::jmin (buffer.getNumChannels(), incoming.getNumChannels());

    // A host may deliver more than it announced.
    if (numSamples > incoming.getNumSamples())
        incoming.setSize (incoming.getNumChannels(), numSamples, false, false, true);

    // Points into incoming's storage at this block's size, without copying.
    juce::AudioBuffer<float> incomingBlock (incoming.getArrayOfWritePointers(), numChannels, numSamples);
    for (auto channel = 0; channel < numChannels; ++channel)
        incomingBlock.copyFrom (channel, 0, buffer, channel, 0, numSamples);

    curve (heard).process (buffer, numHighPassChannels, silentChannels);
    curve (other (heard)).process (incomingBlock, numHighPassChannels, silentChannels);

    // The output stays the outgoing curve's while the incoming one warms
    // up, then follows a straight line from one to the other.
    const auto warmUpInBlock = juce::jmin (passage.warmUpLeft, numSamples);
    passage.warmUpLeft -= warmUpInBlock;

    for (auto channel = 0; channel < numChannels; ++channel)
    {
        auto* out = buffer.getWritePointer (channel);
        const auto* in = incomingBlock.getReadPointer (channel);

        for (auto i = warmUpInBlock; i < numSamples; ++i)
        {
            // With warmUpLeft 100 and 512 samples, i = 100 gets done 1 (weight 1/960) and fadeDone
            // ends at 412.
            const auto done = juce::jmin (passage.fadeDone + (i - warmUpInBlock) + 1, fadeSamples);
            out[i] += (in[i] - out[i]) * (static_cast<float> (done) / static_cast<float> (fadeSamples));
        }
    }

    passage.fadeDone = juce::jmin (fadeSamples, passage.fadeDone + (numSamples - warmUpInBlock));

    if (passage.fadeDone == fadeSamples)
    {
        // The outgoing curve keeps its states; it is reset when the next passage begins.
        heard = other (heard);
        passage = {};
    }
}
} // namespace vorn
