/*
 * Wraps a CLAP plugin instance in a proxy that copies its clap_plugin struct and replaces init,
 * destroy and get_extension. After init, the proxy gives the host its own state extension. That
 * extension checks a whole state with VornAudioProcessor::isLoadableState before the wrapped
 * plugin loads it. The proxy's own params extension adds a unit to value text. Each callback gets
 * the proxy back from the clap_plugin pointer through from().
 */
#include "ClapPluginProxy.h"

#include "VornAudioProcessor.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

namespace
{
// A state far larger than any Vorn writes is refused before it is read in full.
constexpr size_t largestState = 1 << 20;

/** Reads a host's stream to its end; false on a read error or a state too
    large to be Vorn's. */
bool readAll (const clap_istream* stream, std::vector<char>& bytes)
{
    // Reads in 4096-byte blocks. A count of 0 ends the stream, a negative count is an error, and a
    // state growing past 1,048,576 bytes is refused before the block is appended.
    char block[4096];
    for (;;)
    {
        const auto count = stream->read (stream, block, sizeof (block));
        if (count == 0)
            return true;
        if (count < 0 || bytes.size() + static_cast<size_t> (count) > largestState)
            return false;
        bytes.insert (bytes.end(), block, block + count);
    }
}

/** Bytes already read, as a stream again for the wrapper's load. */
class MemoryInputStream
{
public:
    explicit MemoryInputStream (const std::vector<char>& source)
        : bytes (source)
    {
    }

    const clap_istream* get() const { return &stream; }

private:
    // Copies at most what remains, so a call at the end returns 0, which a reader takes as the end
    // of the stream.
    static int64_t read (const clap_istream* stream, void* buffer, uint64_t size)
    {
        auto& self = *static_cast<MemoryInputStream*> (stream->ctx);
        const auto count = static_cast<size_t> (std::min<uint64_t> (size, self.bytes.size() - self.position));
        std::memcpy (buffer, self.bytes.data() + self.position, count);
        self.position += count;
        return static_cast<int64_t> (count);
    }

    const std::vector<char>& bytes;
    size_t position = 0;
    // ctx points at this object, so the stream is usable only while the MemoryInputStream and the
    // vector it refers to are alive.
    const clap_istream stream { this, &read };
};
} // namespace

// Starts from a copy of the wrapped plugin's struct, so every field except the three replaced here
// keeps the wrapped plugin's value.
ClapPluginProxy::ClapPluginProxy (const clap_plugin* wrappedPlugin)
    : plugin (*wrappedPlugin), wrapped (wrappedPlugin)
{
    plugin.init = &init;
    plugin.destroy = &destroy;
    plugin.get_extension = &getExtension;
}

// The extensions are looked up once, before the host can ask for them from
// any thread.
bool ClapPluginProxy::init (const clap_plugin* plugin)
{
    auto& proxy = from (plugin);
    if (! proxy.wrapped->init (proxy.wrapped))
        return false;

    proxy.wrappedState = static_cast<const clap_plugin_state*> (proxy.wrapped->get_extension (proxy.wrapped, CLAP_EXT_STATE));
    if (proxy.wrappedState != nullptr)
        proxy.stateExtension = { &saveState, &loadState };

    proxy.wrappedParams = static_cast<const clap_plugin_params*> (proxy.wrapped->get_extension (proxy.wrapped, CLAP_EXT_PARAMS));
    if (proxy.wrappedParams != nullptr)
    {
        // Every params entry stays the wrapped plugin's except value_to_text.
        proxy.paramsExtension = *proxy.wrappedParams;
        proxy.paramsExtension.value_to_text = &valueToText;
    }
    return true;
}

const clap_plugin* ClapPluginProxy::wrap (const clap_plugin* wrappedPlugin)
{
    return &(new ClapPluginProxy (wrappedPlugin))->plugin;
}

ClapPluginProxy& ClapPluginProxy::from (const clap_plugin* plugin)
{
    static_assert (std::is_standard_layout_v<ClapPluginProxy>);
    // Standard layout lets a pointer to an object's first member be cast to the object itself, and
    // this cast depends on that.
    return *reinterpret_cast<ClapPluginProxy*> (const_cast<clap_plugin*> (plugin));
}

void ClapPluginProxy::destroy (const clap_plugin* plugin)
{
    auto* proxy = &from (plugin);
    proxy->wrapped->destroy (proxy->wrapped);
    delete proxy;
}

const void* ClapPluginProxy::getExtension (const clap_plugin* plugin, const char* id)
{
    auto& proxy = from (plugin);

    if (std::strcmp (id, CLAP_EXT_STATE) == 0)
        return proxy.wrappedState != nullptr ? &proxy.stateExtension : nullptr;

    if (std::strcmp (id, CLAP_EXT_PARAMS) == 0)
        return proxy.wrappedParams != nullptr ? &proxy.paramsExtension : nullptr;

    return proxy.wrapped->get_extension (proxy.wrapped, id);
}

bool ClapPluginProxy::saveState (const clap_plugin* plugin, const clap_ostream* stream)
{
    auto& proxy = from (plugin);
    return proxy.wrappedState->save (proxy.wrapped, stream);
}

bool ClapPluginProxy::loadState (const clap_plugin* plugin, const clap_istream* stream)
{
    auto& proxy = from (plugin);
    std::vector<char> bytes;

    // A state that cannot be read in full, or is not loadable, returns false before the wrapped
    // plugin sees any of it. The size fits an int because readAll caps it at 1 << 20.
    if (! readAll (stream, bytes) || ! VornAudioProcessor::isLoadableState (bytes.data(), static_cast<int> (bytes.size())))
        return false;

    MemoryInputStream copy (bytes);
    return proxy.wrappedState->load (proxy.wrapped, copy.get());
}

const char* ClapPluginProxy::unitOf (const char* parameterName)
{
    if (std::strcmp (parameterName, "Skimming") == 0)
        return "%";
    if (std::strcmp (parameterName, "Output") == 0)
        return "dB";
    return nullptr;
}

bool ClapPluginProxy::valueToText (const clap_plugin* plugin, clap_id id, double value, char* display, uint32_t size)
{
    auto& proxy = from (plugin);
    const auto& params = *proxy.wrappedParams;

    // The wrapped plugin writes the number first; if that fails, the failure is passed on
    // unchanged.
    if (! params.value_to_text (proxy.wrapped, id, value, display, size))
        return false;

    // Scans the parameters for the one with this id to learn its name, and stops at the first
    // match.
    for (uint32_t index = 0; index < params.count (proxy.wrapped); ++index)
    {
        clap_param_info info {};
        if (params.get_info (proxy.wrapped, index, &info) && info.id == id)
        {
            if (const auto* unit = unitOf (info.name))
            {
                const auto length = std::strlen (display);
                // The unit is added only if the text, a space, the unit and the terminator all
                // fit. "50.0" with " %" needs 7 bytes, so a size of 7 passes and a size of 6
                // leaves "50.0" as it is.
                if (length + 1 + std::strlen (unit) < size)
                {
                    display[length] = ' ';
                    std::strcpy (display + length + 1, unit);
                }
            }
            break;
        }
    }
    return true;
}
