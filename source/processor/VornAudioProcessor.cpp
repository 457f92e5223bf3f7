#include "VornAudioProcessor.h"

#include "curve/SilenceScan.h"
#include "editor/VornAudioProcessorEditor.h"
#include "state/NumberText.h"
#include "state/Utf8Text.h"
#include "state/WellFormedXml.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vorn
{
namespace
{
thread_local VornAudioProcessor* newestOnThisThread = nullptr;

const juce::String dryWetId { "DryWetParam" };
const juce::String masterGainId { "MasterGainParam" };

// A slot's index 0 holds the Skimming amount, index 1 the Output level.
const juce::String slotParameterIds[] { dryWetId, masterGainId };

juce::String skimmingToText (float value, int)
{
    return juce::String (juce::roundToInt (value * 100.0f));
}

// A host's own value field: text without a number reads as 0, as it did
// through the framework's reading, but never as anything out of range.
float skimmingFromText (const juce::String& text)
{
    return juce::jlimit (0.0f, 1.0f, static_cast<float> (NumberText::leading (text).value_or (0.0) / 100.0));
}

juce::String outputToText (float decibels, int)
{
    return juce::String (decibels, 1);
}

float outputFromText (const juce::String& text)
{
    return juce::jlimit (-24.0f, 0.0f, static_cast<float> (NumberText::leading (text).value_or (0.0)));
}

// Locale-independent, like the parameter tree's own reading of the values.
bool isFiniteNumberText (const juce::String& text)
{
    return NumberText::whole (text).has_value();
}
} // namespace

//==============================================================================
VornAudioProcessor::VornAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, &undoManager, juce::Identifier (stateTypeName), createParameterLayout())
{
    restOnSilence = restsOnSilenceByDefault();
    newestOnThisThread = this;

    // A host may ask for the tail before it prepares the plug-in; the curve
    // rings about as long at any rate, so until then it is the one at 44.1 kHz.
    SwitchingCurve unprepared;
    unprepared.prepare (44100.0, 512);
    measureTails (unprepared);

    dryWetValue = parameters.getRawParameterValue (dryWetId);
    masterGainValue = parameters.getRawParameterValue (masterGainId);
}

VornAudioProcessor::~VornAudioProcessor()
{
    if (newestOnThisThread == this)
        newestOnThisThread = nullptr;
}

VornAudioProcessor* VornAudioProcessor::takeNewestOnThisThread() noexcept
{
    return std::exchange (newestOnThisThread, nullptr);
}

juce::AudioProcessorValueTreeState::ParameterLayout VornAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { dryWetId, 1 },
                                                             "Skimming",
                                                             juce::NormalisableRange<float> (0.0f, 1.0f, 0.01f, 1.0f),
                                                             0.0f,
                                                             "%",
                                                             juce::AudioProcessorParameter::genericParameter,
                                                             skimmingToText,
                                                             skimmingFromText));

    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { masterGainId, 1 },
                                                             "Output",
                                                             juce::NormalisableRange<float> (-24.0f, 0.0f, 0.01f, 1.0f),
                                                             0.0f,
                                                             "dB",
                                                             juce::AudioProcessorParameter::genericParameter,
                                                             outputToText,
                                                             outputFromText));
    return layout;
}

//==============================================================================
const juce::String VornAudioProcessor::getName() const { return "Vorn"; }

double VornAudioProcessor::getTailLengthSeconds() const
{
    return tailSeconds[getCurveMode() == CurveMode::analog ? 1 : 0].load();
}

void VornAudioProcessor::measureTails (const SwitchingCurve& prepared)
{
    for (auto mode : { CurveMode::classic, CurveMode::analog })
        tailSeconds[mode == CurveMode::analog ? 1 : 0].store (prepared.curve (mode).getTailSeconds());
}

bool VornAudioProcessor::acceptsMidi() const { return false; }
bool VornAudioProcessor::producesMidi() const { return false; }
bool VornAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* VornAudioProcessor::createEditor()
{
    return new VornAudioProcessorEditor (*this, parameters);
}

bool VornAudioProcessor::hasEditor() const { return true; }

int VornAudioProcessor::getNumPrograms() { return 1; }
int VornAudioProcessor::getCurrentProgram() { return 0; }
void VornAudioProcessor::setCurrentProgram (int) {}
// Hosts list the one program by name (VST3 validators refuse an unnamed one);
// there is no program at any other index.
const juce::String VornAudioProcessor::getProgramName (int index) { return index == 0 ? "Default" : ""; }
void VornAudioProcessor::changeProgramName (int, const juce::String&) {}

void VornAudioProcessor::releaseResources() {}

bool VornAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

