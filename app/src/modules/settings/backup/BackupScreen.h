#pragma once
// The data backup page: one card per export target and "Xuất Tất Cả". An export reads the current store's rows,
// writes "velico_<key>_<yyyyMMdd_HHmm>.csv" in the temporary folder and hands it to the share sheet ("text/csv").
#include "modules/settings/backup/BackupTargets.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;

namespace app {
class BusyRing;
}

namespace app::settings {

class BackupScreen : public QWidget {
    Q_OBJECT
public:
    explicit BackupScreen(QWidget *parent = nullptr);

    QWidget *card(const QString &key) const { return m_cards.value(key); }
    QPushButton *exportAllButton() const { return m_all; }
    QLabel *lastExportLabel() const { return m_last; }
    bool isExporting(const QString &key) const { return m_exporting.value(key, false); }
    // Every error message shown while the page is open, in order (tests).
    QStringList shownErrors() const { return m_errors; }

    // Runs one target from start to share; true when shared.
    static QCoro::Task<bool> _export(QPointer<BackupScreen> self, backup::BackupTarget target);
    static QCoro::Task<> exportAll(QPointer<BackupScreen> self);

private:
    void setExporting(const QString &key, bool on);

    QHash<QString, QWidget *> m_cards;
    QHash<QString, QWidget *> m_shareIcons;
    QHash<QString, BusyRing *> m_rings;
    QHash<QString, bool> m_exporting;
    QPushButton *m_all = nullptr;
    BusyRing *m_allRing = nullptr;
    QLabel *m_last = nullptr;
    QStringList m_errors;
};

// The CSV text into the temporary folder (UTF-8, no byte-order mark, replacing a file of that name); its path.
QString writeBackupFile(const QString &fileName, const QString &csv);

} // namespace app::settings
