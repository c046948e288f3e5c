#pragma once
// The five exports of the backup page, in the page's order. Each exporter reads the current store's rows page by
// page (every request under the member's token and naming the store in "x-store-id") and returns the whole CSV.
// A target is offered only to a member who may open one of its tabs (the shell's rule); the back end refuses
// the cash book's rows to anyone else.
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

namespace app::backup {

struct BackupTarget {
    QString key;  // file name part
    QString label;
    QString description;
    QString icon; // AppIcons name
    std::function<QCoro::Task<QString>(QString storeId)> exporter;
    QList<int> tabs; // offered when any of these tabs may be opened
};

const QList<BackupTarget> &backupTargets();
// The targets a member with these tabs may export, in the page's order.
QList<BackupTarget> permittedTargets(const QSet<int> &allowedTabs);

QCoro::Task<QString> _exportOrders(QString storeId);
QCoro::Task<QString> _exportFinance(QString storeId);
QCoro::Task<QString> _exportPayroll(QString storeId);
QCoro::Task<QString> _exportInventory(QString storeId);
QCoro::Task<QString> _exportStaff(QString storeId);

// "velico_<key>_<yyyyMMdd_HHmm>.csv" for a local time.
QString backupFileName(const QString &key, const QString &stamp);

} // namespace app::backup
