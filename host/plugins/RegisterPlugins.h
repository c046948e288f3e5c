#pragma once

// Registers the nine native plugins with the engine's registry, in their fixed order.
void registerNativePlugins();
