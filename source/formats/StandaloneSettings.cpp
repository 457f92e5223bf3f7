#include "StandaloneSettings.h"
#include "state/Base64Text.h"
#include "state/Utf8Text.h"
#include "state/WellFormedXml.h"

#include <cstdio>
#include <cstring>
#include <limits>

namespace vorn
{
juce::PropertiesFile::Options StandaloneSettings::options()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Vorn";
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
    options.folderName = "~/.config";
#endif
    return options;
}

juce::File StandaloneSettings::file() { return options().getDefaultFile(); }

bool StandaloneSettings::isReadable (const juce::File& settings)
{
    juce::MemoryBlock bytes;
    if (! settings.loadFileAsData (bytes))
        return true; // nothing there to read: the app starts afresh

    const auto* text = static_cast<const char*> (bytes.getData());
    auto size = bytes.getSize();
    if (size >= 3 && std::memcmp (text, "\xef\xbb\xbf", 3) == 0)
    {
        text += 3;
        size -= 3;
    }
    if (size == 0)
        return true; // the framework reads an empty file as no settings

    if (size >= static_cast<size_t> (std::numeric_limits<int>::max())
        || ! Utf8Text::isStrict (text, size)
        || ! WellFormedXml::check (text, size))
        return false;

    // The device setup is XML kept inside a value of the file, which the
    // framework's XML reader reads in its turn.
    const auto document = juce::parseXML (juce::String::fromUTF8 (text, static_cast<int> (size)));
    if (document == nullptr)
        return false;
    for (const auto* value : document->getChildWithTagNameIterator ("VALUE"))
    {
        const auto name = value->getStringAttribute ("name");
        if (name == "audioSetup")
        {
            const auto setup = value->getStringAttribute ("val").toStdString();
            if (! setup.empty() && ! WellFormedXml::check (setup.data(), setup.size()))
                return false;
        }
        // The plug-in's state, in the framework's base64, which trusts the
        // size written before its '.'.
        if (name == "filterState" && value->hasAttribute ("val") && ! Base64Text::isDecodable (value->getStringAttribute ("val")))
            return false;
    }
    return true;
}

bool StandaloneSettings::setAsideIfDamaged (const juce::File& settings)
{
    if (! settings.existsAsFile() || isReadable (settings))
        return false;

    const auto aside = settings.getSiblingFile (settings.getFileName() + ".damaged");
    aside.deleteFile();
    if (! settings.moveFileTo (aside))
        settings.deleteFile();

    std::fprintf (stderr, "Vorn: %s could not be read; it is kept as %s, and Vorn starts with its default settings.\n",
                  settings.getFullPathName().toRawUTF8(), aside.getFileName().toRawUTF8());
    return true;
}
} // namespace vorn
