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
    const clap_istream stream { this, &read };
};
} // namespace

const clap_plugin_state ClapPluginProxy::stateExtension { &ClapPluginProxy::saveState, &ClapPluginProxy::loadState };

ClapPluginProxy::ClapPluginProxy (const clap_plugin* wrappedPlugin)
    : plugin (*wrappedPlugin), wrapped (wrappedPlugin)
{
    plugin.destroy = &destroy;
    plugin.get_extension = &getExtension;
}

const clap_plugin* ClapPluginProxy::wrap (const clap_plugin* wrappedPlugin)
{
    return &(new ClapPluginProxy (wrappedPlugin))->plugin;
}

ClapPluginProxy& ClapPluginProxy::from (const clap_plugin* plugin)
{
    static_assert (std::is_standard_layout_v<ClapPluginProxy>);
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
    const auto* extension = proxy.wrapped->get_extension (proxy.wrapped, id);

    if (extension != nullptr && std::strcmp (id, CLAP_EXT_STATE) == 0)
    {
        proxy.wrappedState = static_cast<const clap_plugin_state*> (extension);
        return &stateExtension;
    }

    return extension;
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

    if (! readAll (stream, bytes) || ! VornAudioProcessor::isLoadableState (bytes.data(), static_cast<int> (bytes.size())))
        return false;

    MemoryInputStream copy (bytes);
    return proxy.wrappedState->load (proxy.wrapped, copy.get());
}
