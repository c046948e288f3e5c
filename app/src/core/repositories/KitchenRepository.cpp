/*
 * Feeds kitchen screens with live tickets and void notices, and sends the kitchen's changes to the
 * back end. A live stream runs through runFeed: one read, then a realtime channel and a poll timer
 * that both call refreshFeed, which reads everything again and drops results overtaken by a newer
 * read. fetchActive joins sessions, tickets and lines into the sorted list, and keeps the last
 * known lines in the itemCache that the repository shares with its active-ticket streams. Writes
 * do not touch the streams; their effect shows at the next read. Today's tickets are read once and
 * the stream closes.
 */
#include "core/repositories/KitchenRepository.h"

#include "core/repositories/RepositoryHelpers.h"
#include "platform/backend/BackendError.h"
#include "platform/backend/RepositoryBase.h"
#include "platform/errors/AppError.h"

#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QSet>
#include <QTimer>
#include <algorithm>

namespace app {

using platform::StreamSink;
using platform::backend::BackendClient;
using platform::backend::ChannelStatus;
using platform::backend::OrderOptions;
using platform::backend::PostgresChange;
using platform::backend::PostgresChangeFilter;
using platform::backend::QueryBuilder;
using platform::backend::RealtimeChannel;
using rows::text;

// Held by shared_ptr in the repository, its active-ticket streams and running reads, so a read can
// finish after the repository object is gone. itemCache maps a ticket id to the last lines read
// for it that were not empty.
struct KitchenRepository::Shared {
    KitchenFeedOptions options;
    QHash<QString, QList<KitchenTicketItemModel>> itemCache;
};

namespace {

using Tickets = QList<TicketWithItems>;
using Shared = KitchenRepository::Shared;

BackendClient &clientOf(const KitchenFeedOptions &o) { return o.client ? *o.client : platform::backend::sb(); }

// The one clock for the cutoffs, the age of done tickets, today's date and the archive stamp, so a
// given nowMs moves them all together.
qint64 nowOf(const KitchenFeedOptions &o) { return o.nowMs ? o.nowMs() : QDateTime::currentMSecsSinceEpoch(); }

QString isoAt(qint64 ms) { return rows::isoUtc(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)); }

// Sort key for the active list: waiting, cooking, done, then statuses not named here.
int statusRank(const QString &status) {
    if (status == KitchenStatus::kWaiting) return 0;
    if (status == KitchenStatus::kCooking) return 1;
    if (status == KitchenStatus::kDone) return 2;
    return 9;
}

// ---- a live feed: one read now, again on every realtime event and every poll; older results never win

template <typename T>
struct Feed {
    std::function<QCoro::Task<T>()> fetch;
    // Set when the listener goes: a read of several steps stops before its next request (its client may be gone).
    std::shared_ptr<bool> stopped = std::make_shared<bool>(false);
    std::function<void(std::exception_ptr)> onError;
    // `started` numbers the reads as they begin; `settled` is the number of the newest read whose
    // result or error was passed on.
    quint64 started = 0;
    quint64 settled = 0;
    std::shared_ptr<RealtimeChannel> channel;
    std::unique_ptr<QTimer> timer;
};

// Does one read and hands its value or error to the sink. Events and polls call this without
// waiting for the read before, so several may run at once and finish in a different order from the
// one they began in.
template <typename T>
QCoro::Task<> refreshFeed(StreamSink<T> sink, std::shared_ptr<Feed<T>> feed) {
    if (sink.isCancelled()) co_return;
    const quint64 seq = ++feed->started;
    try {
        T value = co_await feed->fetch();
        // With reads 1 and 2 under way, 2 may finish first and set `settled` to 2; read 1 then
        // finds 1 < 2 and is dropped, so old data does not replace new.
        if (sink.isCancelled() || seq < feed->settled) co_return;
        feed->settled = seq;
        sink.add(std::move(value));
    } catch (...) {
        if (sink.isCancelled() || seq < feed->settled) co_return;
        // A failure settles its number too, so an older read that succeeds later does not hide a
        // newer error.
        feed->settled = seq;
        const std::exception_ptr error = std::current_exception();
        if (feed->onError) feed->onError(error);
        sink.addError(error);
    }
}

// After the first read: the channel (`join` adds its bindings and subscribes; a failure leaves the poll alone)
// and the poll timer; both end with the listener.
template <typename T>
QCoro::Task<> runFeed(StreamSink<T> sink, std::shared_ptr<Feed<T>> feed, int pollMs,
                      std::function<std::shared_ptr<RealtimeChannel>(std::function<void()>)> join) {
    // Registered before the first read, so a listener that leaves during it still sets the flag.
    // The timer's connection holds `feed` and `feed` holds the timer; the resets here break that
    // ring, which would otherwise keep both alive.
    sink.onCancel([feed] {
        *feed->stopped = true;
        if (feed->channel) feed->channel->unsubscribe();
        feed->channel.reset();
        feed->timer.reset();
    });
    co_await refreshFeed<T>(sink, feed);
    // The cancel handler has already run by now, so a channel or timer made after this point would
    // have nothing to end it.
    if (sink.isCancelled()) co_return;
    // The task is not awaited: a QCoro task starts at once and runs on when its handle is dropped.
    // The copies of `sink` and `feed` keep both alive for it.
    const std::function<void()> refresh = [sink, feed] { refreshFeed<T>(sink, feed); };
    try {
        feed->channel = join(refresh);
    } catch (...) {
        feed->channel.reset();
    }
    feed->timer = std::make_unique<QTimer>();
    // The timer is also the connection's context, so destroying it ends the connection.
    QObject::connect(feed->timer.get(), &QTimer::timeout, feed->timer.get(), refresh);
    // An interval of 0 would make QTimer fire on every pass of the event loop, so the least is 1
    // ms.
    feed->timer->start(std::max(1, pollMs));
}

// ---- active tickets

// (JSON members are read outside coroutines: g++ 12 miscompiles a string literal passed to them there.)
QSet<QString> idsOf(const QList<Json> &rowsRead) {
    // Rows without a text id are skipped.
    QSet<QString> ids;
    for (const Json &r : rowsRead)
        if (r.contains("id") && r["id"].is_string()) ids.insert(QString::fromStdString(r["id"].get<std::string>()));
    return ids;
}

// The ids of the store's open sessions, against which fetchActive checks the done tickets.
QCoro::Task<QSet<QString>> readOpenSessions(KitchenFeedOptions o, QString store) {
    QueryBuilder query = clientOf(o).from(QStringLiteral("ban_sessions"));
    query.select(QStringLiteral("id"))
        .eq(QStringLiteral("store_id"), text(store))
        .eq(QStringLiteral("status"), text(QStringLiteral("open")))
        .header("x-store-id", store.toUtf8());
    const QList<Json> rowsRead = co_await rows::readAll(query);
    co_return idsOf(rowsRead);
}

// Cancelled, archived and too old tickets are left out by the query itself. They come newest
// first, but fetchActive sorts them again by status and then oldest first.
QCoro::Task<QList<Json>> readTicketRows(KitchenFeedOptions o, QString store, QString cutoff) {
    QueryBuilder query = clientOf(o).from(QStringLiteral("kitchen_tickets"));
    query.select()
        .eq(QStringLiteral("store_id"), text(store))
        .neq(QStringLiteral("status"), text(KitchenStatus::kCancelled))
        .gte(QStringLiteral("sent_at"), text(cutoff))
        .is(QStringLiteral("archived_at"), nullptr)
        .header("x-store-id", store.toUtf8())
        .order(QStringLiteral("sent_at"), OrderOptions{.ascending = false});
    co_return co_await rows::readAll(query);
}

// The lines of the given tickets, read in groups so no request grows too long.
QCoro::Task<QList<Json>> readItemRows(KitchenFeedOptions o, QString store, QStringList ticketIds,
                                      std::shared_ptr<bool> stopped) {
    constexpr int kGroup = 100;
    QList<Json> collected;
    // 250 ids make three requests of 100, 100 and 50, and an empty list makes none. The flag is
    // looked at before each group, so a listener that leaves midway gets a partial list, which
    // fetchActive then discards.
    for (int i = 0; i < ticketIds.size() && !*stopped; i += kGroup) {
        Json ids = Json::array();
        for (const QString &id : ticketIds.mid(i, kGroup)) ids.push_back(text(id));
        QueryBuilder query = clientOf(o).from(QStringLiteral("kitchen_ticket_items"));
        query.select().in(QStringLiteral("ticket_id"), ids).header("x-store-id", store.toUtf8());
        const QList<Json> group = co_await rows::readAll(query);
        collected += group;
    }
    co_return collected;
}

// Three reads; a feed whose listener left (`stopped`) stops between them with nothing.
QCoro::Task<Tickets> fetchActive(std::shared_ptr<Shared> shared, QString store, std::shared_ptr<bool> stopped) {
    const KitchenFeedOptions o = shared->options;
    const QString cutoff = isoAt(nowOf(o) - KitchenRepository::kWindowMs);
    const QSet<QString> openSessions = co_await readOpenSessions(o, store);
    // Tested after each await and before anything is stored, so a stopped read leaves the shared
    // cache alone.
    if (*stopped) co_return Tickets{};
    const QList<Json> ticketRows = co_await readTicketRows(o, store, cutoff);
    if (*stopped) co_return Tickets{};
    if (ticketRows.isEmpty()) {
        // With no ticket listed, the cached lines belong to nothing any more.
        shared->itemCache.clear();
        co_return Tickets{};
    }

    QList<KitchenTicketModel> tickets;
    QStringList ids;
    for (const Json &row : ticketRows) {
        tickets << KitchenTicketModel::fromMap(row);
        ids << tickets.last().id;
    }
    const QList<Json> itemRows = co_await readItemRows(o, store, ids, stopped);
    if (*stopped) co_return Tickets{};
    // Groups the lines by ticket, so the loop below finds them by id without searching the whole
    // list for each ticket.
    QHash<QString, QList<KitchenTicketItemModel>> itemsByTicket;
    for (const Json &row : itemRows) {
        KitchenTicketItemModel item = KitchenTicketItemModel::fromMap(row);
        itemsByTicket[item.ticketId] << std::move(item);
    }

    // Waiting 10:05, cooking 10:00 and waiting 10:01 become waiting 10:01, waiting 10:05, cooking
    // 10:00. The sort is stable, so tickets equal in both keys keep the order they were read in.
    std::stable_sort(tickets.begin(), tickets.end(), [](const KitchenTicketModel &a, const KitchenTicketModel &b) {
        const int ra = statusRank(a.status), rb = statusRank(b.status);
        return ra != rb ? ra < rb : a.sentAt < b.sentAt;
    });
    const qint64 now = nowOf(o);
    const QSet<QString> listed(ids.begin(), ids.end());
    // Drops the lines of tickets no longer listed, so the cache does not grow. erase already
    // returns the next entry, so the iterator moves on by itself only when the entry stays.
    for (auto it = shared->itemCache.begin(); it != shared->itemCache.end();)
        it = listed.contains(it.key()) ? std::next(it) : shared->itemCache.erase(it);

    Tickets result;
    for (const KitchenTicketModel &t : tickets) {
        if (t.status == KitchenStatus::kDone) {
            // A done ticket goes once its session is no longer open; one without a session has
            // only the age limit below.
            if (t.sessionId && !openSessions.contains(*t.sessionId)) continue;
            // Whole minutes: 59,999 ms counts as 0 and 60,000 ms as 1, so the ticket goes as soon
            // as the limit is reached. Without doneAt there is no age to test and the ticket
            // stays.
            if (t.doneAt && (now - *t.doneAt) / 60000 >= KitchenRepository::kDoneVisibleMinutes) continue;
        }
        QList<KitchenTicketItemModel> items = itemsByTicket.value(t.id);
        // readItemRows asks for no order, so sorting by id keeps the lines from changing places
        // between refreshes.
        std::sort(items.begin(), items.end(),
                  [](const KitchenTicketItemModel &a, const KitchenTicketItemModel &b) { return a.id < b.id; });
        // An empty result does not overwrite the cache: a ticket whose lines are missing from this
        // read is shown with the last ones known.
        if (!items.isEmpty()) shared->itemCache.insert(t.id, items);
        items = shared->itemCache.value(t.id);
        // No lines now and none before: the ticket is held back until a read brings some.
        if (items.isEmpty()) continue;
        result << TicketWithItems{t, items};
    }
    co_return result;
}

// Listens to both tables on one channel for the store. An event only triggers a full read and its
// content is not used, so there is no merging of single changes into the list.
std::shared_ptr<RealtimeChannel> joinKitchenChannel(KitchenFeedOptions o, QString store,
                                                    std::function<void()> refresh) {
    auto channel = clientOf(o).channel(QStringLiteral("kitchen_") + store);
    const QString filter = QStringLiteral("store_id=eq.") + store;
    for (const char *table : {"kitchen_tickets", "kitchen_ticket_items"}) {
        PostgresChangeFilter f;
        f.table = QString::fromLatin1(table);
        f.filter = filter;
        channel->onPostgresChanges(f, [refresh](const PostgresChange &) { refresh(); });
    }
    // A ticket sent between the first read and the subscription going live would wait for the poll: read again
    // once it is live (also after a rejoin).
    channel->subscribe([refresh](ChannelStatus status, const QString &) {
        if (status == ChannelStatus::PostgresReady) refresh();
    });
    return channel;
}

// Finds the store when none was given, then runs the live feed for it. The parameters are taken by
// value because the coroutine goes on after its caller has returned.
QCoro::Task<> runActiveTickets(StreamSink<Tickets> sink, std::shared_ptr<Shared> shared, std::optional<QString> store) {
    if (!store) {
        try {
            const std::optional<QString> current = co_await platform::backend::storeId();
            store = rows::usableStore(current);
        } catch (...) {
            // A failed lookup is treated like having no usable store: the listener gets one empty
            // list and the stream closes, with no error and no polling.
            store.reset();
        }
        if (sink.isCancelled()) co_return;
        if (!store) {
            sink.add(Tickets{});
            sink.close();
            co_return;
        }
    }
    auto feed = std::make_shared<Feed<Tickets>>();
    const QString s = *store;
    // The lambda is not a coroutine itself: it passes its captures by value to fetchActive, whose
    // frame then owns copies. `stopped` is the same flag that runFeed sets on cancel.
    feed->fetch = [shared, s, stopped = feed->stopped] { return fetchActive(shared, s, stopped); };
    feed->onError = [](std::exception_ptr e) {
        qInfo().noquote() << "[KitchenRepo] refresh error: " + platform::errorText(e);
    };
    const KitchenFeedOptions o = shared->options;
    // Named first: g++ 12 destroys a lambda converted inside a co_await expression twice.
    const std::function<std::shared_ptr<RealtimeChannel>(std::function<void()>)> join =
        [o, s](std::function<void()> refresh) { return joinKitchenChannel(o, s, refresh); };
    co_await runFeed<Tickets>(sink, feed, o.pollIntervalMs, join);
}

// ---- writes and today's tickets

QCoro::Task<> callFunction(KitchenFeedOptions o, QString name, Json args) {
    QueryBuilder call = clientOf(o).rpc(name, std::move(args));
    co_await call.execute();
}

// Sets archived_at to the present time; readTicketRows asks for rows where it is null, so the
// ticket leaves the active list at the next read.
QCoro::Task<> archive(KitchenFeedOptions o, QString ticketId) {
    Json values = Json::object();
    values["archived_at"] = text(isoAt(nowOf(o)));
    QueryBuilder query = clientOf(o).from(QStringLiteral("kitchen_tickets"));
    query.update(std::move(values)).eq(QStringLiteral("id"), text(ticketId));
    co_await query.execute();
}

QCoro::Task<> writeKitchenNote(KitchenFeedOptions o, QString itemId, std::optional<QString> note) {
    Json values = Json::object();
    // No note is sent as JSON null, which clears the column; an empty text is sent as a text.
    values["kitchen_note"] = note ? text(*note) : Json(nullptr);
    QueryBuilder query = clientOf(o).from(QStringLiteral("kitchen_ticket_items"));
    query.update(std::move(values)).eq(QStringLiteral("id"), text(itemId));
    co_await query.execute();
}

// One read, one list, then the stream closes; later changes are not followed. Without a usable
// store the list is empty.
QCoro::Task<> runTodayTickets(StreamSink<QList<KitchenTicketModel>> sink, KitchenFeedOptions o) {
    try {
        const std::optional<QString> current = co_await platform::backend::storeId();
        const std::optional<QString> store = rows::usableStore(current);
        if (sink.isCancelled()) co_return;
        QList<KitchenTicketModel> tickets;
        if (store) {
            // The day is that of the device's time zone, sent as UTC with the end left out: at
            // UTC+7, 5 March runs from 4 March 17:00 up to but not including 5 March 17:00. Taking
            // the start of the next day instead of adding 24 hours stays right when the clocks
            // change.
            const QDate today = QDateTime::fromMSecsSinceEpoch(nowOf(o)).date();
            const QString from = rows::isoUtc(today.startOfDay());
            const QString to = rows::isoUtc(today.addDays(1).startOfDay());
            QueryBuilder query = clientOf(o).from(QStringLiteral("kitchen_tickets"));
            // There is no filter on status or archived_at, so cancelled and archived tickets are
            // included here, unlike in the active list.
            query.select()
                .eq(QStringLiteral("store_id"), text(*store))
                .gte(QStringLiteral("sent_at"), text(from))
                .lt(QStringLiteral("sent_at"), text(to))
                .header("x-store-id", store->toUtf8());
            const QList<Json> rowsRead = co_await rows::readAll(query);
            for (const Json &row : rowsRead) tickets << KitchenTicketModel::fromMap(row);
        }
        if (sink.isCancelled()) co_return;
        sink.add(std::move(tickets));
    } catch (...) {
        sink.addError(std::current_exception());
    }
    sink.close();
}

// ---- void notices

QCoro::Task<QList<VoidNoticeModel>> fetchVoidNotices(KitchenFeedOptions o, QString store) {
    QueryBuilder query = clientOf(o).from(QStringLiteral("ban_session_void_logs"));
    query.select()
        .eq(QStringLiteral("store_id"), text(store))
        .gte(QStringLiteral("created_at"), text(isoAt(nowOf(o) - KitchenRepository::kVoidWindowMs)))
        .order(QStringLiteral("created_at"), OrderOptions{.ascending = false})
        .header("x-store-id", store.toUtf8());
    const QList<Json> rowsRead = co_await rows::readAll(query);
    qInfo().noquote() << QStringLiteral("[KitchenRepo] voidNotices fetch → %1 rows").arg(rowsRead.size());
    QList<VoidNoticeModel> notices;
    for (const Json &row : rowsRead) notices << VoidNoticeModel::fromMap(row);
    co_return notices;
}

// Only new rows trigger a read. Notices leave by age, which produces no event, so that is left to
// the poll.
std::shared_ptr<RealtimeChannel> joinVoidChannel(KitchenFeedOptions o, QString store, std::function<void()> refresh) {
    auto channel = clientOf(o).channel(QStringLiteral("void_notices_") + store);
    PostgresChangeFilter f;
    f.event = QStringLiteral("INSERT");
    f.table = QStringLiteral("ban_session_void_logs");
    f.filter = QStringLiteral("store_id=eq.") + store;
    channel->onPostgresChanges(f, [refresh](const PostgresChange &) {
        qInfo().noquote() << "[KitchenRepo] void_notice Realtime INSERT received";
        refresh();
    });
    // The status is only logged; a notice stored before the subscription is live comes with the
    // next poll.
    channel->subscribe([](ChannelStatus status, const QString &message) {
        qInfo().noquote() << "[KitchenRepo] void_notices channel status: " +
                                 platform::backend::channelStatusName(status) + " err=" + message;
    });
    return channel;
}

// No `stopped` flag is passed because the fetch makes a single read; refreshFeed drops its result
// if the listener has left.
QCoro::Task<> runVoidNotices(StreamSink<QList<VoidNoticeModel>> sink, KitchenFeedOptions o, QString store) {
    auto feed = std::make_shared<Feed<QList<VoidNoticeModel>>>();
    feed->fetch = [o, store] { return fetchVoidNotices(o, store); };
    feed->onError = [](std::exception_ptr e) {
        qInfo().noquote() << "[KitchenRepo] watchVoidNotices fetch err: " + platform::errorText(e);
    };
    const std::function<std::shared_ptr<RealtimeChannel>(std::function<void()>)> join =
        [o, store](std::function<void()> refresh) { return joinVoidChannel(o, store, refresh); };
    co_await runFeed<QList<VoidNoticeModel>>(sink, feed, o.pollIntervalMs, join);
}

} // namespace

