#pragma once
// Plugin keys and channel names shared by the host's plugins and the application's facades.
// Each plugin registers under its key and answers on its channel.

namespace velico::channels {

struct PluginInfo {
    const char *key;
    const char *channel;
};

// In the order the host registers them.
inline constexpr PluginInfo kAppLinks{"app_links", "velico/app_links"};
inline constexpr PluginInfo kAudio{"audio", "velico/audio"};
inline constexpr PluginInfo kFileSelector{"file_selector", "velico/file_selector"};
inline constexpr PluginInfo kGeolocation{"geolocation", "velico/geolocation"};
inline constexpr PluginInfo kPackageInfo{"package_info", "velico/package_info"};
inline constexpr PluginInfo kPrinting{"printing", "velico/printing"};
inline constexpr PluginInfo kShare{"share", "velico/share"};
inline constexpr PluginInfo kPreferences{"shared_preferences", "velico/shared_preferences"};
inline constexpr PluginInfo kUrlLauncher{"url_launcher", "velico/url_launcher"};

inline constexpr PluginInfo kAll[] = {kAppLinks, kAudio,  kFileSelector, kGeolocation, kPackageInfo,
                                      kPrinting, kShare, kPreferences,  kUrlLauncher};

} // namespace velico::channels
