#pragma once

#include "processor/VornAudioProcessor.h"

/** What must hold of a Vorn processor after any input, checked for the fuzz
    targets that reach the processor in this process. */
namespace vorn::fuzz::processor_checks
{
/** The settings a session had before the input arrived: neither the
    defaults nor the extremes, slot B active, both slots stored, zoomed. */
void setKnownSettings (vorn::VornAudioProcessor& processor);

juce::MemoryBlock saved (vorn::VornAudioProcessor& processor);

/** Both parameters finite and in range (normalised and plain, as the audio
    thread reads them), slot A or B, a zoom step. */
void expectSettingsInRange (vorn::VornAudioProcessor& processor);

/** Saving, loading what was saved and saving again gives the same bytes. */
void expectSavedStateIsAFixedPoint (vorn::VornAudioProcessor& processor);

/** A block of audio after the input comes out finite. */
void expectFiniteOutput (juce::AudioProcessor& processor, int numChannels);

/** Every check that follows a state load. */
void expectSoundAfterLoad (vorn::VornAudioProcessor& processor);
} // namespace vorn::fuzz::processor_checks
