/*
 * Turns a table into a live list: a read of the matching rows, kept up to date by realtime row
 * changes. toStream() hands a copy of the builder's spec to a TableStreamSession. The session
 * subscribes its channel first, reads once the subscription counts as live and buffers changes
 * until the read is in, so that a change made in between is not lost. applyRowChange edits the
 * held rows, and shapeRows sorts and cuts them for the sink. Errors and a closed channel end the
 * stream; listening again is left to the caller.
 */
#include "platform/backend/TableStream.h"

#include "platform/backend/BackendError.h"
#include "platform/backend/ClientCore.h"
#include "platform/backend/QueryBuilder.h"
#include "platform/backend/QueryEncoding.h"
#include "platform/backend/RealtimeClient.h"

#include <QTimer>
#include <algorithm>

namespace platform::backend {
namespace {

// Writes one element of an in-list. Text with a comma, parenthesis, quote or backslash, or with
// blanks at either end, is quoted: a,b becomes "a,b", while 42 stays bare.
QString realtimeElement(const Json &value) {
    const QString text = encoding::scalarText(value);
    static const QString special = QStringLiteral(",()\"\\");
    bool quote = text != text.trimmed();
    for (QChar c : text) quote = quote || special.contains(c);
    if (!quote) return text;
    QString escaped = text;
    // Backslashes go first; the other way round, the ones added before quotes would be doubled
    // too.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// A missing key column or an empty key list means no match, so a partial record is not taken for a
// listed row.
bool samePrimaryKey(const Json &a, const Json &b, const QStringList &primaryKey) {
    if (!a.is_object() || !b.is_object() || primaryKey.isEmpty()) return false;
    for (const auto &col : primaryKey) {
        const std::string k = col.toStdString();
        auto ia = a.find(k);
        auto ib = b.find(k);
        if (ia == a.end() || ib == b.end() || *ia != *ib) return false;
    }
    return true;
}

// -1, 0, 1; values that are not both numbers or both texts count as equal.
int compareCells(const Json &a, const Json &b) {
    if (a.is_number() && b.is_number()) {
        const double x = a.get<double>(), y = b.get<double>();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Texts compare byte by byte, so "10" sorts before "9" and "Z" before "a".
    if (a.is_string() && b.is_string()) {
        const auto &x = a.get_ref<const std::string &>();
        const auto &y = b.get_ref<const std::string &>();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return 0;
}

// Numbers the channels so that two listeners of one table get different names, such as
// "public:orders:1" and "public:orders:2".
int channelCounter = 0;

// One listener's live list: its channel, its rows and the read in flight.
class TableStreamSession : public std::enable_shared_from_this<TableStreamSession> {
public:
    TableStreamSession(StreamSink<QList<Json>> sink, std::shared_ptr<detail::ClientCore> core, TableStreamSpec spec)
        : m_sink(std::move(sink)), m_core(std::move(core)), m_spec(std::move(spec)) {
        m_readyTimer.setSingleShot(true);
    }

    void start() {
        // The callbacks hold the session weakly, so one that fires after the session is gone does
        // nothing.
        std::weak_ptr<TableStreamSession> weak = weak_from_this();
        m_sink.onCancel([weak] {
            if (auto self = weak.lock()) self->stop();
        });
        RealtimeClient *realtime = m_core->realtime;
        if (!realtime) {
            m_sink.addError(std::make_exception_ptr(ClientUnavailable()));
            m_sink.close();
            return;
        }
        QObject::connect(&m_readyTimer, &QTimer::timeout, [weak] {
            if (auto self = weak.lock()) self->subscriptionLive();
        });
        const QString name = m_spec.options.schema + QLatin1Char(':') + m_spec.table + QLatin1Char(':') +
                             QString::number(++channelCounter);
        m_channel = realtime->channel(name);
        m_channel->onPostgresChanges(
            PostgresChangeFilter{QStringLiteral("*"), m_spec.options.schema, m_spec.table, m_spec.realtimeFilter()},
            [weak](const PostgresChange &change) {
                if (auto self = weak.lock()) self->onChange(change);
            });
        m_channel->subscribe([weak](ChannelStatus status, const QString &message) {
            if (auto self = weak.lock()) self->onStatus(status, message);
        });
    }

    // Can run more than once. Moving the channel out first means that a Closed status raised
    // during unsubscribe() finds no channel to unsubscribe again. Dropping m_self comes last
    // because it may release the session; a caller that touches members afterwards must hold its
    // own pointer.
    void stop() {
        m_readyTimer.stop();
        ++m_generation;  // a read in flight is forgotten
        if (auto ch = std::move(m_channel)) ch->unsubscribe();
        m_self.reset();
    }

    // The session lives as long as its stream: the sink's cleanup holds it.
    void keepAlive() { m_self = shared_from_this(); }

private:
    void onStatus(ChannelStatus status, const QString &message) {
        switch (status) {
        case ChannelStatus::Subscribed:
            // (Re)joined: a read from before is stale; read again once the subscription is live.
            ++m_generation;
            m_fetching = false;
            m_waitingReady = true;
            m_buffer.clear();
            m_readyTimer.start(m_spec.options.readyWaitMs);
            break;
        case ChannelStatus::PostgresReady:
            // PostgresReady and the timer compete to start the read. If the timer has already done
            // so, this status is ignored; otherwise the rows would be read twice.
            if (m_waitingReady) subscriptionLive();
            break;
        case ChannelStatus::ChannelError:
            fail(std::make_exception_ptr(RealtimeError(RealtimeError::Kind::ChannelError, message)));
            break;
        case ChannelStatus::TimedOut:
            fail(std::make_exception_ptr(RealtimeError(RealtimeError::Kind::TimedOut, message)));
            break;
        case ChannelStatus::Closed: {
            // stop() drops the session's hold on itself, and m_sink is still used after it.
            auto keep = shared_from_this();
            stop();
            m_sink.close();
            break;
        }
        }
    }

    void subscriptionLive() {
        m_readyTimer.stop();
        m_waitingReady = false;
        QueryBuilder query(m_core, m_spec.table);
        query.select();
        if (m_spec.filterColumn) query.filter(*m_spec.filterColumn, m_spec.filterOp, m_spec.filterValue);
        if (m_spec.orderColumn) query.order(*m_spec.orderColumn, OrderOptions{.ascending = m_spec.ascending});
        if (m_spec.limit) query.limit(*m_spec.limit);
        m_fetching = true;
        // The number marks this read as the current one; a stop or rejoin raises it and so
        // discards the result. In a first run, Subscribed makes it 1 and this read gets 2; a
        // rejoin makes it 3 and the next read gets 4, so a late answer to read 2 is dropped.
        read(weak_from_this(), ++m_generation, std::move(query), m_spec.primaryKey);
    }

    // Static and given a weak pointer, so a slow read does not keep a cancelled session alive. A
    // failed read ends the stream only if it is still the current one.
    static QCoro::Task<> read(std::weak_ptr<TableStreamSession> weak, int generation, QueryBuilder query,
                              QStringList primaryKey) {
        QList<Json> rows;
        std::exception_ptr error;
        try {
            rows = co_await query.executeAll(primaryKey);
        } catch (...) {
            error = std::current_exception();
        }
        auto self = weak.lock();
        if (!self || self->m_generation != generation || self->m_sink.isCancelled()) co_return;
        if (error) {
            self->fail(error);
            co_return;
        }
        self->snapshot(std::move(rows));
    }

    void snapshot(QList<Json> rows) {
        m_fetching = false;
        m_rows = std::move(rows);
        // Changes that arrived while reading; applying them by primary key again is harmless.
        const auto pending = std::move(m_buffer);
        m_buffer.clear();
        for (const auto &c : pending) applyRowChange(m_rows, m_spec.primaryKey, c);
        m_haveRows = true;
        emitRows();
    }

    void onChange(const PostgresChange &change) {
        // Without a current snapshot there is nothing to apply the change to. After a rejoin the
        // old rows are still in m_rows, but changes wait in the buffer until the new read replaces
        // them.
        if (m_waitingReady || m_fetching || !m_haveRows) {
            m_buffer.append(change);
            return;
        }
        // A change that alters no row, such as the deletion of one not listed, emits nothing.
        if (applyRowChange(m_rows, m_spec.primaryKey, change)) emitRows();
    }

    void emitRows() {
        if (m_spec.orderColumn) m_rows = shapeRows(std::move(m_rows), m_spec.orderColumn, m_spec.ascending, {});
        // The limit cuts only the emitted copy; m_rows keeps the surplus. With limit 2 and rows A
        // and B, an inserted C that sorts last is not shown, but once A is deleted the listener
        // gets B and C.
        m_sink.add(shapeRows(m_rows, {}, true, m_spec.limit));
    }

    void fail(std::exception_ptr error) {
        // Stopping before the error goes out keeps a pending read or timer from emitting behind
        // it. The session is held here because stop() may drop its last owner.
        auto keep = shared_from_this();
        auto sink = m_sink;
        stop();
        sink.addError(error);
        sink.close();
    }

    StreamSink<QList<Json>> m_sink;
    std::shared_ptr<detail::ClientCore> m_core;
    TableStreamSpec m_spec;
    std::shared_ptr<RealtimeChannel> m_channel;
    // Makes the session own itself while it runs, as the callbacks do not; stop() breaks the
    // cycle.
    std::shared_ptr<TableStreamSession> m_self;
    QTimer m_readyTimer;
    QList<Json> m_rows;
    QList<PostgresChange> m_buffer;
    bool m_waitingReady = false;
    bool m_fetching = false;
    bool m_haveRows = false;
    int m_generation = 0;
};

} // namespace

TableStreamOptions &TableStreamOptions::defaults() {
    static TableStreamOptions options;
    return options;
}

// Gives the filter as column=operator.value, such as store_id=eq.s1 or id=in.(1,2). For "in", a
// value that is not an array becomes a list of one; without a filter column the result is empty.
QString TableStreamSpec::realtimeFilter() const {
    if (!filterColumn) return {};
    QString value;
    if (filterOp == QLatin1String("in")) {
        QStringList parts;
        if (filterValue.is_array())
            for (const auto &v : filterValue) parts << realtimeElement(v);
        else
            parts << realtimeElement(filterValue);
        value = QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
    } else {
        value = encoding::scalarText(filterValue);
    }
    return *filterColumn + QLatin1Char('=') + filterOp + QLatin1Char('.') + value;
}

bool applyRowChange(QList<Json> &rows, const QStringList &primaryKey, const PostgresChange &change) {
    const QString type = change.eventType.toUpper();
    const auto indexOf = [&](const Json &key) -> qsizetype {
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (samePrimaryKey(rows[i], key, primaryKey)) return i;
        return -1;
    };
    if (type == QLatin1String("INSERT") || type == QLatin1String("UPDATE")) {
        // An update may change the key (an upsert that writes a new id): the row is found by its old key, and
        // a row already listed under the new one (a change applied twice) is not kept beside it.
        const qsizetype byNew = indexOf(change.record);
        const qsizetype byOld = type == QLatin1String("UPDATE") ? indexOf(change.oldRecord) : -1;
        if (byOld >= 0) {
            rows[byOld] = change.record;
            // Removing after writing keeps both indexes valid. With ids 1 and 2 listed and an
            // update of 1 to 2, byOld is 0 and byNew is 1: row 0 takes the new record and row 1
            // goes.
            if (byNew >= 0 && byNew != byOld) rows.removeAt(byNew);
        } else if (byNew >= 0) {
            rows[byNew] = change.record;
        } else {
            // An unlisted row is added for an UPDATE as well as for an INSERT.
            rows.append(change.record);
        }
        return true;
    }
    if (type == QLatin1String("DELETE")) {
        const qsizetype at = indexOf(change.oldRecord);
        if (at < 0) return false;
        rows.removeAt(at);
        return true;
    }
    return false;
}

QList<Json> shapeRows(QList<Json> rows, const std::optional<QString> &orderColumn, bool ascending,
                      std::optional<int> limit) {
    if (orderColumn) {
        const std::string col = orderColumn->toStdString();
        // The stable sort leaves ties in their present order in both directions, since c is 0 for
        // them.
        std::stable_sort(rows.begin(), rows.end(), [&](const Json &a, const Json &b) {
            const Json &x = a.is_object() && a.contains(col) ? a[col] : Json(nullptr);
            const Json &y = b.is_object() && b.contains(col) ? b[col] : Json(nullptr);
            const int c = compareCells(x, y);
            return ascending ? c < 0 : c > 0;
        });
    }
    // A negative limit counts as none; 0 gives an empty list.
    if (limit && *limit >= 0 && rows.size() > *limit) rows.resize(*limit);
    return rows;
}

TableStreamBuilder::TableStreamBuilder(std::shared_ptr<detail::ClientCore> core, QString table, QStringList primaryKey)
    : m_core(std::move(core)) {
    m_spec.table = std::move(table);
    m_spec.primaryKey = std::move(primaryKey);
    m_spec.options = TableStreamOptions::defaults();
}

// There is room for one filter: eq() after gt() replaces it and does not add to it.
TableStreamBuilder &TableStreamBuilder::setFilter(const QString &column, const char *op, const Json &value) {
    m_spec.filterColumn = column;
    m_spec.filterOp = QString::fromLatin1(op);
    m_spec.filterValue = value;
    return *this;
}

TableStreamBuilder &TableStreamBuilder::eq(const QString &c, const Json &v) { return setFilter(c, "eq", v); }
TableStreamBuilder &TableStreamBuilder::neq(const QString &c, const Json &v) { return setFilter(c, "neq", v); }
TableStreamBuilder &TableStreamBuilder::lt(const QString &c, const Json &v) { return setFilter(c, "lt", v); }
TableStreamBuilder &TableStreamBuilder::lte(const QString &c, const Json &v) { return setFilter(c, "lte", v); }
TableStreamBuilder &TableStreamBuilder::gt(const QString &c, const Json &v) { return setFilter(c, "gt", v); }
TableStreamBuilder &TableStreamBuilder::gte(const QString &c, const Json &v) { return setFilter(c, "gte", v); }
TableStreamBuilder &TableStreamBuilder::in(const QString &c, const Json &v) { return setFilter(c, "in", v); }

TableStreamBuilder &TableStreamBuilder::order(const QString &column, bool ascending) {
    m_spec.orderColumn = column;
    m_spec.ascending = ascending;
    return *this;
}

TableStreamBuilder &TableStreamBuilder::limit(int count) {
    m_spec.limit = count;
    return *this;
}

TableStreamBuilder &TableStreamBuilder::options(TableStreamOptions options) {
    m_spec.options = std::move(options);
    return *this;
}

platform::Stream<QList<Json>> TableStreamBuilder::toStream() const {
    auto core = m_core;
    auto spec = m_spec;
    return platform::Stream<QList<Json>>([core, spec](StreamSink<QList<Json>> sink) {
        auto session = std::make_shared<TableStreamSession>(sink, core, spec);
        // Must come before the local pointer goes out of scope: without m_self the session would
        // be destroyed as this function returns, and its weak callbacks would find nothing.
        session->keepAlive();
        session->start();
    });
}

} // namespace platform::backend
