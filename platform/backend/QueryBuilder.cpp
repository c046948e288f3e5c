/*
 * Collects a REST request through chained calls and sends it. The chained methods only record
 * state: the verb, the body, decoded parameters, preferences and headers. buildRequest() turns
 * that state into an HttpRequest without changing it, and run() sends the request and interprets
 * the answer. execute() and executeWithCount() make one such trip, while executeAll() repeats it
 * page by page through readPages(). The coroutines work on their own copies, so the builder need
 * not outlive the awaited task.
 */
#include "platform/backend/QueryBuilder.h"

#include "platform/backend/BackendError.h"
#include "platform/backend/ClientCore.h"
#include "platform/backend/QueryEncoding.h"
#include "platform/backend/TableStream.h"

#include <velico/ComposedText.h>

#include <QRegularExpression>
#include <algorithm>
#include <set>

namespace platform::backend {

using encoding::percentEncode;

namespace {

const char *kObjectMime = "application/vnd.pgrst.object+json";

// "items" with "order" gives "items.order"; an empty table gives plain "order".
QString paramKey(const QString &referencedTable, const char *name) {
    return referencedTable.isEmpty() ? QString::fromLatin1(name) : referencedTable + QLatin1Char('.') + name;
}

// The union of the keys of an array of objects, when the objects do not all have the same keys.
std::optional<QStringList> mixedColumns(const Json &values) {
    // A single object, an empty array, or an array holding anything but objects yields nullopt,
    // and then no column list is sent.
    if (!values.is_array() || values.empty()) return std::nullopt;
    QStringList all;
    std::set<std::string> seen;
    bool mixed = false;
    std::optional<std::set<std::string>> first;
    for (const auto &row : values) {
        if (!row.is_object()) return std::nullopt;
        std::set<std::string> keys;
        for (auto it = row.begin(); it != row.end(); ++it) {
            keys.insert(it.key());
            // The insertion succeeds at a key's first sight only, so the list has no repeats: rows
            // {a} and {a,b} give a, b.
            if (seen.insert(it.key()).second) all << velico::toQ(it.key());
        }
        if (!first)
            first = keys;
        else if (keys != *first)
            mixed = true;
    }
    if (!mixed) return std::nullopt;
    return all;
}

// The task is taken by value so that this coroutine's frame owns it while waiting.
QCoro::Task<Json> dataOf(QCoro::Task<QueryResult> result) { co_return (co_await result).data; }

std::optional<qint64> totalFromContentRange(const QByteArray &contentRange) {
    const int slash = contentRange.lastIndexOf('/');
    if (slash < 0) return std::nullopt;
    bool ok = false;
    const qint64 total = contentRange.mid(slash + 1).trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return total;
}

} // namespace

QueryBuilder::QueryBuilder(std::shared_ptr<detail::ClientCore> core, QString table)
    : m_core(std::move(core)), m_table(std::move(table)) {}

QueryBuilder QueryBuilder::rpc(std::shared_ptr<detail::ClientCore> core, QString name, Json args) {
    QueryBuilder b(std::move(core), std::move(name));
    b.m_verb = Verb::Rpc;
    // Null arguments become {}, so a function without arguments is still sent an object.
    b.m_body = args.is_null() ? Json::object() : std::move(args);
    return b;
}

QueryBuilder &QueryBuilder::select(const QString &columns) {
    m_select = encoding::cleanSelect(columns);
    // The verb must already be set here. select() followed by insert() stores the columns but
    // leaves m_returning false, so buildRequest() sends neither the list nor the request for rows.
    // A function call needs no flag, since its column list is sent whenever there is one.
    if (m_verb != Verb::Read && m_verb != Verb::Rpc) m_returning = true;
    return *this;
}

QueryBuilder &QueryBuilder::insert(Json values) {
    m_verb = Verb::Insert;
    m_body = std::move(values);
    return *this;
}

QueryBuilder &QueryBuilder::update(Json values) {
    m_verb = Verb::Update;
    m_body = std::move(values);
    return *this;
}

QueryBuilder &QueryBuilder::upsert(Json values, UpsertOptions options) {
    m_verb = Verb::Upsert;
    m_body = std::move(values);
    // The rule for duplicates travels in the Prefer header, while the conflict columns travel as a
    // query parameter.
    addPrefer(options.ignoreDuplicates ? QStringLiteral("resolution=ignore-duplicates")
                                       : QStringLiteral("resolution=merge-duplicates"));
    if (!options.onConflict.isEmpty()) appendParam(QStringLiteral("on_conflict"), options.onConflict);
    return *this;
}

QueryBuilder &QueryBuilder::delete_() {
    m_verb = Verb::Delete;
    return *this;
}

QueryBuilder &QueryBuilder::op(const QString &column, const char *name, const QString &value) {
    // eq("id", 5) becomes the parameter id with the value eq.5. Parameters are appended, not
    // replaced, so gte and lt on one column both stay and together bound a range.
    appendParam(column, QString::fromLatin1(name) + QLatin1Char('.') + value);
    return *this;
}

QueryBuilder &QueryBuilder::eq(const QString &c, const Json &v) { return op(c, "eq", encoding::scalarText(v)); }
QueryBuilder &QueryBuilder::neq(const QString &c, const Json &v) { return op(c, "neq", encoding::scalarText(v)); }
QueryBuilder &QueryBuilder::gt(const QString &c, const Json &v) { return op(c, "gt", encoding::scalarText(v)); }
QueryBuilder &QueryBuilder::gte(const QString &c, const Json &v) { return op(c, "gte", encoding::scalarText(v)); }
QueryBuilder &QueryBuilder::lt(const QString &c, const Json &v) { return op(c, "lt", encoding::scalarText(v)); }
QueryBuilder &QueryBuilder::lte(const QString &c, const Json &v) { return op(c, "lte", encoding::scalarText(v)); }
QueryBuilder &QueryBuilder::like(const QString &c, const QString &p) { return op(c, "like", p); }
QueryBuilder &QueryBuilder::ilike(const QString &c, const QString &p) { return op(c, "ilike", p); }
QueryBuilder &QueryBuilder::in(const QString &c, const Json &v) { return op(c, "in", encoding::inList(v)); }
QueryBuilder &QueryBuilder::is(const QString &c, const Json &v) { return op(c, "is", encoding::scalarText(v)); }

QueryBuilder &QueryBuilder::not_(const QString &column, const QString &opName, const Json &value) {
    // "in" needs a parenthesised list, the other operators one scalar: not_("id", "in", [1,2])
    // gives id=not.in.(1,2).
    const QString text = opName == QLatin1String("in") ? encoding::inList(value) : encoding::scalarText(value);
    appendParam(column, QStringLiteral("not.") + opName + QLatin1Char('.') + text);
    return *this;
}

QueryBuilder &QueryBuilder::or_(const QString &filters, const QString &referencedTable) {
    appendParam(paramKey(referencedTable, "or"), QLatin1Char('(') + filters + QLatin1Char(')'));
    return *this;
}

QString QueryBuilder::quoted(const Json &value) { return encoding::listElement(value); }

QueryBuilder &QueryBuilder::filter(const QString &column, const QString &opName, const Json &value) {
    const QString text = opName == QLatin1String("in") ? encoding::inList(value) : encoding::scalarText(value);
    appendParam(column, opName + QLatin1Char('.') + text);
    return *this;
}

QueryBuilder &QueryBuilder::order(const QString &column, OrderOptions options) {
    const QString key = paramKey(options.referencedTable, "order");
    const QString item = column + (options.ascending ? QStringLiteral(".asc") : QStringLiteral(".desc")) +
                         (options.nullsFirst ? QStringLiteral(".nullsfirst") : QStringLiteral(".nullslast"));
    // One parameter per key holds the whole list. order("created_at") then order("id") gives
    // created_at.desc.nullslast,id.desc.nullslast, so the earlier call ranks first. executeAll()
    // relies on finding the order in a single entry.
    for (auto &p : m_params) {
        if (p.first == key) {
            p.second += QLatin1Char(',') + item;
            return *this;
        }
    }
    appendParam(key, item);
    return *this;
}

QueryBuilder &QueryBuilder::limit(int count, const QString &referencedTable) {
    const QString key = paramKey(referencedTable, "limit");
    // Unlike a filter, a new limit replaces the earlier one for the same table.
    m_params.removeIf([&](const auto &p) { return p.first == key; });
    appendParam(key, QString::number(count));
    return *this;
}

QueryBuilder &QueryBuilder::range(int from, int to, const QString &referencedTable) {
    const QString offsetKey = paramKey(referencedTable, "offset");
    m_params.removeIf([&](const auto &p) { return p.first == offsetKey; });
    appendParam(offsetKey, QString::number(from));
    // Both ends are included, hence the + 1: range(10, 19) gives offset=10 and limit=10. An
    // earlier limit is replaced, and a later limit() changes the length but not the offset.
    return limit(to - from + 1, referencedTable);
}

QueryBuilder &QueryBuilder::count(CountOption option) {
    switch (option) {
    case CountOption::Exact:
        addPrefer(QStringLiteral("count=exact"));
        break;
    case CountOption::Planned:
        addPrefer(QStringLiteral("count=planned"));
        break;
    case CountOption::Estimated:
        addPrefer(QStringLiteral("count=estimated"));
        break;
    }
    return *this;
}

QueryBuilder &QueryBuilder::head() {
    m_head = true;
    return *this;
}

QueryBuilder &QueryBuilder::single() {
    // single() and maybeSingle() exclude each other, and the last call wins.
    m_single = true;
    m_maybeSingle = false;
    return *this;
}

QueryBuilder &QueryBuilder::maybeSingle() {
    m_maybeSingle = true;
    m_single = false;
    return *this;
}

QueryBuilder &QueryBuilder::header(const QByteArray &name, const QByteArray &value) {
    setHeader(m_headers, name, value);
    return *this;
}

TableStreamBuilder QueryBuilder::stream(QStringList primaryKey) const {
    // Only the core, the table and the key are handed over; filters, order and columns chained on
    // this builder do not reach the stream.
    return TableStreamBuilder(m_core, m_table, std::move(primaryKey));
}

void QueryBuilder::appendParam(const QString &key, const QString &value) { m_params.append({key, value}); }

void QueryBuilder::addPrefer(const QString &value) {
    if (!m_prefer.contains(value)) m_prefer << value;
}

HttpRequest QueryBuilder::buildRequest() const {
    HttpRequest req;
    const bool isRpc = m_verb == Verb::Rpc;
    const QString path = (isRpc ? QStringLiteral("/rest/v1/rpc/") : QStringLiteral("/rest/v1/")) +
                         QString::fromLatin1(percentEncode(m_table));

    QList<QPair<QString, QString>> params;
    // A read names its columns in any case, "*" when none were chosen; a write names them only
    // when its rows are wanted back.
    if (m_verb == Verb::Read)
        params.append({QStringLiteral("select"), m_select.value_or(QStringLiteral("*"))});
    else if (m_select && (m_returning || isRpc))
        params.append({QStringLiteral("select"), *m_select});
    // Rows with different keys name every column; a key a row leaves out takes the column's default, as it
    // does in a single-row insert (the server would otherwise write null).
    bool missingDefault = false;
    if (m_verb == Verb::Insert || m_verb == Verb::Upsert) {
        // Rows {a} and {a,b} give columns="a","b". The names are quoted so that a comma inside one
        // does not split it, and the flag adds the matching preference below.
        if (auto cols = mixedColumns(m_body)) {
            QStringList quoted;
            for (const auto &c : *cols) quoted << QLatin1Char('"') + c + QLatin1Char('"');
            params.append({QStringLiteral("columns"), quoted.join(QLatin1Char(','))});
            missingDefault = true;
        }
    }
    params.append(m_params);

    QByteArray query;
    for (const auto &p : params) {
        if (!query.isEmpty()) query += '&';
        // Key and value are encoded separately, before the separators are put in, so a value "a&b"
        // travels as a%26b and cannot start a new parameter.
        query += percentEncode(p.first) + '=' + percentEncode(p.second);
    }
    req.url = m_core->url(path);
    // The query is fully encoded by now; strict mode keeps QUrl from applying its tolerant
    // corrections to it.
    if (!query.isEmpty()) req.url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);

