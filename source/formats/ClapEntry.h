#pragma once

#include <clap/clap.h>

namespace vorn
{
/** Vorn's CLAP entry point, exported as clap_entry: the CLAP wrapper's entry
    (compiled under another name) with its plug-in factory in front, so that
    every plug-in it makes reaches the host through a ClapPluginProxy. */
class ClapEntry
{
public:
    static bool init (const char* pluginPath);
    static void deinit();
    static const void* getFactory (const char* factoryId);

private:
    static uint32_t getPluginCount (const clap_plugin_factory* factory);
    static const clap_plugin_descriptor* getPluginDescriptor (const clap_plugin_factory* factory, uint32_t index);
    static const clap_plugin* createPlugin (const clap_plugin_factory* factory, const clap_host* host, const char* pluginId);

    static const clap_plugin_factory pluginFactory;
};
} // namespace vorn
