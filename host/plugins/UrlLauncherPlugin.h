#pragma once
// URL opening: hands http, https and mailto links to the system; refuses every other link
// (velico::isLaunchableUrl). Methods on velico/url_launcher are listed in platform/facades/UrlLauncher.h.
#include <engine/PluginRegistry.h>

#include <QUrl>
#include <functional>

namespace hostplugins {

class UrlLauncherPlugin : public engine::Plugin {
public:
    using Opener = std::function<bool(const QUrl &)>;
    // `opener` empty: QDesktopServices::openUrl.
    explicit UrlLauncherPlugin(Opener opener = {});
    void registerWith(engine::PluginRegistrar &registrar) override;

private:
    Opener m_open;
};

} // namespace hostplugins
