#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "curve/SwitchingCurve.h"
#include "formats/HostSilence.h"

#include <array>
#include <atomic>
#include <optional>

namespace vorn
{
/** The Vorn processor: the curve, the Skimming blend, the Output level, the
    clip flag, the saved state and the A/B setting slots. */
class VornAudioProcessor : public juce::AudioProcessor, public HostSilence
{
public:
    VornAudioProcessor();
    ~VornAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    /** How long the curve in its mode rings on after its input stops: its
        impulse response's fall to 120 dB below its peak, high-pass included,
        at the prepared rate. */
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** True when setStateInformation would take these bytes: formats whose
        state load reports success ask this first. */
    static bool isLoadableState (const void* data, int sizeInBytes);

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    int getActiveSlot() const;
    void storeSlot (int slot);
    void switchToSlot (int slot);
    static juce::Identifier slotPropertyName (int slot, int index);

    /** The editor's zoom in percent (100, 125, 150, 175 or 200), kept with the
        state as the root's "zoom" attribute; 100 where the state has none. */
    int getZoomPercent() const;
    void setZoomPercent (int percent);
    static bool isZoomStep (int percent);

    /** The curve's mode, kept with the state as the root's "curve" attribute
        ("analog"; none for Classic, as before there were modes). It is not a
        parameter and not part of the A/B slots. A change while audio runs
        passes smoothly from one curve to the other. */
    CurveMode getCurveMode() const;
    void setCurveMode (CurveMode mode);

    /** The curve heard now; for tests and diagnostics. */
    const SwitchingCurve& getCurve() const noexcept { return curve; }

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** Every filter state of both channels in a fixed order (each curve
        section's two, stage by stage, then the high-pass's), for diagnostics
        that compare builds block by block. Not for the audio thread. */
    std::vector<float> getFilterStates() const;

    /** The section kernel's instruction set is chosen when the processor is
        prepared; tests and benchmarks set another one the processor can run. */
    void useKernelPath (SectionPipeline::Path path);

    /** Silence costs next to nothing: a block whose input is digital silence
        (zeros of either sign) while the curve is at rest and nothing glides
        is written as the silence that processing it gives, bit for bit,
        without running the filters. A silent channel beside a live one
        rests on its own. On by default; the environment variable
        VORN_REST=off turns it off for a whole process, to compare against. */
    void setRestOnSilence (bool shouldRest) noexcept;
    bool getRestOnSilence() const noexcept { return restOnSilence; }

    // What a format's wrapper and the processor tell each other of silence.
    void setHostSilentInputs (uint32_t channels) noexcept override { hostSilentInputs = channels; }
    uint32_t getSilentOutputs() const noexcept override { return silentOutputs; }
    bool isResting() const noexcept override { return resting; }

    /** The processor made most recently on the calling thread, once: for a
        format whose wrapper makes the processor out of sight (CLAP) and
        wants it right after. */
    static VornAudioProcessor* takeNewestOnThisThread() noexcept;

    std::atomic<bool> clipFlag { false };
    juce::AudioProcessorValueTreeState parameters;

private:
    SilenceScan::Channels findSilentInputs (const juce::AudioBuffer<float>& buffer, int numChannels);
    bool isGliding() const noexcept;
    void writeRestingBlock (juce::AudioBuffer<float>& buffer, int numMixedChannels, const SilenceScan::Channels& silentInputs);
    static bool restsOnSilenceByDefault();
    void measureTails (const SwitchingCurve& prepared);
    static bool isWetSignalPoisoned (const juce::AudioBuffer<float>& wet, int numMixedChannels);
    void mixDryAndWet (juce::AudioBuffer<float>& buffer, int numMixedChannels);
    static void mixChannel (const float* dry, float* wet, int numSamples, float mix);
    float outputGain();
    void applyOutputLevel (juce::AudioBuffer<float>& buffer);
    void detectClipping (const juce::AudioBuffer<float>& buffer);
    void recallSlot (int slot);
    static constexpr const char* stateTypeName = "OKUVORNSETTINGS";
    static bool isAcceptableState (const juce::XmlElement& xml);
    static bool isLoadableState (const juce::XmlElement& xml);
    static std::unique_ptr<juce::XmlElement> readStateBlob (const void* data, int sizeInBytes);
    static std::optional<CurveMode> curveModeFromText (const juce::String& text);

    juce::AudioBuffer<float> dryBuffer;
    SwitchingCurve curve;
    juce::SmoothedValue<float> smoothedDryWet;
    juce::SmoothedValue<float> smoothedGain;
    std::atomic<float>* dryWetValue = nullptr;
    std::atomic<float>* masterGainValue = nullptr;
    juce::UndoManager undoManager;

    struct GainForLevel
    {
        float decibels = 0.0f, gain = 1.0f;
    };
    GainForLevel gainFor;

    bool restOnSilence = true;
    uint32_t hostSilentInputs = 0, silentOutputs = 0;
    bool resting = false;

    // Each mode's tail, Classic then Analog; hosts ask from any thread.
    std::array<std::atomic<double>, 2> tailSeconds {};

    // Guards the tree against a host that saves the state from another thread
    // while the user switches slots; never taken on the audio thread.
    juce::CriticalSection stateLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornAudioProcessor)
};
} // namespace vorn
