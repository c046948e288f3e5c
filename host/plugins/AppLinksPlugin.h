#pragma once
// App links: the link the application was opened with (a "velico:", "http:" or "https:" argument on the
// command line) and links handed to the running application by the system (file-open events with a
// URL). Link texts are never logged: they may carry sign-in tokens. Methods on velico/app_links are
// listed in platform/facades/AppLinks.h.
#include <engine/PluginRegistry.h>

#include <QObject>
#include <QStringList>

namespace hostplugins {

class AppLinksPlugin : public QObject, public engine::Plugin {
    Q_OBJECT
public:
    // `arguments`: the process's command line (QCoreApplication::arguments() when empty).
    explicit AppLinksPlugin(QStringList arguments = {});
    void registerWith(engine::PluginRegistrar &registrar) override;

    // Hands a link to the application (what a file-open event with a URL does).
    void receive(const QString &link);
    static bool isAppLink(const QString &text);
    const QString &latestLink() const { return m_latest; }
    quint64 linkCount() const { return m_count; }

signals:
    void linkReceived();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_initial;
    QString m_latest;
    quint64 m_count = 0;
};

} // namespace hostplugins
