#pragma once
// `_TransferTableSheet`: moves a party to another table. It lists the tables of the floor's zones (by zone chip,
// in natural order, never the current table), marks the occupied ones from the snapshot of open sessions it was
// given, and calls the transfer action with the chosen free table. While the action runs the sheet is veiled
// and cannot be closed. A target taken meanwhile on another device is refused by the back end with the same
// warning a tap on an occupied table gives.
#include "modules/ban/models/BanSessionModel.h"
#include "modules/ban/models/BanTableModel.h"
#include "modules/ban/models/BanZoneModel.h"

#include <QFrame>
#include <QHash>
#include <functional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QHBoxLayout;

namespace app::ban {

class BusyVeil;

class TransferTableSheet : public QFrame {
    Q_OBJECT
public:
    using TransferAction = std::function<QCoro::Task<>(QString targetTableId)>;
    TransferTableSheet(QString tableId, QString tableName, QHash<QString, BanSessionModel> sessions,
                       TransferAction action, QWidget *parent = nullptr);
    // Opens the sheet over `context` (75 % of the height) and waits until it closes; true after a transfer.
    static QCoro::Task<bool> open(QWidget *context, QString tableId, QString tableName,
                                  QHash<QString, BanSessionModel> sessions, TransferAction action);

    bool isLoaded() const { return m_loaded; }
    bool isBusy() const { return m_busy; }
    QString selectedId() const { return m_selectedId; }
    QString zoneFilter() const { return m_zoneFilter; }
    QStringList shownTableNames() const;
    QStringList zoneChipNames() const;
    void tapTable(const QString &tableId);
    void setZoneFilter(const QString &zoneId);
    QCoro::Task<> confirm();
    QPushButton *confirmButton() const { return m_confirm; }

private:
    QCoro::Task<> load();
    void render();
    void setBusy(bool busy);
    void warn(const QString &text);
    QString m_tableId;
    QString m_tableName;
    QHash<QString, BanSessionModel> m_sessions;
    TransferAction m_action;
    QList<BanTableModel> m_tables;
    QList<BanZoneModel> m_zones;
    bool m_loaded = false;
    bool m_busy = false;
    QString m_selectedId;
    QString m_selectedName;
    QString m_zoneFilter;
    QWidget *m_chips;
    QHBoxLayout *m_chipRow;
    QWidget *m_grid;
    QPushButton *m_confirm;
    BusyVeil *m_veil;
};

} // namespace app::ban