KitchenRepository::KitchenRepository(KitchenFeedOptions options) : m_shared(std::make_shared<Shared>()) {
    m_shared->options = std::move(options);
}

// The stream captures the shared state and not `this`, so it may outlive the repository object.
platform::Stream<Tickets> KitchenRepository::watchActiveTickets() const {
    auto shared = m_shared;
    return platform::Stream<Tickets>(
        [shared](StreamSink<Tickets> sink) { runActiveTickets(sink, shared, std::nullopt); });
}

platform::Stream<Tickets> KitchenRepository::watchActiveTickets(QString storeId) const {
    auto shared = m_shared;
    return platform::Stream<Tickets>([shared, storeId](StreamSink<Tickets> sink) {
        // An empty id would match no store, so the listener gets one empty list and the stream
        // ends without a request.
        if (storeId.isEmpty()) {
            sink.add(Tickets{});
            sink.close();
            return;
        }
        runActiveTickets(sink, shared, storeId);
    });
}

// A single read outside any stream. Its flag is held by nobody else, so the read runs to its end,
// and it uses and updates the same itemCache as the streams.
QCoro::Task<Tickets> KitchenRepository::_fetchActiveTickets(QString storeId) const {
    return fetchActive(m_shared, std::move(storeId), std::make_shared<bool>(false));
}

