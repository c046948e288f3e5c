#pragma once
// Offers a newer published build: reads the newest `app_versions` row of this platform and, when its build number
// is above the installed one, shows the update dialog. A forced update cannot be dismissed, unless its link cannot
// be opened at all (then the dialog says so and can be closed: an unusable link never locks the user out).
#include "modules/settings/AppVersionRepository.h"

#include <QFrame>
#include <QPointer>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QPushButton;

namespace app {

// What one check found: a newer build (its dialog shown while the context exists), none, or a failure.
struct UpdateCheckOutcome {
    enum Kind { UpdateShown, UpToDate, Failed } kind = UpToDate;
    QString error; // Failed: the error's text
};

class UpdateCheckerService {
public:
    // Never throws; shows the dialog over `context` only while it still exists.
    static QCoro::Task<UpdateCheckOutcome> checkForUpdate(QPointer<QWidget> context);
    static QString _getPlatform() { return QStringLiteral("macos"); }
    // The installed build number: the text read as a whole number, else 0.
    static qint64 installedBuild(const QString &buildNumber);
    // An http(s) link with a host: the only links the dialog opens.
    static bool isOpenableLink(const QString &url);
    static void _showUpdateDialog(QWidget *context, QString changelog, QString currentVersion, QString downloadUrl,
                                  bool isForceUpdate, QString newVersion);
    static QCoro::Task<> _openDownloadUrl(QString url);
};

// The dialog's panel.
class UpdateDialog : public QFrame {
    Q_OBJECT
public:
    UpdateDialog(QString changelog, QString currentVersion, QString downloadUrl, bool isForceUpdate,
                 QString newVersion, QWidget *parent = nullptr);
    bool isForced() const { return m_forced; }
    QPushButton *updateButton() const { return m_update; }
    QPushButton *laterButton() const { return m_later; }  // null when forced

private:
    bool m_forced;
    QPushButton *m_update = nullptr;
    QPushButton *m_later = nullptr;
};

} // namespace app
