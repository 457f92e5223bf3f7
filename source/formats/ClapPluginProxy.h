#pragma once

#include <clap/clap.h>

#include <vector>

namespace vorn
{
class VornAudioProcessor;

/** What a CLAP host holds of a Vorn instance: the CLAP wrapper's plug-in,
    with parts of three extensions and the process call answered here.

    - State: the wrapper reports every state load as a success, and passes
      the bytes to the processor, which ignores what it cannot take; a host
      must learn that a damaged or foreign state was refused, so the bytes
      are checked here first and only a state the processor takes is passed
      on. A load that changes parameter values tells the host to read them
      again, which the wrapper does not: a host would otherwise go on
      showing and automating from the values before the load.
    - Params: the value texts get their units, which other formats carry
      beside the text and CLAP does not ("37 %", "-6.5 dB").
    - GUI: the resize hints say what the editor allows (no free resizing:
      its zoom steps reach the host as resize requests).
    - Process: silence is told both ways, which the wrapper does not do. An
      input channel the host marks constant at zero spares the processor's
      scan; an output channel written as all zeros is marked constant; and
      a block written as silence at rest returns CLAP_PROCESS_SLEEP, so that
      the host may stop calling until its input or the parameters change.

    Everything else is the wrapper's own: the proxy shares its plugin_data,
    through which the wrapper finds itself. The extensions are answered from
    the moment the wrapper answers them, during its init too. */
class ClapPluginProxy
{
public:
    /** Wraps a plug-in the wrapper's factory made for this host; the proxy
        deletes itself when the host destroys the plug-in. */
    static const clap_plugin* wrap (const clap_plugin* wrapped, const clap_host* host, VornAudioProcessor* processor);

private:
    ClapPluginProxy (const clap_plugin* wrapped, const clap_host* host, VornAudioProcessor* processor);

    static ClapPluginProxy& from (const clap_plugin* plugin);
    static void destroy (const clap_plugin* plugin);
    static const void* getExtension (const clap_plugin* plugin, const char* id);

    static bool saveState (const clap_plugin* plugin, const clap_ostream* stream);
    static bool loadState (const clap_plugin* plugin, const clap_istream* stream);
    static bool valueToText (const clap_plugin* plugin, clap_id id, double value, char* display, uint32_t size);
    static bool getResizeHints (const clap_plugin* plugin, clap_gui_resize_hints* hints);
    static clap_process_status process (const clap_plugin* plugin, const clap_process* process);
    static uint32_t silentInputsOf (const clap_process& process);
    static void markSilentOutputs (const clap_process& process, uint32_t silentOutputs);

    template <typename Extension>
    const Extension* wrappedExtension (const char* id) const
    {
        return static_cast<const Extension*> (wrapped->get_extension (wrapped, id));
    }

    std::vector<double> parameterValues() const;
    void tellHostOfNewValues() const;

    static const char* unitOf (const char* parameterName);

    // The host's view; the first member, so that the host's pointer leads
    // back to the proxy.
    clap_plugin plugin;
    const clap_plugin* wrapped;
    const clap_host* host;
    VornAudioProcessor* processor; // the wrapper's, or none where it was not seen made
};
} // namespace vorn
