#pragma once
// A live list of a table's rows: the whole current list of rows matching one filter, emitted when the first
// read returns and again after every change (insert, update, delete matched by primary key).
//
//   Subscription sub = client.from("orders").stream({"id"}).eq("store_id", storeId).toStream()
//                          .listen([](QList<Json> rows) { ... }, [](std::exception_ptr e) { ... });
//
// The read takes every matching row (page by page, past the server's 1000-row answers).
// It waits until the server reports the row-change subscription live before reading, reads again after every
// rejoin (reconnect), and changes that arrive during a read are kept and applied on top of it. Channel errors
// and time-outs end the stream with a RealtimeError; a failed read ends it with that error; a channel closed
// by the server ends it. Cancelling the subscription leaves the channel; a read in flight emits nothing.
#include "platform/async/Stream.h"
#include "platform/backend/RealtimeChannel.h"

#include <velico/Json.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace platform::backend {

namespace detail {
class ClientCore;
}

struct TableStreamOptions {
    // How long to wait for the server's "Subscribed to PostgreSQL" before reading anyway.
    int readyWaitMs = 5000;
    QString schema = QStringLiteral("public");

    // Process-wide defaults for new table streams (tests shorten them).
    static TableStreamOptions &defaults();
};

struct TableStreamSpec {
    QString table;
    QStringList primaryKey;
    std::optional<QString> filterColumn;
    QString filterOp; // eq, neq, lt, lte, gt, gte, in
    Json filterValue;
    std::optional<QString> orderColumn;
    bool ascending = false;
    std::optional<int> limit;
    TableStreamOptions options;

    // "store_id=eq.42" as the realtime service reads it; empty without a filter.
    QString realtimeFilter() const;
};

// Applies one change to a list of rows by primary key; answers whether the list changed. An UPDATE replaces the
// row of its old key (old_record), so a row whose key changed is never kept beside its new self.
bool applyRowChange(QList<Json> &rows, const QStringList &primaryKey, const PostgresChange &change);
// Sorts by one column (numbers and texts compare; anything else counts as equal) and cuts to `limit`.
QList<Json> shapeRows(QList<Json> rows, const std::optional<QString> &orderColumn, bool ascending,
                      std::optional<int> limit);

class TableStreamBuilder {
public:
    TableStreamBuilder(std::shared_ptr<detail::ClientCore> core, QString table, QStringList primaryKey);

    // One filter, applied on the server to both the read and the row changes.
    TableStreamBuilder &eq(const QString &column, const Json &value);
    TableStreamBuilder &neq(const QString &column, const Json &value);
    TableStreamBuilder &lt(const QString &column, const Json &value);
    TableStreamBuilder &lte(const QString &column, const Json &value);
    TableStreamBuilder &gt(const QString &column, const Json &value);
    TableStreamBuilder &gte(const QString &column, const Json &value);
    TableStreamBuilder &in(const QString &column, const Json &values);
    TableStreamBuilder &order(const QString &column, bool ascending = false);
    TableStreamBuilder &limit(int count);
    TableStreamBuilder &options(TableStreamOptions options);

    const TableStreamSpec &spec() const { return m_spec; }

    platform::Stream<QList<Json>> toStream() const;

private:
    TableStreamBuilder &setFilter(const QString &column, const char *op, const Json &value);

    std::shared_ptr<detail::ClientCore> m_core;
    TableStreamSpec m_spec;
};

} // namespace platform::backend