//==============================================================================
void VornAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    curve.prepare (sampleRate, maximumExpectedSamplesPerBlock);
    measureTails (curve);

    dryBuffer.setSize (2, maximumExpectedSamplesPerBlock, false, false, true);

    smoothedDryWet.reset (sampleRate, 0.02);
    smoothedDryWet.setCurrentAndTargetValue (dryWetValue->load());
    smoothedGain.reset (sampleRate, 0.02);
    smoothedGain.setCurrentAndTargetValue (outputGain());

    silentOutputs = 0;
    resting = false;

    setLatencySamples (0);
}

void VornAudioProcessor::useKernelPath (SectionPipeline::Path path)
{
    jassert (SectionPipeline::canRun (path));
    curve.setPath (path);
}

void VornAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    const auto numInputs = getTotalNumInputChannels();

    for (auto channel = numInputs; channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);

    const auto numMixed = juce::jmin (numInputs, dryBuffer.getNumChannels(), buffer.getNumChannels());

    smoothedDryWet.setTargetValue (dryWetValue->load());
    smoothedGain.setTargetValue (outputGain());

    const auto silentInputs = findSilentInputs (buffer, numMixed);
    const auto allSilent = numMixed > 0 && silentInputs.all() == (1u << numMixed) - 1u;

    if (allSilent && ! isGliding() && curve.restBlock (numMixed, numSamples, silentInputs))
    {
        writeRestingBlock (buffer, numMixed, silentInputs);
        return;
    }

    // A host may deliver more than it announced; this is the only allocation here.
    if (numSamples > dryBuffer.getNumSamples())
        dryBuffer.setSize (dryBuffer.getNumChannels(), numSamples, false, false, true);

    for (auto channel = 0; channel < numMixed; ++channel)
        dryBuffer.copyFrom (channel, 0, buffer, channel, 0, numSamples);

    curve.process (buffer, numMixed, silentInputs);

    if (isWetSignalPoisoned (buffer, numMixed))
        curve.reset();

    mixDryAndWet (buffer, numMixed);
    applyOutputLevel (buffer);
    detectClipping (buffer);

    silentOutputs = SilenceScan::silentChannels (buffer.getArrayOfReadPointers(), buffer.getNumChannels(), numSamples);
    resting = false;
}

SilenceScan::Channels VornAudioProcessor::findSilentInputs (const juce::AudioBuffer<float>& buffer, int numChannels)
{
    const auto hostSaysSilent = std::exchange (hostSilentInputs, 0u);

    SilenceScan::Channels silent;
    if (! restOnSilence)
        return silent;

    // Where the host marks a channel silent, the signs of its zeros are not
    // known: the mark spares the scan where they do not matter.
    const auto trustHost = hostSaysSilent != 0 && curve.restsOnAnyZeros();

    for (auto channel = 0; channel < numChannels; ++channel)
    {
        const auto kind = trustHost && ((hostSaysSilent >> channel) & 1u) != 0
            ? SilenceScan::Kind::mixedZeros
            : SilenceScan::classify (buffer.getReadPointer (channel), buffer.getNumSamples());
        SilenceScan::add (silent, channel, kind);
    }
    return silent;
}

bool VornAudioProcessor::isGliding() const noexcept
{
    return smoothedDryWet.isSmoothing() || smoothedGain.isSmoothing();
}

void VornAudioProcessor::writeRestingBlock (juce::AudioBuffer<float>& buffer, int numMixedChannels, const SilenceScan::Channels& silentInputs)
{
    // Running everything on this block gives positive zeros whatever the
    // signs of the input's zeros: the curve's from rest, the mix and the
    // level's of those. A channel of positive zeros holds them already. The
    // clip flag has nothing to see.
    for (auto channel = 0; channel < numMixedChannels; ++channel)
        if (((silentInputs.positiveZeros >> channel) & 1u) == 0)
            juce::FloatVectorOperations::clear (buffer.getWritePointer (channel), buffer.getNumSamples());

    silentOutputs = buffer.getNumChannels() >= 32 ? ~0u : (1u << buffer.getNumChannels()) - 1u;
    resting = true;
}

void VornAudioProcessor::setRestOnSilence (bool shouldRest) noexcept
{
    restOnSilence = shouldRest;
}

bool VornAudioProcessor::restsOnSilenceByDefault()
{
    // VORN_REST=off runs every block in full, to compare against.
    static const bool rests = juce::SystemStats::getEnvironmentVariable ("VORN_REST", {}) != "off";
    return rests;
}

bool VornAudioProcessor::isWetSignalPoisoned (const juce::AudioBuffer<float>& wet, int numMixedChannels)
{
    // A non-finite sample anywhere in the block keeps the recursive filters'
    // output non-finite up to its end, so the last sample tells whether their
    // state is poisoned; NaN or infinity from upstream must not outlive its block.
    const auto last = wet.getNumSamples() - 1;

    for (auto channel = 0; channel < numMixedChannels && last >= 0; ++channel)
        if (! std::isfinite (wet.getSample (channel, last)))
            return true;

    return false;
}

