// The Standalone app's entry point: the framework's own app, started once
// its settings file is known to be readable.
#include "StandaloneSettings.h"

#include <juce_events/juce_events.h>

// The framework's Standalone app, defined with the app's wrapper.
juce::JUCEApplicationBase* juce_CreateApplication();

extern "C" JUCE_MAIN_FUNCTION
{
    vorn::StandaloneSettings::setAsideIfDamaged (vorn::StandaloneSettings::file());

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (JUCE_MAIN_FUNCTION_ARGS);
}
