/*
 * Opens links for the app, but only those that velico::isLaunchableUrl accepts; canLaunch reports
 * that same check without opening anything.
 */
#include "UrlLauncherPlugin.h"

#include "PluginArgs.h"

#include <velico/Channels.h>
#include <velico/UrlPolicy.h>

#include <QDesktopServices>

namespace hostplugins {

UrlLauncherPlugin::UrlLauncherPlugin(Opener opener) : m_open(std::move(opener)) {
    // A caller's opener replaces the desktop's handler; an empty one selects it here.
    if (!m_open) m_open = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

void UrlLauncherPlugin::registerWith(engine::PluginRegistrar &registrar) {
    const QString channel = QString::fromLatin1(velico::channels::kUrlLauncher.channel);
    engine::MethodTable table;
    table.onSync(QStringLiteral("canLaunch"),
                 [](const Json &a) { return Json(velico::isLaunchableUrl(engine::argString(a, "url"))); })
        .onSync(QStringLiteral("launch"), [this](const Json &a) {
            const QString text = engine::argString(a, "url");
            // Checked here as well because launch can be called without canLaunch.
            if (!velico::isLaunchableUrl(text)) {
                throw engine::ChannelError(QStringLiteral("url_refused"),
                                           QStringLiteral("Không mở liên kết này: chỉ mở được liên kết http, https "
                                                          "và mailto"));
            }
            // StrictMode does not repair malformed text, so the opener is not handed a corrected
            // link that the check never saw. A false from the opener is returned as the answer,
            // not thrown.
            return Json(m_open(QUrl(text, QUrl::StrictMode)));
        });
    registrar.setMethodCallHandler(channel, table.handler(channel));
}

} // namespace hostplugins