void VornAudioProcessor::mixDryAndWet (juce::AudioBuffer<float>& buffer, int numMixedChannels)
{
    auto* const* wet = buffer.getArrayOfWritePointers();
    const auto* const* dry = dryBuffer.getArrayOfReadPointers();

    // Without a glide every sample takes the same mix; the same arithmetic,
    // a channel at a time, lets the compiler use vectors.
    if (! smoothedDryWet.isSmoothing())
    {
        const auto mix = smoothedDryWet.getTargetValue();
        for (auto channel = 0; channel < numMixedChannels; ++channel)
            mixChannel (dry[channel], wet[channel], buffer.getNumSamples(), mix);
        return;
    }

    for (auto i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto mix = smoothedDryWet.getNextValue();

        for (auto channel = 0; channel < numMixedChannels; ++channel)
            wet[channel][i] = dry[channel][i] * (1.0f - mix) + wet[channel][i] * mix;
    }
}

void VornAudioProcessor::mixChannel (const float* __restrict dry, float* __restrict wet, int numSamples, float mix)
{
    for (auto i = 0; i < numSamples; ++i)
        wet[i] = dry[i] * (1.0f - mix) + wet[i] * mix;
}

float VornAudioProcessor::outputGain()
{
    // The same gain for the same level, without the power function every block.
    const auto decibels = masterGainValue->load();
    if (decibels != gainFor.decibels)
        gainFor = { decibels, juce::Decibels::decibelsToGain (decibels) };
    return gainFor.gain;
}

void VornAudioProcessor::applyOutputLevel (juce::AudioBuffer<float>& buffer)
{
    // Without a glide the block takes one gain, exactly as it did before the
    // level could glide; a new level glides linearly in gain, like the mix.
    if (! smoothedGain.isSmoothing())
    {
        buffer.applyGain (smoothedGain.getTargetValue());
        return;
    }

    auto* const* samples = buffer.getArrayOfWritePointers();
    for (auto i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto gain = smoothedGain.getNextValue();

        for (auto channel = 0; channel < buffer.getNumChannels(); ++channel)
            samples[channel][i] *= gain;
    }
}

void VornAudioProcessor::detectClipping (const juce::AudioBuffer<float>& buffer)
{
    const auto numChannels = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());

    for (auto channel = 0; channel < numChannels; ++channel)
        if (buffer.getMagnitude (channel, 0, buffer.getNumSamples()) >= 0.99f)
            clipFlag.store (true);
}

//==============================================================================
void VornAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const juce::ScopedLock lock (stateLock);

    if (auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

bool VornAudioProcessor::isAcceptableState (const juce::XmlElement& xml)
{
    for (auto slot : { 0, 1 })
        for (auto index : { 0, 1 })
        {
            const auto name = slotPropertyName (slot, index).toString();

            if (xml.hasAttribute (name) && ! isFiniteNumberText (xml.getStringAttribute (name)))
                return false;
        }

    if (xml.hasAttribute ("abSlot") && ! isFiniteNumberText (xml.getStringAttribute ("abSlot")))
        return false;

    if (xml.hasAttribute ("curve") && ! curveModeFromText (xml.getStringAttribute ("curve")).has_value())
        return false;

    // The parameter tree takes a parameter's value from the first child of
    // any tag that carries its id, so each such child is checked.
    for (auto* child : xml.getChildIterator())
        for (const auto& id : slotParameterIds)
            if (child->getStringAttribute ("id") == id && child->hasAttribute ("value")
                && ! isFiniteNumberText (child->getStringAttribute ("value")))
                return false;

    return true;
}

std::unique_ptr<juce::XmlElement> VornAudioProcessor::readStateBlob (const void* data, int sizeInBytes)
{
    constexpr int headerSize = 8;

    if (data == nullptr || sizeInBytes <= headerSize)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    const auto declaredLength = static_cast<juce::int64> (juce::ByteOrder::littleEndianInt (bytes + 4));
    const auto textLength = static_cast<int> (std::min<juce::int64> (declaredLength, sizeInBytes - headerSize));

    // The framework's XML reader reads past the end of text that is not valid
    // UTF-8, and never ends on some malformed text: a damaged blob is refused
    // before it gets there.
    if (! Utf8Text::isStrict (bytes + headerSize, static_cast<size_t> (textLength))
        || ! WellFormedXml::check (bytes + headerSize, static_cast<size_t> (textLength)))
        return {};

    return getXmlFromBinary (data, sizeInBytes);
}

bool VornAudioProcessor::isLoadableState (const void* data, int sizeInBytes)
{
    const auto xml = readStateBlob (data, sizeInBytes);
    return xml != nullptr && isLoadableState (*xml);
}

bool VornAudioProcessor::isLoadableState (const juce::XmlElement& xml)
{
    // The framework's tag comparison ignores case; a state's does not.
    return xml.getTagName() == stateTypeName && isAcceptableState (xml);
}

void VornAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = readStateBlob (data, sizeInBytes);

    if (xml == nullptr || ! isLoadableState (*xml))
        return;

    const juce::ScopedLock lock (stateLock);
    parameters.replaceState (juce::ValueTree::fromXml (*xml));
    curve.requestMode (curveModeFromText (parameters.state.getProperty ("curve").toString()).value_or (CurveMode::classic));
}

