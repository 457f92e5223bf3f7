#pragma once

#include <clap/clap.h>

/** What a CLAP host holds of a Vorn instance: the CLAP wrapper's plug-in,
    with the state extension answered here. The wrapper reports every state
    load as a success, and passes the bytes to the processor, which ignores
    what it cannot take; a host must learn that a damaged or foreign state
    was refused, so the bytes are checked here first and only a state the
    processor takes is passed on. The parameters' value texts get their
    units, which other formats carry beside the text and CLAP does not
    ("37 %", "-6.5 dB"). Everything else is the wrapper's own: the proxy
    shares its plugin_data, through which the wrapper finds itself. */
class ClapPluginProxy
{
public:
    /** Wraps a plug-in the wrapper's factory made; the proxy deletes itself
        when the host destroys the plug-in. */
    static const clap_plugin* wrap (const clap_plugin* wrapped);

private:
    explicit ClapPluginProxy (const clap_plugin* wrapped);

    static ClapPluginProxy& from (const clap_plugin* plugin);
    static bool init (const clap_plugin* plugin);
    static void destroy (const clap_plugin* plugin);
    static const void* getExtension (const clap_plugin* plugin, const char* id);
    static bool saveState (const clap_plugin* plugin, const clap_ostream* stream);
    static bool loadState (const clap_plugin* plugin, const clap_istream* stream);
    static bool valueToText (const clap_plugin* plugin, clap_id id, double value, char* display, uint32_t size);

    static const char* unitOf (const char* parameterName);

    // The host's view; the first member, so that the host's pointer leads
    // back to the proxy.
    clap_plugin plugin;
    const clap_plugin* wrapped;
    const clap_plugin_state* wrappedState = nullptr;
    clap_plugin_state stateExtension {};
    const clap_plugin_params* wrappedParams = nullptr;
    clap_plugin_params paramsExtension {};
};
