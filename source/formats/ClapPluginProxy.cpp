#include "ClapPluginProxy.h"

#include "processor/VornAudioProcessor.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

namespace vorn
{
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

/** The wrapper's extension table with one function replaced: one copy per
    kind of table, made on first use (the wrapper's tables are the same for
    all its instances). */
template <typename Table, typename Function>
const Table* copyWith (const void* original, Function Table::*member, Function replacement)
{
    static const auto table = [&]
    {
        auto copy = *static_cast<const Table*> (original);
        copy.*member = replacement;
        return copy;
    }();
    return &table;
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

ClapPluginProxy::ClapPluginProxy (const clap_plugin* wrappedPlugin, const clap_host* pluginHost, VornAudioProcessor* vornProcessor)
    : plugin (*wrappedPlugin), wrapped (wrappedPlugin), host (pluginHost), processor (vornProcessor)
{
    plugin.destroy = &destroy;
    plugin.get_extension = &getExtension;
    if (processor != nullptr)
        plugin.process = &process;
}

const clap_plugin* ClapPluginProxy::wrap (const clap_plugin* wrappedPlugin, const clap_host* pluginHost, VornAudioProcessor* processor)
{
    return &(new ClapPluginProxy (wrappedPlugin, pluginHost, processor))->plugin;
}

clap_process_status ClapPluginProxy::process (const clap_plugin* plugin, const clap_process* process)
{
    auto& proxy = from (plugin);
    auto& processor = *proxy.processor;

    processor.setHostSilentInputs (silentInputsOf (*process));
    const auto status = proxy.wrapped->process (proxy.wrapped, process);
    processor.setHostSilentInputs (0); // for a call in which the wrapper ran no block

    if (status != CLAP_PROCESS_CONTINUE)
        return status;

    markSilentOutputs (*process, process->frames_count > 0 ? processor.getSilentOutputs() : 0);
    return process->frames_count > 0 && processor.isResting() ? CLAP_PROCESS_SLEEP : CLAP_PROCESS_CONTINUE;
}

// The processor sees the main input's channels first, as the wrapper lays
// them out; a constant channel is silent when its constant is a zero.
uint32_t ClapPluginProxy::silentInputsOf (const clap_process& process)
{
    if (process.audio_inputs_count == 0 || process.frames_count == 0)
        return 0;

    const auto& input = process.audio_inputs[0];
    if (input.data32 == nullptr)
        return 0;

    uint32_t silent = 0;
    for (uint32_t channel = 0; channel < input.channel_count && channel < 32; ++channel)
        if ((input.constant_mask >> channel) & 1u && input.data32[channel] != nullptr && input.data32[channel][0] == 0.0f)
            silent |= 1u << channel;
    return silent;
}

void ClapPluginProxy::markSilentOutputs (const clap_process& process, uint32_t silentOutputs)
{
    for (uint32_t bus = 0; bus < process.audio_outputs_count; ++bus)
        process.audio_outputs[bus].constant_mask = bus == 0 ? silentOutputs : 0;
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

// The wrapper answers for itself whether it has an extension at all, as soon
// as its init starts.
const void* ClapPluginProxy::getExtension (const clap_plugin* plugin, const char* id)
{
    auto& proxy = from (plugin);
    const auto* found = proxy.wrapped->get_extension (proxy.wrapped, id);
    if (found == nullptr)
        return nullptr;

    if (std::strcmp (id, CLAP_EXT_STATE) == 0)
    {
        static const clap_plugin_state state { &saveState, &loadState };
        return &state;
    }

    if (std::strcmp (id, CLAP_EXT_PARAMS) == 0)
        return copyWith (found, &clap_plugin_params::value_to_text, &valueToText);

    if (std::strcmp (id, CLAP_EXT_GUI) == 0)
        return copyWith (found, &clap_plugin_gui::get_resize_hints, &getResizeHints);

    return found;
}

bool ClapPluginProxy::saveState (const clap_plugin* plugin, const clap_ostream* stream)
{
    auto& proxy = from (plugin);
    return proxy.wrappedExtension<clap_plugin_state> (CLAP_EXT_STATE)->save (proxy.wrapped, stream);
}

bool ClapPluginProxy::loadState (const clap_plugin* plugin, const clap_istream* stream)
{
    auto& proxy = from (plugin);
    std::vector<char> bytes;

    if (! readAll (stream, bytes) || ! VornAudioProcessor::isLoadableState (bytes.data(), static_cast<int> (bytes.size())))
        return false;

    const auto valuesBefore = proxy.parameterValues();
    MemoryInputStream copy (bytes);
    const auto loaded = proxy.wrappedExtension<clap_plugin_state> (CLAP_EXT_STATE)->load (proxy.wrapped, copy.get());

    if (proxy.parameterValues() != valuesBefore)
        proxy.tellHostOfNewValues();
    return loaded;
}

std::vector<double> ClapPluginProxy::parameterValues() const
{
    std::vector<double> values;
    if (const auto* params = wrappedExtension<clap_plugin_params> (CLAP_EXT_PARAMS))
    {
        for (uint32_t index = 0; index < params->count (wrapped); ++index)
        {
            clap_param_info info {};
            double value = 0;
            if (params->get_info (wrapped, index, &info) && params->get_value (wrapped, info.id, &value))
                values.push_back (value);
        }
    }
    return values;
}

// State loads come on the main thread, where the host takes this request.
void ClapPluginProxy::tellHostOfNewValues() const
{
    if (const auto* hostParams = static_cast<const clap_host_params*> (host->get_extension (host, CLAP_EXT_PARAMS)))
        if (hostParams->rescan != nullptr)
            hostParams->rescan (host, CLAP_PARAM_RESCAN_VALUES);
}

// The editor keeps its aspect ratio through its zoom steps, which it asks
// the host for itself; a host may not resize it freely.
bool ClapPluginProxy::getResizeHints (const clap_plugin*, clap_gui_resize_hints* hints)
{
    hints->can_resize_horizontally = false;
    hints->can_resize_vertically = false;
    hints->preserve_aspect_ratio = true;
    hints->aspect_ratio_width = 430;
    hints->aspect_ratio_height = 300;
    return true;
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
    const auto& params = *proxy.wrappedExtension<clap_plugin_params> (CLAP_EXT_PARAMS);

    if (! params.value_to_text (proxy.wrapped, id, value, display, size))
        return false;

    for (uint32_t index = 0; index < params.count (proxy.wrapped); ++index)
    {
        clap_param_info info {};
        if (params.get_info (proxy.wrapped, index, &info) && info.id == id)
        {
            if (const auto* unit = unitOf (info.name))
            {
                const auto length = std::strlen (display);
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
} // namespace vorn
