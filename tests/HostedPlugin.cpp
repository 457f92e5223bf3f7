#include "HostedPlugin.h"

#if defined(__SANITIZE_THREAD__) && JUCE_LINUX
 #include <dlfcn.h>
#endif

namespace
{
/** Under ThreadSanitizer a plug-in's calls to atexit() bind to the
    sanitizer's own, process-wide list of exit handlers instead of the
    plug-in library's (the sanitizer's runtime defines atexit, and the
    plug-in is linked against it): a handler that the framework inside the
    plug-in registers (JUCE 8's text shaping does, when an editor draws
    text) would then be called at exit, after the host unloaded the library.
    There the library is kept loaded to the end; everywhere else the host
    unloads it, as a DAW does. */
void keepLoadedUnderThreadSanitizer ([[maybe_unused]] const juce::String& binary)
{
   #if defined(__SANITIZE_THREAD__) && JUCE_LINUX
    dlopen (binary.toRawUTF8(), RTLD_NOW | RTLD_NODELETE);
   #endif
}

juce::String fromEnvironmentOr (const char* variable, const char* builtIn)
{
    return juce::SystemStats::getEnvironmentVariable (variable, builtIn);
}

/** What a host is given: the bundle, or on Windows (where this framework's
    host opens only the module file) the module binary inside it. */
juce::File vst3ToLoad()
{
   #if JUCE_WINDOWS
    return juce::File (HostedPlugin::vst3Binary());
   #else
    // The module binary sits in Vorn.vst3/Contents/<arch>/.
    return juce::File (HostedPlugin::vst3Binary()).getParentDirectory().getParentDirectory().getParentDirectory();
   #endif
}

void instantiateOnlyType (HostedPlugin& hosted, const juce::String& fileOrIdentifier)
{
    juce::OwnedArray<juce::PluginDescription> types;
    hosted.format->findAllTypesForFile (types, fileOrIdentifier);

    if (types.size() != 1)
        return;

    hosted.description = *types[0];
    juce::String error;
    hosted.instance = hosted.format->createInstanceFromDescription (hosted.description, 48000.0, 256, error);
}
/** Vorn's own state blob with one attribute of its root set as given. */
juce::MemoryBlock withRootAttribute (const void* blob, size_t size, const char* name, const char* value)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (blob, static_cast<int> (size));
    if (xml == nullptr)
        return {};
    xml->setAttribute (name, value);
    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary (*xml, edited);
    return edited;
}

/** Where Vorn's own state lies in a host's saved state: at the start of the
    VST3 component's stream, which the wrapper's data follows, or as the
    LV2 state's string. */
struct VornBlobPlace
{
    juce::MemoryBlock container; // the VST3 stream, or the LV2 state text
    size_t start = 0, size = 0;
    bool base64 = false;
};

VornBlobPlace findVornBlob (const juce::String& format, const juce::MemoryBlock& hostState)
{
    VornBlobPlace place;

    if (format == "VST3")
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));
        if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr)
            return place;
        place.container.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText());
        // The blob: a magic number, the text's length, the text and a nul.
        place.size = 9 + static_cast<size_t> (juce::ByteOrder::littleEndianInt (static_cast<const char*> (place.container.getData()) + 4));
        return place;
    }

    place.container = hostState;
    const auto text = hostState.toString();
    const auto start = text.indexOf (text.indexOf ("StateString"), "\"") + 1;
    place.start = static_cast<size_t> (start);
    place.size = static_cast<size_t> (text.indexOf (start, "\"") - start);
    place.base64 = true;
    return place;
}
} // namespace

juce::String HostedPlugin::vst3Binary() { return fromEnvironmentOr ("VORN_HOSTED_VST3", VORN_VST3_BINARY); }

#ifdef VORN_LV2_BINARY
juce::String HostedPlugin::lv2Binary() { return fromEnvironmentOr ("VORN_HOSTED_LV2", VORN_LV2_BINARY); }
#endif

juce::MemoryBlock HostedPlugin::vst3StateWithComponentStream (const juce::MemoryBlock& componentStream)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (componentStream.toBase64Encoding());
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (state, blob);
    return blob;
}

HostedPlugin HostedPlugin::loadVst3()
{
    HostedPlugin hosted { std::make_unique<juce::VST3PluginFormat>(), {}, {} };
    keepLoadedUnderThreadSanitizer (vst3Binary());
    instantiateOnlyType (hosted, vst3ToLoad().getFullPathName());
    return hosted;
}

#ifdef VORN_LV2_BINARY
HostedPlugin HostedPlugin::loadLv2()
{
    HostedPlugin hosted { std::make_unique<juce::LV2PluginFormat>(), {}, {} };
    keepLoadedUnderThreadSanitizer (lv2Binary());

    // Searching only the build tree's LV2 folder keeps installed bundles out.
    const auto buildTreeFolder = juce::File (lv2Binary()).getParentDirectory().getParentDirectory();
    const auto uris = hosted.format->searchPathsForPlugins (juce::FileSearchPath (buildTreeFolder.getFullPathName()), false, false);

    if (uris.contains (VORN_LV2_URI))
        instantiateOnlyType (hosted, VORN_LV2_URI);

    return hosted;
}
#endif

juce::MemoryBlock HostedPlugin::vornStateOf (const juce::String& format, const juce::MemoryBlock& hostState)
{
    const auto place = findVornBlob (format, hostState);
    juce::MemoryBlock blob (static_cast<const char*> (place.container.getData()) + place.start, place.size);
    if (place.base64)
    {
        const auto text = blob.toString();
        blob.fromBase64Encoding (text);
    }
    return blob;
}

juce::MemoryBlock HostedPlugin::hostStateWithRootAttribute (const juce::String& format, const juce::MemoryBlock& hostState, const char* name, const char* value)
{
    const auto place = findVornBlob (format, hostState);
    const auto blob = vornStateOf (format, hostState);
    auto edited = withRootAttribute (blob.getData(), blob.getSize(), name, value);
    if (place.base64)
    {
        const auto text = edited.toBase64Encoding();
        edited = juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    juce::MemoryBlock container (place.container.getData(), place.start);
    container.append (edited.getData(), edited.getSize());
    container.append (static_cast<const char*> (place.container.getData()) + place.start + place.size,
                      place.container.getSize() - place.start - place.size);

    return format == "VST3" ? HostedPlugin::vst3StateWithComponentStream (container) : container;
}