    switch (m_verb) {
    case Verb::Read:
        req.method = m_head ? "HEAD" : "GET";
        break;
    case Verb::Insert:
    case Verb::Upsert:
    case Verb::Rpc:
        req.method = "POST";
        break;
    case Verb::Update:
        req.method = "PATCH";
        break;
    case Verb::Delete:
        req.method = "DELETE";
        break;
    }

    req.headers = m_core->defaultHeaders();
    QStringList prefer = m_prefer;
    if (m_returning) prefer.prepend(QStringLiteral("return=representation"));
    if (missingDefault) prefer.append(QStringLiteral("missing=default"));
    // The preferences share one header, for example "return=representation,count=exact".
    if (!prefer.isEmpty()) setHeader(req.headers, "Prefer", prefer.join(QLatin1Char(',')).toUtf8());
    // A maybeSingle() read asks for a plain array, which run() reduces to a row or null. A write
    // asks for the object form instead, and run() turns the resulting "0 rows" error into null.
    const bool objectAccept = m_single || (m_maybeSingle && m_verb != Verb::Read);
    setHeader(req.headers, "Accept", objectAccept ? kObjectMime : "application/json");
    if (m_verb != Verb::Read && m_verb != Verb::Delete) {
        setHeader(req.headers, "Content-Type", "application/json");
        // Text people typed or pasted is stored composed, however its accents were typed.
        req.body = velico::dumpJson(velico::composedJson(m_body));
    }
    // Applied last, so header() overrides the client's defaults and also the Prefer, Accept and
    // Content-Type set above.
    for (const auto &h : m_headers) setHeader(req.headers, h.first, h.second);
    return req;
}

