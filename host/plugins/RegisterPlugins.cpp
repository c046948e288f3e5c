/*
 * Creates the host's plugins with their default constructor arguments and hands ownership of each
 * to the engine's shared registry, under the key from the channel table.
 */
#include "RegisterPlugins.h"

#include "AppLinksPlugin.h"
#include "AudioPlugin.h"
#include "FileSelectorPlugin.h"
#include "GeolocationPlugin.h"
#include "PackageInfoPlugin.h"
#include "PreferencesPlugin.h"
#include "PrintingPlugin.h"
#include "SharePlugin.h"
#include "UrlLauncherPlugin.h"

#include <engine/PluginRegistry.h>
#include <velico/Channels.h>

void registerNativePlugins() {
    using namespace hostplugins;
    namespace ch = velico::channels;
    auto &registry = engine::PluginRegistry::instance();
    // The registry key is a different field from `channel`, which plugins such as SharePlugin use
    // in registerWith.
    const auto key = [](const ch::PluginInfo &info) { return QString::fromLatin1(info.key); };
    registry.registerPlugin(key(ch::kAppLinks), std::make_unique<AppLinksPlugin>());
    registry.registerPlugin(key(ch::kAudio), std::make_unique<AudioPlugin>());
    registry.registerPlugin(key(ch::kFileSelector), std::make_unique<FileSelectorPlugin>());
    registry.registerPlugin(key(ch::kGeolocation), std::make_unique<GeolocationPlugin>());
    registry.registerPlugin(key(ch::kPackageInfo), std::make_unique<PackageInfoPlugin>());
    registry.registerPlugin(key(ch::kPrinting), std::make_unique<PrintingPlugin>());
    registry.registerPlugin(key(ch::kShare), std::make_unique<SharePlugin>());
    // The constructor picks its file path and reads the file at this point, so whatever
    // preferencesFile() depends on must be set up before this function runs.
    registry.registerPlugin(key(ch::kPreferences), std::make_unique<PreferencesPlugin>());
    registry.registerPlugin(key(ch::kUrlLauncher), std::make_unique<UrlLauncherPlugin>());
}