std::vector<float> VornAudioProcessor::getFilterStates() const
{
    return curve.curve (curve.getHeardMode()).getFilterStates();
}

//==============================================================================
juce::Identifier VornAudioProcessor::slotPropertyName (int slot, int index)
{
    return juce::String ("ab") + (slot == 0 ? "A" : "B") + juce::String (index);
}

int VornAudioProcessor::getActiveSlot() const
{
    const juce::ScopedLock lock (stateLock);
    // Read as a number (a loaded state's text is a checked number) and cut
    // to a whole one, which a long digit string would overflow as an int.
    const auto stored = static_cast<double> (parameters.state.getProperty ("abSlot", 0));
    return stored >= 1.0 && stored < 2.0 ? 1 : 0;
}

void VornAudioProcessor::storeSlot (int slot)
{
    const juce::ScopedLock lock (stateLock);

    for (auto index : { 0, 1 })
    {
        const auto normalised = parameters.getParameter (slotParameterIds[index])->getValue();
        parameters.state.setProperty (slotPropertyName (slot, index), static_cast<double> (normalised), nullptr);
    }
}

void VornAudioProcessor::recallSlot (int slot)
{
    for (auto index : { 0, 1 })
    {
        float value;
        {
            const juce::ScopedLock lock (stateLock);
            value = static_cast<float> (parameters.state.getProperty (slotPropertyName (slot, index), 0.0));
        }

        // The host is notified outside the lock, so it may ask for the state meanwhile.
        auto* parameter = parameters.getParameter (slotParameterIds[index]);
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, value));
        parameter->endChangeGesture();
    }
}

void VornAudioProcessor::switchToSlot (int slot)
{
    const auto target = slot == 1 ? 1 : 0;

    const auto active = getActiveSlot();

    if (active == target)
        return;

    storeSlot (active);

    const auto targetStored = [&]
    {
        const juce::ScopedLock lock (stateLock);
        return parameters.state.hasProperty (slotPropertyName (target, 0));
    }();

    if (targetStored)
        recallSlot (target);
    else
        storeSlot (target);

    const juce::ScopedLock lock (stateLock);
    parameters.state.setProperty ("abSlot", target, nullptr);
}

//==============================================================================
bool VornAudioProcessor::isZoomStep (int percent)
{
    return percent == 100 || percent == 125 || percent == 150 || percent == 175 || percent == 200;
}

int VornAudioProcessor::getZoomPercent() const
{
    const juce::ScopedLock lock (stateLock);
    const auto stored = parameters.state.getProperty ("zoom", 100).toString();

    // A state from elsewhere may carry anything here: only the menu's steps count.
    const auto isStep = stored.length() <= 3 && stored.containsOnly ("0123456789") && isZoomStep (stored.getIntValue());
    return isStep ? stored.getIntValue() : 100;
}

void VornAudioProcessor::setZoomPercent (int percent)
{
    const juce::ScopedLock lock (stateLock);

    // At 100 % the state is what it was before the editor could zoom.
    if (percent == 100 || ! isZoomStep (percent))
        parameters.state.removeProperty ("zoom", nullptr);
    else
        parameters.state.setProperty ("zoom", percent, nullptr);
}

//==============================================================================
std::optional<CurveMode> VornAudioProcessor::curveModeFromText (const juce::String& text)
{
    // Only the texts written here: anything else is a damaged state.
    if (text == "classic")
        return CurveMode::classic;
    if (text == "analog")
        return CurveMode::analog;
    return std::nullopt;
}

CurveMode VornAudioProcessor::getCurveMode() const
{
    return curve.getRequestedMode();
}

void VornAudioProcessor::setCurveMode (CurveMode mode)
{
    {
        const juce::ScopedLock lock (stateLock);

        // Classic leaves the state as it was before there were modes.
        if (mode == CurveMode::analog)
            parameters.state.setProperty ("curve", "analog", nullptr);
        else
            parameters.state.removeProperty ("curve", nullptr);
    }

    curve.requestMode (mode);
}
} // namespace vorn

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new vorn::VornAudioProcessor();
}
