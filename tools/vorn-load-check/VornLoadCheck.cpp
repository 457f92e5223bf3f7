// Loads a built plug-in binary as a host does, on the system it runs on:
// dlopen with every symbol resolved at once, then the format's entry point,
// and prints what the plug-in says of itself.
//
//   vorn-load-check vst3 Vorn.vst3/Contents/<arch>-linux/Vorn.so
//   vorn-load-check lv2 Vorn.lv2/libVorn.so PLUGIN-URI
//   vorn-load-check clap Vorn.clap
//
// Exits 0 when the binary loads and its entry point answers; 1 otherwise,
// with the loader's or the plug-in's complaint.
//
// The VST3 and LV2 entry points are plain ABIs, fixed by each format's
// published interface; only what this check reads of them is declared here,
// so the program builds without either SDK. CLAP's headers come with the build.

#include <dlfcn.h>

#if VORN_LOAD_CHECK_CLAP
 #include <clap/clap.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

// The VST3 plug-in factory: a COM-style interface whose first methods, in
// this order, are FUnknown's and then IPluginFactory's. Declared outside an
// anonymous namespace: there, GCC knows every class derived from it (none)
// and turns the calls into calls of the pure virtual functions.
struct FactoryInfo
{
    char vendor[64];
    char url[256];
    char email[128];
    int32_t flags;
};

struct ClassInfo
{
    char cid[16];
    int32_t cardinality;
    char category[32];
    char name[64];
};

class PluginFactory
{
public:
    virtual int32_t queryInterface (const char* iid, void** object) = 0;
    virtual uint32_t addRef() = 0;
    virtual uint32_t release() = 0;
    virtual int32_t getFactoryInfo (FactoryInfo* info) = 0;
    virtual int32_t countClasses() = 0;
    virtual int32_t getClassInfo (int32_t index, ClassInfo* info) = 0;

protected:
    ~PluginFactory() = default;
};

namespace
{
constexpr int32_t resultOk = 0;

// The LV2 descriptor begins with the plug-in's URI.
struct Lv2Descriptor
{
    const char* uri;
};

int fail (const std::string& message)
{
    std::fprintf (stderr, "vorn-load-check: %s\n", message.c_str());
    return 1;
}

void* openLikeAHost (const char* path)
{
    return dlopen (path, RTLD_NOW | RTLD_LOCAL);
}

int checkVst3 (const char* path)
{
    auto* module = openLikeAHost (path);
    if (module == nullptr)
        return fail (dlerror());

    using ModuleEntry = bool (*) (void*);
    using ModuleExit = bool (*)();
    using GetPluginFactory = PluginFactory* (*) ();
    const auto entry = reinterpret_cast<ModuleEntry> (dlsym (module, "ModuleEntry"));
    const auto exit = reinterpret_cast<ModuleExit> (dlsym (module, "ModuleExit"));
    const auto getFactory = reinterpret_cast<GetPluginFactory> (dlsym (module, "GetPluginFactory"));
    if (entry == nullptr || exit == nullptr || getFactory == nullptr)
        return fail ("the VST3 entry points ModuleEntry, ModuleExit and GetPluginFactory are not all exported");

    if (! entry (module))
        return fail ("ModuleEntry refused to start the module");

    auto* factory = getFactory();
    if (factory == nullptr)
        return fail ("GetPluginFactory returned no factory");

    FactoryInfo info {};
    if (factory->getFactoryInfo (&info) != resultOk)
        return fail ("the factory gave no information about itself");

    const auto classes = factory->countClasses();
    std::printf ("VST3 %s: factory of %s, %d classes:", path, info.vendor, classes);
    for (int32_t i = 0; i < classes; ++i)
    {
        ClassInfo classInfo {};
        if (factory->getClassInfo (i, &classInfo) != resultOk)
            return fail ("the factory gave no information about class " + std::to_string (i));
        std::printf ("%s %s (%s)", i == 0 ? "" : ",", classInfo.name, classInfo.category);
    }
    std::printf ("\n");

    factory->release();
    if (! exit())
        return fail ("ModuleExit failed");
    dlclose (module);
    return classes > 0 ? 0 : fail ("the factory holds no classes");
}

int checkLv2 (const char* path, const char* uri)
{
    auto* library = openLikeAHost (path);
    if (library == nullptr)
        return fail (dlerror());

    using DescriptorFunction = const Lv2Descriptor* (*) (uint32_t);
    const auto descriptor = reinterpret_cast<DescriptorFunction> (dlsym (library, "lv2_descriptor"));
    if (descriptor == nullptr)
        return fail ("lv2_descriptor is not exported");

    auto found = false;
    std::printf ("LV2 %s: plug-ins", path);
    for (uint32_t i = 0; const auto* plugin = descriptor (i); ++i)
    {
        std::printf ("%s %s", i == 0 ? "" : ",", plugin->uri);
        found = found || std::strcmp (plugin->uri, uri) == 0;
    }
    std::printf ("\n");

    dlclose (library);
    return found ? 0 : fail (std::string ("no plug-in with the URI ") + uri);
}
#if VORN_LOAD_CHECK_CLAP
int checkClap (const char* path)
{
    auto* library = openLikeAHost (path);
    if (library == nullptr)
        return fail (dlerror());

    const auto* entry = static_cast<const clap_plugin_entry*> (dlsym (library, "clap_entry"));
    if (entry == nullptr)
        return fail ("clap_entry is not exported");
    if (! clap_version_is_compatible (entry->clap_version) || ! entry->init (path))
        return fail ("clap_entry's version is not compatible, or its init failed");

    const auto* factory = static_cast<const clap_plugin_factory*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
    const auto count = factory != nullptr ? factory->get_plugin_count (factory) : 0;
    std::printf ("CLAP %s: %u plug-ins:", path, count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const auto* descriptor = factory->get_plugin_descriptor (factory, i);
        std::printf ("%s %s (%s %s)", i == 0 ? "" : ",", descriptor->id, descriptor->name, descriptor->version);
    }
    std::printf ("\n");

    entry->deinit();
    dlclose (library);
    return count > 0 ? 0 : fail ("the factory holds no plug-ins");
}
#endif
} // namespace

int main (int argc, char** argv)
{
    const std::string format = argc > 1 ? argv[1] : "";
    if (format == "vst3" && argc == 3)
        return checkVst3 (argv[2]);
    if (format == "lv2" && argc == 4)
        return checkLv2 (argv[2], argv[3]);
#if VORN_LOAD_CHECK_CLAP
    if (format == "clap" && argc == 3)
        return checkClap (argv[2]);
#endif

    std::fprintf (stderr, "usage: vorn-load-check vst3 BINARY | lv2 BINARY PLUGIN-URI | clap BINARY\n");
    return 2;
}
