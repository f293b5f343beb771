// The CLAP entry point: one factory with one plug-in, Tarsel 2.

#include "plugin/clap/ClapWrapper.h"

#include <cstring>

namespace
{
bool entryInit (const char*) { return true; }
void entryDeinit() {}

// clang-format off
const clap_plugin_factory_t factory = {
    [] (const clap_plugin_factory_t*) -> uint32_t { return 1; },
    [] (const clap_plugin_factory_t*, uint32_t index) -> const clap_plugin_descriptor_t*
    { return index == 0 ? &ClapWrapper::getDescriptor() : nullptr; },
    [] (const clap_plugin_factory_t*, const clap_host_t* host, const char* pluginId) -> const clap_plugin_t*
    {
        if (host == nullptr || pluginId == nullptr || ! clap_version_is_compatible (host->clap_version)
            || std::strcmp (pluginId, ClapWrapper::getDescriptor().id) != 0)
            return nullptr;

        // The host owns it from here and ends it through the plug-in's destroy.
        return (new ClapWrapper (host))->getClapPlugin();
    },
};
// clang-format on

const void* getFactory (const char* factoryId)
{
    return factoryId != nullptr && std::strcmp (factoryId, CLAP_PLUGIN_FACTORY_ID) == 0 ? &factory : nullptr;
}
} // namespace

extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry = {
    CLAP_VERSION_INIT,
    entryInit,
    entryDeinit,
    getFactory,
};
