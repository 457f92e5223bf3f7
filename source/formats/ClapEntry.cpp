/*
 * Exports Vorn's CLAP entry, which passes init, deinit and every factory except the plug-in
 * factory through to the wrapper's renamed entry. The plug-in factory is swapped for a static one
 * that passes counts and descriptors through and wraps each plug-in the wrapper creates in a
 * ClapPluginProxy, along with the processor made during that creation.
 */
#include "ClapEntry.h"

#include "ClapPluginProxy.h"
#include "processor/VornAudioProcessor.h"

#include <cstring>

// The wrapper's own entry, renamed when its source is compiled.
extern "C" const clap_plugin_entry vorn_wrapped_clap_entry;

namespace vorn
{
namespace
{
const clap_plugin_factory* wrappedFactory()
{
    return static_cast<const clap_plugin_factory*> (vorn_wrapped_clap_entry.get_factory (CLAP_PLUGIN_FACTORY_ID));
}
} // namespace

const clap_plugin_factory ClapEntry::pluginFactory { &ClapEntry::getPluginCount, &ClapEntry::getPluginDescriptor, &ClapEntry::createPlugin };

bool ClapEntry::init (const char* pluginPath)
{
    return vorn_wrapped_clap_entry.init (pluginPath);
}

void ClapEntry::deinit()
{
    vorn_wrapped_clap_entry.deinit();
}

const void* ClapEntry::getFactory (const char* factoryId)
{
    if (std::strcmp (factoryId, CLAP_PLUGIN_FACTORY_ID) == 0)
        return wrappedFactory() != nullptr ? &pluginFactory : nullptr;

    return vorn_wrapped_clap_entry.get_factory (factoryId);
}

uint32_t ClapEntry::getPluginCount (const clap_plugin_factory*)
{
    const auto* factory = wrappedFactory();
    return factory->get_plugin_count (factory);
}

const clap_plugin_descriptor* ClapEntry::getPluginDescriptor (const clap_plugin_factory*, uint32_t index)
{
    const auto* factory = wrappedFactory();
    return factory->get_plugin_descriptor (factory, index);
}

const clap_plugin* ClapEntry::createPlugin (const clap_plugin_factory*, const clap_host* host, const char* pluginId)
{
    const auto* factory = wrappedFactory();
    // Emptying this thread's slot first means the take after create_plugin returns only a
    // processor made by it, or none.
    VornAudioProcessor::takeNewestOnThisThread();
    const auto* plugin = factory->create_plugin (factory, host, pluginId);

    // The wrapper makes the processor while it makes the plug-in.
    auto* processor = VornAudioProcessor::takeNewestOnThisThread();
    return plugin != nullptr ? ClapPluginProxy::wrap (plugin, host, processor) : nullptr;
}
} // namespace vorn

extern "C" CLAP_EXPORT const clap_plugin_entry clap_entry { CLAP_VERSION_INIT, &vorn::ClapEntry::init, &vorn::ClapEntry::deinit, &vorn::ClapEntry::getFactory };
