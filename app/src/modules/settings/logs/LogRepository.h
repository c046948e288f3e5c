#pragma once
// The store's audit log on the back end (table app_logs). Every request names its store in "x-store-id" (that
// request only). Failures throw (BackendError, or AppError without a store).
#include <velico/Json.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace app::logs {

struct LogQuery {
    QString storeId;
    QString from, to; // UTC ISO-8601 bounds, both included
    std::optional<QString> level, tag, staffName;
};

class LogRepository {
public:
    static constexpr int kLimit = 1000;
    // The store's distinct staff names (app_log_staff_names).
    static QCoro::Task<QStringList> fetchStaffNames(QString storeId);
    // The newest kLimit rows of the window and filters, newest first.
    static QCoro::Task<QList<Json>> fetchLogs(LogQuery query);
    // Every row of the store (clear_store_logs: owners and managers only); the number removed.
    static QCoro::Task<int> clearLogs(QString storeId);
};

} // namespace app::logs
