/*
 * Collects the links the application is opened with and serves them on a method channel. The first
 * link on the command line becomes both the initial and the latest one; later links come as
 * file-open events, replace the latest and raise a count. A waiting call compares that count with
 * the number its caller has already seen and sleeps on linkReceived until it is higher.
 */
#include "AppLinksPlugin.h"

#include "PluginArgs.h"

#include <velico/Channels.h>

#include <QCoreApplication>
#include <QFileOpenEvent>
#include <QPointer>
#include <QUrl>
#include <qcoro/qcorosignal.h>

namespace hostplugins {
namespace {

// args: {after: int (links seen so far), timeoutMs: int} → {link, count} once a later link arrives,
// or null when none came within the time.
QCoro::Task<Json> waitForLink(QPointer<AppLinksPlugin> plugin, Json args) {
    const qint64 after = argOptInt(args, "after").value_or(0);
    const qint64 timeout = argOptInt(args, "timeoutMs").value_or(30000);
    if (timeout < 0 || timeout > 600000) badArgument("timeoutMs");
    // Testing the count before waiting catches links that came between two calls: with `after` 1
    // and a count of 3 the answer is immediate, and holds only the third link. The pointer is
    // tested again after each wake, as the plugin may be gone by then.
    while (plugin && qint64(plugin->linkCount()) <= after) {
        const auto got = co_await qCoro(plugin.data(), &AppLinksPlugin::linkReceived,
                                        std::chrono::milliseconds(timeout));
        if (!got) co_return Json(nullptr);
    }
    if (!plugin) co_return Json(nullptr);
    co_return Json{{"link", plugin->latestLink().toStdString()}, {"count", plugin->linkCount()}};
}

} // namespace

AppLinksPlugin::AppLinksPlugin(QStringList arguments) {
    if (arguments.isEmpty() && QCoreApplication::instance()) arguments = QCoreApplication::arguments();
    // Starts at 1 because argument 0 is the program. The link found here does not raise m_count,
    // so waitForLink does not report it as new.
    for (int i = 1; i < arguments.size(); ++i) {
        if (isAppLink(arguments[i])) {
            m_initial = m_latest = arguments[i];
            break;
        }
    }
    if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

// Web links need a host, velico links do not: "velico:order" passes, while "report.pdf" has no
// scheme and fails.
bool AppLinksPlugin::isAppLink(const QString &text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("velico") ||
           ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty());
}

void AppLinksPlugin::receive(const QString &link) {
    if (!isAppLink(link)) return;
    m_latest = link;
    ++m_count;
    // Emitted last, so whoever it wakes reads the new link and count.
    emit linkReceived();
}

bool AppLinksPlugin::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::FileOpen && watched == QCoreApplication::instance()) {
        const QUrl url = static_cast<QFileOpenEvent *>(event)->url();
        // Local files are left to the normal event handling; only links are consumed.
        if (!url.isLocalFile() && isAppLink(url.toString())) {
            receive(url.toString());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void AppLinksPlugin::registerWith(engine::PluginRegistrar &registrar) {
    const QString channel = QString::fromLatin1(velico::channels::kAppLinks.channel);
    // A wait can still be suspended when the plugin is destroyed, so it holds a QPointer; the two
    // synchronous methods finish within the call and use `this`.
    QPointer<AppLinksPlugin> self(this);
    engine::MethodTable table;
    table.onSync(QStringLiteral("getInitialLink"), [this](const Json &) { return stringOrNull(m_initial); })
        .onSync(QStringLiteral("getLatestLink"),
                [this](const Json &) { return Json{{"link", stringOrNull(m_latest)}, {"count", m_count}}; })
        .on(QStringLiteral("waitForLink"),
            [self](Json a) { return waitForLink(self, std::move(a)); });
    registrar.setMethodCallHandler(channel, table.handler(channel));
}

} // namespace hostplugins

#include "moc_AppLinksPlugin.cpp"
