#pragma once
// The data backup page: one card per export target the member may open (rebuilt when the session or the store's
// roles change; none while the roles load, the error when they could not be read) and "Xuất Tất Cả" for those.
// An export reads the current store's rows, writes "velico_<key>_<yyyyMMdd_HHmm>.csv" in the temporary folder
// and hands it to the share sheet ("text/csv").
#include "modules/settings/backup/BackupTargets.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace app {
class BusyRing;
}

namespace app::settings {

class BackupScreen : public QWidget {
    Q_OBJECT
public:
    explicit BackupScreen(QWidget *parent = nullptr);

    QWidget *card(const QString &key) const { return m_cards.value(key); }
    // The keys of the cards shown, in order.
    QStringList shownTargets() const;
    // The line shown instead of cards (loading, a failed read, nothing to export); empty when cards show.
    QString accessNote() const;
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
    void updateTargets();
    void showTargets(const QList<backup::BackupTarget> &targets, const QString &note);

    QList<backup::BackupTarget> m_targets;
    QVBoxLayout *m_cardList = nullptr;
    QLabel *m_note = nullptr;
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