QCoro::Task<Json> QueryBuilder::execute() const { return dataOf(executeWithCount()); }

QCoro::Task<QueryResult> QueryBuilder::executeWithCount() const {
    // The request is complete before run() starts, so later changes to the builder do not affect
    // it.
    return run(m_core, buildRequest(), m_maybeSingle, m_verb == Verb::Read);
}

QCoro::Task<QList<Json>> QueryBuilder::executeAll(QStringList tiebreak, int pageSize) const {
    QueryBuilder query = *this;
    // Only the top-level keys count: "items.limit" on an embedded table does not stop the paging.
    // A pageSize of 0 tells readPages() to make one plain read.
    const bool bounded = std::any_of(m_params.begin(), m_params.end(), [](const auto &p) {
        return p.first == QLatin1String("limit") || p.first == QLatin1String("offset");
    });
    if (bounded || pageSize <= 0) pageSize = 0;
    QString existing;
    for (const auto &p : m_params)
        if (p.first == QLatin1String("order")) existing = p.second;
    const QStringList ordered = existing.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const auto &col : tiebreak) {
        const bool present = std::any_of(ordered.begin(), ordered.end(), [&](const QString &item) {
            // The text before the first dot is the column, so "id.desc.nullslast" counts as id,
            // and a tiebreak column that is already ordered keeps its direction.
            return item.section(QLatin1Char('.'), 0, 0) == col;
        });
        // Appended behind the caller's order, so it decides only between rows that are equal
        // there. Without it such rows could change places from one page request to the next.
        if (!present && pageSize > 0) query.order(col, OrderOptions{.ascending = true});
    }
    return readPages(std::move(query), pageSize);
}