// Not a coroutine: the arguments are built at once and the options copied into callFunction, so
// the returned task does not depend on this object.
QCoro::Task<> KitchenRepository::updateStatus(QString ticketId, QString status) const {
    Json args = Json::object();
    args["p_ticket_id"] = text(ticketId);
    args["p_status"] = text(status);
    return callFunction(m_shared->options, QStringLiteral("set_kitchen_ticket_status"), std::move(args));
}

QCoro::Task<> KitchenRepository::startTicket(QString ticketId) const {
    return updateStatus(std::move(ticketId), KitchenStatus::kCooking);
}

QCoro::Task<> KitchenRepository::doneTicket(QString ticketId) const {
    return updateStatus(std::move(ticketId), KitchenStatus::kDone);
}

// Calls a back-end function of its own instead of sending a status through updateStatus.
QCoro::Task<> KitchenRepository::reopenTicket(QString ticketId) const {
    Json args = Json::object();
    args["p_ticket_id"] = text(ticketId);
    return callFunction(m_shared->options, QStringLiteral("reopen_kitchen_ticket"), std::move(args));
}

QCoro::Task<> KitchenRepository::archiveTicket(QString ticketId) const {
    return archive(m_shared->options, std::move(ticketId));
}

QCoro::Task<> KitchenRepository::toggleItemDone(QString itemId, QString ticketId, bool done) const {
    Q_UNUSED(ticketId); // the back end finds the ticket from the item
    Json args = Json::object();
    args["p_item_id"] = text(itemId);
    // The wanted state is sent, not a request to flip it, so the caller must pass the new value.
    args["p_done"] = done;
    return callFunction(m_shared->options, QStringLiteral("toggle_kitchen_item_done"), std::move(args));
}

