#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** A plug-in bundle that this build produced, loaded through one of JUCE's
    own hosts the way a DAW loads it. */
struct HostedPlugin
{
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;

    static HostedPlugin loadVst3();
   #ifdef VORN_LV2_BINARY
    static HostedPlugin loadLv2();
   #endif

    /** The plug-in binaries under test: this build's, or another build's of
        the same plug-in where VORN_HOSTED_VST3 or VORN_HOSTED_LV2 names one
        (the port checks load their builds' bundles in this build's hosts). */
    static juce::String vst3Binary();

    /** Vorn's own state inside a host's saved state of the plug-in (the
        format's name: "VST3" or "LV2"). */
    static juce::MemoryBlock vornStateOf (const juce::String& format, const juce::MemoryBlock& hostState);

    /** A host's saved state of the plug-in, with the root attribute of
        Vorn's own state inside it set as given. */
    static juce::MemoryBlock hostStateWithRootAttribute (const juce::String& format, const juce::MemoryBlock& hostState, const char* name, const char* value);

    /** The state JUCE's VST3 host saves, around the component's stream given. */
    static juce::MemoryBlock vst3StateWithComponentStream (const juce::MemoryBlock& componentStream);
   #ifdef VORN_LV2_BINARY
    static juce::String lv2Binary();
   #endif
};
