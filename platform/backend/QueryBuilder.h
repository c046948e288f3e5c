#pragma once
// REST requests on one table (or one server function), built by chaining and ended by execute():
//
//   Json rows = co_await client.from("orders").select("id,total,items:order_items(*)")
//                   .eq("store_id", storeId).gte("created_at", from).order("created_at").limit(50).execute();
//   co_await client.from("app_settings").upsert(row, {.onConflict = "store_id,key"}).execute();
//   QueryResult r = co_await client.from("orders").select("id").count().range(0, 9).executeWithCount();
//
// Without a verb the request is a read of all columns. The rows of one insert or upsert may have different keys:
// a key a row leaves out takes the column's default. Writes return no rows unless select() is called after
// the verb. Values are percent-encoded and `in` lists quoted so commas, parentheses, quotes and "+" arrive intact.
// Every text in a body (rows written, a function's arguments) is sent composed (NFC: a base letter followed by
// combining marks becomes the precomposed letter), so what people type is stored one way; filter values are sent
// as given, since they are compared with rows as they are stored.
// C++ keywords get a trailing underscore: delete_(), not_(), or_().
#include "platform/backend/HttpTypes.h"

#include <velico/Json.h>

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace platform::backend {

namespace detail {
class ClientCore;
}
class TableStreamBuilder;

struct OrderOptions {
    bool ascending = false;  // the client's default is descending, like the rest of the system expects
    bool nullsFirst = false; // always sent: "nullsfirst" or "nullslast"
    QString referencedTable; // order an embedded resource instead of the top level
};

struct UpsertOptions {
    QString onConflict;            // "store_id,key"; empty: the primary key
    bool ignoreDuplicates = false; // keep existing rows instead of merging
};

enum class CountOption { Exact, Planned, Estimated };

// A response with its total count (when count() was asked for) and HTTP status.
struct QueryResult {
    Json data;
    std::optional<qint64> count;
    int status = 0;
};

class QueryBuilder {
public:
    QueryBuilder(std::shared_ptr<detail::ClientCore> core, QString table);
    // A call of the server function `name` with named arguments (an object), sent as POST.
    static QueryBuilder rpc(std::shared_ptr<detail::ClientCore> core, QString name, Json args);

    // Verbs. select() after insert/update/upsert/delete_ asks for the written rows back.
    QueryBuilder &select(const QString &columns = QStringLiteral("*"));
    QueryBuilder &insert(Json values);
    QueryBuilder &update(Json values);
    QueryBuilder &upsert(Json values, UpsertOptions options = {});
    QueryBuilder &delete_();

    // Filters (each adds a query parameter; all are AND-ed).
    QueryBuilder &eq(const QString &column, const Json &value);
    QueryBuilder &neq(const QString &column, const Json &value);
    QueryBuilder &gt(const QString &column, const Json &value);
    QueryBuilder &gte(const QString &column, const Json &value);
    QueryBuilder &lt(const QString &column, const Json &value);
    QueryBuilder &lte(const QString &column, const Json &value);
    QueryBuilder &like(const QString &column, const QString &pattern);
    QueryBuilder &ilike(const QString &column, const QString &pattern);
    QueryBuilder &in(const QString &column, const Json &values);
    // null, true, false ("not_null", "unknown" as text).
    QueryBuilder &is(const QString &column, const Json &value);
    // column=not.<op>.<value>; op is any filter operator ("eq", "in", "is" ...).
    QueryBuilder &not_(const QString &column, const QString &op, const Json &value);
    // or=(<filters>) with the server's own syntax, e.g. "status.eq.open,total.gt.0". Values from outside go
    // through quoted(): or_("name.ilike." + QueryBuilder::quoted("*" + text + "*") + ",phone.eq." + …).
    QueryBuilder &or_(const QString &filters, const QString &referencedTable = {});
    // A value for an or_() condition: text double-quoted with backslash and double quote escaped, so commas,
    // parentheses, dots and quotes stay part of the value; numbers, booleans and null bare.
    static QString quoted(const Json &value);
    // column=<op>.<value> for any operator.
    QueryBuilder &filter(const QString &column, const QString &op, const Json &value);

    // Transforms.
    QueryBuilder &order(const QString &column, OrderOptions options = {});
    QueryBuilder &limit(int count, const QString &referencedTable = {});
    // Rows from..to (inclusive, 0-based).
    QueryBuilder &range(int from, int to, const QString &referencedTable = {});
    QueryBuilder &count(CountOption option = CountOption::Exact);
    // Only the headers (count without rows).
    QueryBuilder &head();
    // Exactly one row as an object; otherwise BackendError PGRST116.
    QueryBuilder &single();
    // One row as an object, or null for none; more than one is an error.
    QueryBuilder &maybeSingle();
    // A header for this request only; the client's default headers are not changed.
    QueryBuilder &header(const QByteArray &name, const QByteArray &value);

    // A live list of the table's rows (see TableStream.h); filters are added on the returned builder.
    TableStreamBuilder stream(QStringList primaryKey) const;

    // The request as it would be sent (for inspection and tests).
    HttpRequest buildRequest() const;

    // The body: an array of rows, an object (single, maybeSingle, some functions), a bare value, or null when
    // the server sends nothing back. Throws BackendError / NetworkError.
    QCoro::Task<Json> execute() const;
    QCoro::Task<QueryResult> executeWithCount() const;
    // A read of every matching row, page by page: one answer of the server holds at most `pageSize` (1000)
    // rows. The `tiebreak` columns (the primary key) are added to the order so pages neither overlap nor skip.
    // With limit() or range() set it is one plain read.
    QCoro::Task<QList<Json>> executeAll(QStringList tiebreak = {QStringLiteral("id")}, int pageSize = 1000) const;

private:
    enum class Verb { Read, Insert, Update, Upsert, Delete, Rpc };

    void appendParam(const QString &key, const QString &value);
    void addPrefer(const QString &value);
    QueryBuilder &op(const QString &column, const char *name, const QString &value);

    static QCoro::Task<QList<Json>> readPages(QueryBuilder query, int pageSize);
    static QCoro::Task<QueryResult> run(std::shared_ptr<detail::ClientCore> core, HttpRequest request, bool maybeSingle,
                                        bool isRead);

    std::shared_ptr<detail::ClientCore> m_core;
    QString m_table;
    Verb m_verb = Verb::Read;
    bool m_returning = false;
    bool m_head = false;
    bool m_single = false;
    bool m_maybeSingle = false;
    std::optional<QString> m_select;
    Json m_body;
    QList<QPair<QString, QString>> m_params; // decoded key/value; encoded when built
    QStringList m_prefer;
    HeaderList m_headers;
};

} // namespace platform::backend