QCoro::Task<> KitchenRepository::setKitchenNote(QString itemId, std::optional<QString> note) const {
    return writeKitchenNote(m_shared->options, std::move(itemId), std::move(note));
}

// Copies the options only; this stream neither reads nor changes itemCache.
platform::Stream<QList<KitchenTicketModel>> KitchenRepository::watchAllTodayTickets() const {
    const KitchenFeedOptions o = m_shared->options;
    return platform::Stream<QList<KitchenTicketModel>>(
        [o](StreamSink<QList<KitchenTicketModel>> sink) { runTodayTickets(sink, o); });
}

// Returned by value, so a later refresh does not change what the caller holds.
QHash<QString, QList<KitchenTicketItemModel>> KitchenRepository::itemCache() const { return m_shared->itemCache; }

const KitchenFeedOptions &KitchenRepository::options() const { return m_shared->options; }

// Needs no repository: the stream carries its own copy of the store id and options, and each
// listener gets its own feed, channel and timer.
platform::Stream<QList<VoidNoticeModel>> watchVoidNotices(QString storeId, KitchenFeedOptions options) {
    return platform::Stream<QList<VoidNoticeModel>>(
        [storeId, options](StreamSink<QList<VoidNoticeModel>> sink) { runVoidNotices(sink, options, storeId); });
}

} // namespace app
