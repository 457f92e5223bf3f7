#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** What must hold of the plug-in after any input, seen through a host: for
    the fuzz targets that load the built bundles in JUCE's hosts. */
struct HostedPlugin;

namespace vorn::fuzz::hosted_checks
{
/** The plug-in held, loaded and prepared the first time (the process ends
    when it cannot be loaded). */
juce::AudioPluginInstance& loadedOnce (std::unique_ptr<HostedPlugin>& held, HostedPlugin (*load)(), const juce::String& binary);

juce::MemoryBlock saved (juce::AudioPluginInstance& instance);

/** Every parameter finite and within 0 to 1. */
void expectParametersInRange (juce::AudioPluginInstance& instance);

/** Saving, loading what was saved and saving again gives the same bytes. */
void expectSavedStateIsAFixedPoint (juce::AudioPluginInstance& instance);

/** A block of audio after the input comes out finite. */
void expectFiniteOutput (juce::AudioPluginInstance& instance);

/** All of the above. */
void expectSoundAfterLoad (juce::AudioPluginInstance& instance);

/** Skimming at 37 % and Output at -6.5 dB: what the session held before. */
void setKnownSettings (juce::AudioPluginInstance& instance);

bool contains (const juce::MemoryBlock& bytes, const char* text);
} // namespace vorn::fuzz::hosted_checks
