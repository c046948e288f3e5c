#include "RegisterPlugins.h"

#include <engine/PluginRegistry.h>

void registerNativePlugins() {
    // Filled in by the plugins.
}
