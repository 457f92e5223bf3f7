#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace vorn
{
/** The Standalone app's settings file (its audio device setup and the
    plug-in's state between runs), kept where and as the framework's
    Standalone app keeps it, and the check it passes before the app reads it. */
class StandaloneSettings
{
public:
    /** The options the app keeps its settings with: Vorn.settings in
        ~/.config on Linux, in Application Support on macOS, in the user's
        application data on Windows. */
    static juce::PropertiesFile::Options options();

    static juce::File file();

    /** Whether the framework can read the file safely: well-formed XML in
        UTF-8, as the app writes it, with a well-formed device setup inside.
        The framework's XML reader does not come to an end on some damaged
        text, which would hang the app as it starts. */
    static bool isReadable (const juce::File& settings);

    /** Moves a file that is not readable aside, to NAME.damaged beside it
        (replacing an older one), so that the app starts with its defaults
        and the user keeps the damaged file. True when it did. */
    static bool setAsideIfDamaged (const juce::File& settings);
};
} // namespace vorn
