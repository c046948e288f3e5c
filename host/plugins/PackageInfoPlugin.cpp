/*
 * Answers getAll with the two application names that Qt holds and the version and build number
 * compiled in.
 */
#include "PackageInfoPlugin.h"

#include <engine/MethodTable.h>
#include <velico/Channels.h>

#include <QGuiApplication>

namespace hostplugins {

void PackageInfoPlugin::registerWith(engine::PluginRegistrar &registrar) {
    const QString channel = QString::fromLatin1(velico::channels::kPackageInfo.channel);
    engine::MethodTable table;
    // The names are read on each call, so a name set on the application after registration still
    // shows in the answer.
    table.onSync(QStringLiteral("getAll"), [](const Json &) {
        return Json{{"appName", QGuiApplication::applicationDisplayName().toStdString()},
                    {"packageName", QCoreApplication::applicationName().toStdString()},
                    {"version", VELICO_VERSION},
                    {"buildNumber", VELICO_BUILD_NUMBER}};
    });
    registrar.setMethodCallHandler(channel, table.handler(channel));
}

} // namespace hostplugins