QCoro::Task<QList<Json>> QueryBuilder::readPages(QueryBuilder query, int pageSize) {
    QList<Json> rows;
    // With a pageSize of 1000, 2500 rows arrive as 1000, 1000 and 500, and the short page ends the
    // loop; exactly 2000 rows cost a third, empty page. If a page fails, the exception leaves the
    // loop and no partial list is returned.
    for (int offset = 0;; offset += pageSize) {
        QueryBuilder page = query;
        if (pageSize > 0) page.range(offset, offset + pageSize - 1);
        // maybeSingle is passed as false so that run() leaves the page an array even when the
        // query had asked for one row.
        const QueryResult result = co_await run(page.m_core, page.buildRequest(), false, true);
        qsizetype got = 0;
        if (result.data.is_array()) {
            got = qsizetype(result.data.size());
            for (const auto &r : result.data) rows.append(r);
        }
        if (pageSize <= 0 || got < pageSize) break;
    }
    co_return rows;
}

QCoro::Task<QueryResult> QueryBuilder::run(std::shared_ptr<detail::ClientCore> core, HttpRequest request,
                                           bool maybeSingle, bool isRead) {
    const HttpResponse response = co_await detail::ClientCore::send(core, std::move(request));
    if (response.status >= 300) {
        BackendError error = BackendError::fromResponse(response.status, response.body);
        // At most one row written: "none" is an answer, not an error.
        static const QRegularExpression noRows(QStringLiteral("\\b0 rows\\b"));
        // The word boundary lets "0 rows" match but not "10 rows". Only a maybeSingle() write gets
        // null here; errors about several rows, and errors of reads, are thrown.
        if (maybeSingle && !isRead && error.isNotSingular() && noRows.match(error.detailsText()).hasMatch())
            co_return QueryResult{nullptr, std::nullopt, response.status};
        throw error;
    }
    QueryResult result;
    result.status = response.status;
    result.count = totalFromContentRange(response.header("Content-Range"));
    // A blank body, as after a write that returns no rows, leaves the data null instead of failing
    // in the parser.
    if (!response.body.trimmed().isEmpty()) {
        try {
            result.data = velico::parseJson(response.body);
        } catch (const std::exception &) {
            throw BackendError(response.status, QStringLiteral("invalid_response"),
                               QStringLiteral("Phản hồi không hợp lệ từ máy chủ"));
        }
    }
    // No row gives null and one row gives that row itself. Two or more raise the error code a
    // single() request gets, with the number of rows in its details.
    if (maybeSingle && isRead && result.data.is_array()) {
        const auto n = result.data.size();
        if (n > 1)
            throw BackendError(406, QStringLiteral("PGRST116"),
                               QStringLiteral("JSON object requested, multiple (or no) rows returned"),
                               Json(QStringLiteral("The result contains %1 rows").arg(n).toStdString()));
        result.data = n == 0 ? Json(nullptr) : Json(result.data.front());
    }
    co_return result;
}

} // namespace platform::backend
