/*
 * Prints a store's new kitchen tickets and paid orders without anyone asking for it, by turning
 * database rows into print jobs. start() first records the existing rows as already printed, then
 * opens two realtime channels and a poll timer. Both sources hand just an id to runProcess(),
 * which reserves it in memory, claims it at the backend, reads the row and its items, builds the
 * job and prints it. A failed job is released and offered again by a later poll. Coroutines hold
 * the server through weak pointers and compare m_gen after waiting, so the server must be owned by
 * a shared_ptr before start() is called.
 */
#include "modules/bill_printer/server/PrintServer.h"

#include "modules/bill_printer/PrintFailure.h"
#include "modules/bill_printer/PrintLog.h"
#include "modules/bill_printer/dispatch/StationPrinterDispatcher.h"

#include "core/repositories/RepositoryHelpers.h"
#include "platform/async/Delay.h"
#include "platform/backend/BackendClient.h"
#include "platform/errors/AppError.h"

#include <QDebug>
#include <array>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace app::bill_printer {

using platform::backend::BackendClient;
using platform::backend::ChannelStatus;
using platform::backend::PostgresChange;

namespace {

// The printer used outside of substitutes: runProcess() knows just the PrintJobPrinter interface,
// and this class forwards the job, the station configuration and the options to the dispatcher.
class DispatcherPrinter : public PrintJobPrinter {
public:
    QCoro::Task<PrintOutcome> print(BillData job, StationPrintersState state, PrintOptions options) override {
        return StationPrinterDispatcher::printBill(std::move(job), std::move(state), std::move(options));
    }
};

// A missing key and a JSON null both give an empty string, which callers treat as no value. Other
// types are turned into their JSON text, so a numeric id 42 becomes "42" and can be compared and
// used as a set key.
QString textOf(const Json &row, const char *key) {
    const auto it = row.find(key);
    if (it == row.end() || it->is_null()) return {};
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

// Keeps "no value" apart from "empty text": an empty string in the row comes back as a set
// optional, so a caller's value_or() default applies to a missing or null column but not to an
// empty one.
std::optional<QString> optionalText(const Json &row, const char *key) {
    const auto it = row.find(key);
    if (it == row.end() || it->is_null()) return std::nullopt;
    return textOf(row, key);
}

// Accepts JSON numbers only. A number stored as text, such as "2", counts as no value and leaves
// the caller to its default.
std::optional<double> numberOf(const Json &row, const char *key) {
    const auto it = row.find(key);
    if (it == row.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

// claim() and finish() both name the job through this function, so the two calls refer to the same
// kind. runStart() compares the stored kind with "ticket" too, so the words must stay in step.
QString kindName(bool ticket) { return ticket ? QStringLiteral("ticket") : QStringLiteral("order"); }

QString statusText(ChannelStatus status, const QString &message) {
    return platform::backend::channelStatusName(status) + QStringLiteral(". Error: ") +
           (message.isEmpty() ? QStringLiteral("null") : message);
}

} // namespace

std::shared_ptr<PrintJobPrinter> stationPrintJobPrinter() { return std::make_shared<DispatcherPrinter>(); }

// Stores its arguments and starts nothing; work begins with start(). The client is kept as a plain
// pointer, so it has to outlive the server and the coroutines that copied the pointer.
PrintServer::PrintServer(BackendClient *client, QString deviceId, std::shared_ptr<PrintJobPrinter> printer,
                         std::function<StationPrintersState()> config, Options options)
    : m_client(client), m_deviceId(std::move(deviceId)), m_printer(std::move(printer)), m_config(std::move(config)),
      m_options(options) {}

PrintServer::PrintServer(BackendClient *client, QString deviceId, std::shared_ptr<PrintJobPrinter> printer,
                         std::function<StationPrintersState()> config)
    : PrintServer(client, std::move(deviceId), std::move(printer), std::move(config), Options{}) {}

PrintServer::~PrintServer() { stop(); }

int PrintServer::channelCount() const { return (m_ticketsChannel ? 1 : 0) + (m_ordersChannel ? 1 : 0); }

// Raising m_gen is what ends the work in progress: a suspended coroutine sees the changed number
// when it resumes and leaves. The printed sets and retry waits are kept. A job already handed to
// the printer is not interrupted, and runProcess() still records its result.
void PrintServer::stop() {
    ++m_gen;
    if (m_ticketsChannel) m_ticketsChannel->unsubscribe();
    if (m_ordersChannel) m_ordersChannel->unsubscribe();
    m_ticketsChannel.reset();
    m_ordersChannel.reset();
    m_timer.reset();
}

// Stops first, so that no channel or timer brings in new ids once the sets are empty. Unlike
// start(), it also forgets the retry waits and failure counts.
void PrintServer::clear() {
    stop();
    m_printedTickets.clear();
    m_printedOrders.clear();
    m_seenTickets.clear();
    m_seenOrders.clear();
    m_ticketRetries.clear();
    m_orderRetries.clear();
    m_carried.clear();
}

// stop() comes first because it raises m_gen; the number passed on then belongs to this run alone,
// and an earlier start still loading its history gives up. m_store is set before anything is read,
// since the row queries and the insert check use it.
QCoro::Task<> PrintServer::start(QString storeId) {
    stop();
    m_store = storeId;
    return runStart(weak_from_this(), m_gen, std::move(storeId));
}

// Works from a weak pointer and its own copies of the values, and takes a strong reference just
// for short blocks without a wait. A slow query therefore does not keep a discarded server alive.
QCoro::Task<> PrintServer::runStart(std::weak_ptr<PrintServer> weak, quint64 gen, QString store) {
    QDateTime started;
    int preloadLimit = 0;
    BackendClient *client = nullptr;
    {
        auto self = weak.lock();
        if (!self) co_return;
        const bool on = self->m_config().autoPrintServer;
        writePrintLog(QStringLiteral("[Setup] storeId: ") + store + QStringLiteral(", autoPrintServer: ") +
                      (on ? QStringLiteral("true") : QStringLiteral("false")));
        // With the setting off, the run ends before the sets are cleared and before subscribe(),
        // so after the stop() in start() there is neither a channel nor a timer.
        if (!on) {
            qInfo().noquote() << QStringLiteral("[PrintServer] Chế độ máy chủ in ấn (Print Server) hiện đang TẮT.");
            co_return;
        }
        self->m_printedTickets.clear();
        self->m_printedOrders.clear();
        self->m_seenTickets.clear();
        self->m_seenOrders.clear();
        self->m_carried.clear();
        // One moment separates history from new work: the preload takes rows strictly before it,
        // and poll() looks back windowSeconds from it. With a start at 10:00 and a window of 600
        // seconds, a ticket of 09:55 is returned by the poll but skipped, because the preload put
        // it in the printed set.
        self->m_startedAt = started = QDateTime::currentDateTimeUtc();
        preloadLimit = self->m_options.preloadLimit;
        client = self->m_client;
    }
    const QByteArray header = store.toUtf8();
    const QString before = rows::isoUtc(started);

    bool useClaims = false;
    {
        auto self = weak.lock();
        if (!self) co_return;
        useClaims = self->m_options.useClaims;
    }

    // Describes one table to load as history. `read` tells a query that failed from one that found
    // no rows, since `ids` is empty in both cases.
    struct Preload {
        const char *table;
        const char *timeColumn;
        bool ticket;
        const char *done;
        const char *failed;
        QStringList ids;
        bool read = false;
    };
    Preload preloads[] = {
        {"kitchen_tickets", "sent_at", true, " phieu bep lich su.", "[PrintServer Error] Loi nap phieu bep lich su: "},
        {"orders", "created_at", false, " hoa don lich su.", "[PrintServer Error] Loi nap hoa don lich su: "}};
    // Each table has its own try block, so a failure on tickets is logged and the orders are still
    // loaded.
    for (Preload &p : preloads) {
        try {
            auto query = client->from(QString::fromLatin1(p.table));
            query.select(QStringLiteral("id"))
                .header("x-store-id", header)
                .eq(QStringLiteral("store_id"), rows::text(store))
                .lt(QString::fromLatin1(p.timeColumn), rows::text(before))
                .order(QString::fromLatin1(p.timeColumn))
                .limit(preloadLimit);
            // Unpaid orders are kept out of the history. If they were included, an order open at
            // start and paid later would be skipped as already printed.
            if (!p.ticket) query.in(QStringLiteral("status"), Json::array({"paid", "completed"}));
            const Json result = co_await query.execute();
            for (const Json &row : result)
                if (const QString id = textOf(row, "id"); !id.isEmpty()) p.ids << id;
            p.read = true;
        } catch (...) {
            writePrintLog(QString::fromLatin1(p.failed) + platform::errorText(std::current_exception()));
        }
        // Checked after each query: when stop() or another start() ran in the meantime, this run
        // must not go on to fill sets that now belong to a different run.
        auto self = weak.lock();
        if (!self || self->m_gen != gen) co_return;
    }

    // Jobs a print server took and did not finish (a station failed, or that server went away) are not history:
    // they print again, without the stations already printed. So is a ticket the kitchen still waits for whose
    // print was not finished, however old.
    QSet<QString> unfinished;
    // `unfinished` holds ids of both kinds and keeps them out of the printed sets. `carried` holds
    // the tickets among them, which poll() asks for by id because they may be older than its time
    // window.
    QSet<QString> carried;
    if (useClaims) {
        try {
            auto waiting = client->from(QStringLiteral("kitchen_tickets"));
            waiting.select(QStringLiteral("id"))
                .header("x-store-id", header)
                .eq(QStringLiteral("store_id"), rows::text(store))
                .eq(QStringLiteral("status"), "cho")
                .order(QStringLiteral("sent_at"))
                .limit(preloadLimit);
            const Json waitingRows = co_await waiting.execute();
            QSet<QString> waitingIds;
            Json ids = Json::array();
            for (const Json &row : waitingRows)
                if (const QString id = textOf(row, "id"); !id.isEmpty()) waitingIds.insert(id);
            // The preloaded ids join the waiting tickets, as an open claim can belong to an order
            // or to a ticket that no longer waits. The set removes ids that occur in both lists.
            for (const Preload &p : preloads)
                for (const QString &id : p.ids) waitingIds.insert(id);
            for (const QString &id : waitingIds) ids.push_back(rows::text(id));
            // Without ids there is nothing to look up, so the claims query is left out.
            if (!ids.empty()) {
                auto claims = client->from(QStringLiteral("print_server_claims"));
                claims.select(QStringLiteral("kind,job_id"))
                    .header("x-store-id", header)
                    .eq(QStringLiteral("store_id"), rows::text(store))
                    .in(QStringLiteral("job_id"), ids)
                    .is(QStringLiteral("printed_at"), Json(nullptr));
                // A claim whose printed_at is null was taken by a server but not completed, which
                // is what makes its job unfinished here.
                const Json open = co_await claims.execute();
                for (const Json &row : open) {
                    const QString id = textOf(row, "job_id");
                    if (id.isEmpty()) continue;
                    unfinished.insert(id);
                    if (textOf(row, "kind") == QLatin1String("ticket")) carried.insert(id);
                }
            }
        } catch (...) {
            // A failure here does not stop the start. No job is then known to be unfinished, and
            // the preloaded ids all count as printed.
            writePrintLog(QStringLiteral("[PrintServer Error] Loi nap lenh in chua xong: ") +
                          platform::errorText(std::current_exception()));
        }
    }

    // The sets are filled in one go, after the last wait. From this check to subscribe() nothing
    // suspends, so the run cannot be replaced halfway.
    auto self = weak.lock();
    if (!self || self->m_gen != gen) co_return;
    for (const Preload &p : preloads) {
        if (!p.read) continue;
        QSet<QString> &set = self->printed(p.ticket ? Kind::ticket : Kind::order);
        // With preloaded ids A, B and C and an open claim on B, the printed set receives A and C,
        // and B stays available for printing.
        for (const QString &id : p.ids)
            if (!unfinished.contains(id)) set.insert(id);
        writePrintLog(QStringLiteral("[PrintServer] Da nap ") + QString::number(set.size()) +
                      QString::fromLatin1(p.done));
    }
    self->m_carried = carried;
    if (!unfinished.isEmpty())
        writePrintLog(QStringLiteral("[PrintServer] Lenh in chua xong: ") + QString::number(unfinished.size()));

    qInfo().noquote() << QStringLiteral(
                             "[PrintServer] Khởi chạy dịch vụ lắng nghe in ấn realtime (Bếp & Hóa đơn) cho store: ") +
                             store;
    // Must come after the printed sets are filled; with the timer running earlier, a poll could
    // take old rows for new ones and print them.
    self->subscribe(gen, store);
}

// Opens both channels and the timer for one run. The callbacks live on after this method returns,
// so they capture the weak pointer, the kind and the run number by value and not the locals by
// reference.
void PrintServer::subscribe(quint64 gen, const QString &store) {
    std::weak_ptr<PrintServer> weak = weak_from_this();
    const auto channelFor = [&](Kind kind) {
        const bool ticket = kind == Kind::ticket;
        auto channel =
            m_client->channel(ticket ? QStringLiteral("print_server_tickets") : QStringLiteral("print_server_orders"));
        platform::backend::PostgresChangeFilter filter;
        // Only inserts are heard. An order that is inserted unpaid and paid later causes no event
        // here; the poll finds it by its status.
        filter.event = QStringLiteral("INSERT");
        filter.table = ticket ? QStringLiteral("kitchen_tickets") : QStringLiteral("orders");
        filter.filter = QStringLiteral("store_id=eq.") + store;
        channel->onPostgresChanges(filter, [weak, kind](const PostgresChange &change) {
            if (auto self = weak.lock()) self->onInsert(kind, change);
        });
        channel->subscribe([ticket](ChannelStatus status, const QString &message) {
            writePrintLog(
                (ticket ? QStringLiteral("[WS Ticket Status] Kênh: ") : QStringLiteral("[WS Order Status] Kênh: ")) +
                statusText(status, message));
            qInfo().noquote() << (ticket ? QStringLiteral("[PrintServer] Kênh Realtime phiếu bếp: ")
                                         : QStringLiteral("[PrintServer] Kênh Realtime đơn hàng: ")) +
                                     platform::backend::channelStatusName(status) + QLatin1Char(' ') +
                                     (message.isEmpty() ? QString() : QStringLiteral("- Lỗi: ") + message);
        });
        return channel;
    };
    m_ticketsChannel = channelFor(Kind::ticket);
    m_ordersChannel = channelFor(Kind::order);

    // The first poll comes one interval after the start, not at once. stop() destroys the timer
    // and its connection with it, and the run number is compared as well before polling.
    m_timer = std::make_unique<QTimer>();
    m_timer->setInterval(m_options.pollMs);
    QObject::connect(m_timer.get(), &QTimer::timeout, [weak, gen] {
        auto self = weak.lock();
        // The returned task is not awaited; a QCoro task starts at once and runs on when its
        // handle is dropped. A slow poll can therefore overlap the next one, and the reservation
        // in runProcess() keeps the same id from being handled twice.
        if (self && self->m_gen == gen) self->poll();
    });
    m_timer->start();
}

// Takes nothing but the id from the event; runProcess() reads the row again from the database. The
// store is compared here in addition to the channel's filter, so a row of a different store is
// dropped before it is logged.
void PrintServer::onInsert(Kind kind, const PostgresChange &change) {
    const Json &row = change.record;
    if (!row.is_object() || row.empty()) return;
    if (textOf(row, "store_id") != m_store) return;
    const QString id = textOf(row, "id");
    const bool ticket = kind == Kind::ticket;
    writePrintLog((ticket ? QStringLiteral("[WS Ticket] Nhận ticket: ") : QStringLiteral("[WS Order] Nhận order: ")) +
                  id);
    if (id.isEmpty()) return;
    if (ticket)
        processTicket(id);
    else
        processOrder(id);
}

// The safety net behind the channels: it finds rows whose event did not arrive, orders paid after
// they were inserted, and failed jobs whose wait is over. Members are copied to locals before the
// first wait, because nothing keeps the server alive after that.
QCoro::Task<> PrintServer::poll() {
    std::weak_ptr<PrintServer> weak = weak_from_this();
    const quint64 gen = m_gen;
    const QString store = m_store;
    // The lower limit is tied to the start time and does not move with the clock: a start at 10:00
    // with a window of 600 seconds asks for rows after 09:50 for as long as the run lasts.
    const QDateTime from =
        (m_startedAt.isValid() ? m_startedAt : QDateTime::currentDateTimeUtc()).addSecs(-m_options.windowSeconds);
    BackendClient *client = m_client;
    const int limit = m_options.pollLimit;
    QString error;
    try {
        // Tickets are handled before orders. Both share one try block, so a failed ticket query
        // also ends this round for orders, and the next timer tick tries both again.
        const bool kinds[] = {true, false};
        for (const bool ticket : kinds) {
            auto query = client->from(ticket ? QStringLiteral("kitchen_tickets") : QStringLiteral("orders"));
            const QString timeColumn = ticket ? QStringLiteral("sent_at") : QStringLiteral("created_at");
            query.select(QStringLiteral("id"))
                .header("x-store-id", store.toUtf8())
                .eq(QStringLiteral("store_id"), rows::text(store))
                .gt(timeColumn, rows::text(rows::isoUtc(from)))
                .order(timeColumn)
                .limit(limit);
            if (ticket)
                query.eq(QStringLiteral("status"), "cho");
            else
                query.in(QStringLiteral("status"), Json::array({"paid", "completed"}));
            Json result = co_await query.execute();
            QStringList carried;
            {
                auto self = weak.lock();
                if (!self || self->m_gen != gen) co_return;
                // Copied while the server is held: m_carried can be changed by jobs that finish or
                // fail while the query below is waiting.
                if (ticket) carried = QStringList(self->m_carried.begin(), self->m_carried.end());
            }
            // Unfinished tickets of before the window, while the kitchen still waits for them.
            if (!carried.isEmpty()) {
                Json ids = Json::array();
                for (const QString &id : carried) ids.push_back(rows::text(id));
                auto waiting = client->from(QStringLiteral("kitchen_tickets"));
                waiting.select(QStringLiteral("id"))
                    .header("x-store-id", store.toUtf8())
                    .eq(QStringLiteral("store_id"), rows::text(store))
                    .in(QStringLiteral("id"), ids)
                    .eq(QStringLiteral("status"), "cho");
                const Json still = co_await waiting.execute();
                QSet<QString> kept;
                for (const Json &row : still)
                    if (const QString id = textOf(row, "id"); !id.isEmpty()) kept.insert(id);
                auto self = weak.lock();
                if (!self || self->m_gen != gen) co_return;
                self->m_carried.intersect(kept);
                // Both queries select just the id column, so comparing whole rows compares ids. A
                // carried ticket that also lies inside the window is thus added once.
                for (const Json &row : still)
                    if (!result.is_array() || std::find(result.begin(), result.end(), row) == result.end())
                        result.push_back(row);
            }
            auto self = weak.lock();
            if (!self || self->m_gen != gen) co_return;
            const Kind kind = ticket ? Kind::ticket : Kind::order;
            QStringList fresh;
            for (const Json &row : result) {
                const QString id = textOf(row, "id");
                // Skips ids that are in progress or printed, as both are in the printed set, and
                // ids whose retry time has not come yet.
                if (id.isEmpty() || self->printed(kind).contains(id) || self->retryWaits(kind, id)) continue;
                // The seen set affects logging alone. An id met before is processed again after a
                // failure, but it is not announced as newly found a second time.
                if (!self->seen(kind).contains(id)) fresh << id;
                if (ticket)
                    self->processTicket(id);
                else
                    self->processOrder(id);
            }
            // Without new ids the round stays silent, and the loop goes on to the next table.
            if (fresh.isEmpty()) continue;
            writePrintLog((ticket ? QStringLiteral("[Polling Tickets] Tìm thấy ")
                                  : QStringLiteral("[Polling Orders] Tìm thấy ")) +
                          QString::number(result.size()) +
                          (ticket ? QStringLiteral(" tickets.") : QStringLiteral(" orders.")));
            for (const QString &id : fresh) {
                self->seen(kind).insert(id);
                writePrintLog((ticket ? QStringLiteral("[Polling Ticket] Phát hiện ticket chưa in: ")
                                      : QStringLiteral("[Polling Order] Phát hiện order chưa in: ")) +
                              id);
                qInfo().noquote()
                    << (ticket ? QStringLiteral("[PrintServer Polling] Phát hiện phiếu bếp chưa in qua WebSocket: ")
                               : QStringLiteral("[PrintServer Polling] Phát hiện đơn hàng chưa in qua WebSocket: ")) +
                           id;
            }
        }
        // A successful round forgets the last error, so the same error is logged again if it
        // returns later.
        if (auto self = weak.lock()) self->m_lastPollError.clear();
        co_return;
    } catch (...) {
        error = platform::errorText(std::current_exception());
    }
    auto self = weak.lock();
    // During an outage the same message would come with each tick. Three failed rounds in a row
    // with the same text write one log line.
    if (self && self->m_lastPollError == error) co_return;
    if (self) self->m_lastPollError = error;
    writePrintLog(QStringLiteral("[Polling ERROR] Lỗi quét db: ") + error);
    qInfo().noquote() << QStringLiteral("[PrintServer Polling] Lỗi quét dữ liệu in: ") + error;
}

// Ties the job to the run that is current at the time of the call; if the server is stopped before
// the print begins, the job notices the changed number and ends.
QCoro::Task<> PrintServer::processTicket(QString ticketId) {
    return runProcess(weak_from_this(), m_gen, Kind::ticket, std::move(ticketId));
}

QCoro::Task<> PrintServer::processOrder(QString orderId) {
    return runProcess(weak_from_this(), m_gen, Kind::order, std::move(orderId));
}

// Asked by poll() before it offers an id. An id without an entry does not wait, and an entry whose
// time has passed stays in the map, so its failure count goes on growing if the next attempt fails
// too.
bool PrintServer::retryWaits(Kind kind, const QString &id) const {
    const QHash<QString, Retry> &map = kind == Kind::ticket ? m_ticketRetries : m_orderRetries;
    const auto it = map.find(id);
    return it != map.end() && QDateTime::currentMSecsSinceEpoch() < it->notBefore;
}

// Undoes the reservation made in runProcess(), so the poll may offer the id again. With retryLater
// false, neither the failure count nor the waiting time changes.
void PrintServer::release(Kind kind, const QString &id, bool retryLater) {
    printed(kind).remove(id);
    if (!retryLater) return;
    Retry &r = retries(kind)[id];
    ++r.failures;
    // The wait doubles with each failure up to a ceiling. With a start of 5000 ms and a maximum of
    // 60000 ms the waits are 5000, 10000, 20000, 40000 and then 60000. The limit is applied to the
    // double, before the conversion to an integer, so a long series of failures cannot overflow.
    const double wait = std::min<double>(m_options.retryMaxMs, m_options.retryStartMs * std::pow(2.0, r.failures - 1));
    r.notBefore = QDateTime::currentMSecsSinceEpoch() + qint64(wait);
}

// A lookup by "id" asks for at most one row, so its callers test for an object. A lookup by
// another column returns a list, as stableItems() expects. The members are used through `this`, so
// the caller must hold the server while it awaits the result.
QCoro::Task<Json> PrintServer::read(QString table, QString columns, QString column, QString value) const {
    auto query = m_client->from(table);
    query.select(columns).header("x-store-id", m_store.toUtf8()).eq(column, rows::text(value));
    if (column == QLatin1String("id")) query.maybeSingle();
    co_return co_await query.execute();
}

QCoro::Task<PrintServer::ReceiptExtras> PrintServer::receiptExtras(Json order) const {
    // Each part is best effort: a receipt without the cashier's name still prints.
    ReceiptExtras extras;
    try {
        auto query = m_client->from(QStringLiteral("app_settings"));
        query.select(QStringLiteral("key,value"))
            .header("x-store-id", m_store.toUtf8())
            .eq(QStringLiteral("store_id"), rows::text(m_store))
            .in(QStringLiteral("key"), Json::array({"shop_name", "shop_address", "shop_phone"}));
        const Json settings = co_await query.execute();
        if (settings.is_array())
            for (const Json &setting : settings) {
                const QString value = textOf(setting, "value").trimmed();
                // A blank setting leaves its field unset, so the defaults further on still apply,
                // such as the store's own name in place of shop_name.
                if (value.isEmpty()) continue;
                // The query asks for three keys, so a key that is neither the name nor the address
                // is the phone.
                const QString key = textOf(setting, "key");
                (key == QLatin1String("shop_name")      ? extras.shopName
                 : key == QLatin1String("shop_address") ? extras.address
                                                        : extras.phone) = value;
            }
    } catch (...) {
        writePrintLog(QStringLiteral("[Process Order] Không đọc được địa chỉ quán: ") +
                      platform::errorText(std::current_exception()));
    }
    // The cashier (staff_id) and the waiter who served the table (waiter_id): members' display names.
    const std::array<std::pair<const char *, std::optional<QString> *>, 2> members{
        {{"staff_id", &extras.cashierName}, {"waiter_id", &extras.waiterName}}};
    // A name takes two steps: the member row gives the user id, and that account gives the display
    // name. Each person has a separate try block, so a failed lookup of the cashier does not cost
    // the waiter's name.
    for (const auto &[column, target] : members) {
        const QString memberId = textOf(order, column);
        if (memberId.isEmpty() || !rows::isRowId(memberId)) continue;
        try {
            const Json member = co_await read(QStringLiteral("store_members"), QStringLiteral("user_id"),
                                              QStringLiteral("id"), memberId);
            const QString user = member.is_object() ? textOf(member, "user_id") : QString();
            if (!user.isEmpty()) {
                const Json account = co_await read(QStringLiteral("user_accounts"), QStringLiteral("display_name"),
                                                   QStringLiteral("id"), user);
                const QString name = account.is_object() ? textOf(account, "display_name").trimmed() : QString();
                if (!name.isEmpty()) *target = name;
            }
        } catch (...) {
            writePrintLog(QStringLiteral("[Process Order] Không đọc được tên nhân viên: ") +
                          platform::errorText(std::current_exception()));
        }
    }
    co_return extras;
}

// Reads the items until two reads in a row are equal, so that a job whose items are still being
// written is not printed half complete. If the reads give 1, 3 and 3 items, the third equals the
// second and the loop stops. After itemReadsMax reads the latest result is used, even if it still
// differed.
QCoro::Task<QList<Json>> PrintServer::stableItems(quint64 gen, QString table, QString column, QString id) {
    std::weak_ptr<PrintServer> weak = weak_from_this();
    const int settle = m_options.settleMs;
    const int reads = m_options.itemReadsMax;
    Json previous = co_await read(table, QStringLiteral("*"), column, id);
    for (int i = 1; i < reads; ++i) {
        co_await platform::delay(settle);
        auto self = weak.lock();
        // Throws instead of returning what was read so far, as the caller would take a returned
        // list for the complete one. The exception leads runProcess() to its failure path, which
        // also reports the open claim.
        if (!self || self->m_gen != gen) throw platform::AppError(QStringLiteral("Máy chủ in đã dừng"));
        const Json next = co_await self->read(table, QStringLiteral("*"), column, id);
        if (next == previous) break;
        previous = next;
    }
    QList<Json> items;
    if (previous.is_array())
        for (const Json &row : previous) items << row;
    co_return items;
}

// Asks the backend whether this device may print the job. With claims turned off it answers
// "claimed" without a request, so runProcess() needs no separate path for a single server.
QCoro::Task<PrintServer::Claim> PrintServer::claim(Kind kind, QString id) {
    if (!m_options.useClaims) co_return Claim{QStringLiteral("claimed"), {}};
    Json args = Json::object();
    args["p_store_id"] = rows::text(m_store);
    args["p_kind"] = rows::text(kindName(kind == Kind::ticket));
    args["p_job_id"] = rows::text(id);
    args["p_device_id"] = rows::text(m_deviceId);
    args["p_lease_seconds"] = m_options.leaseSeconds;
    auto call = m_client->rpc(QStringLiteral("claim_print_job"), args);
    call.header("x-store-id", m_store.toUtf8());
    const Json answer = co_await call.execute();
    Claim c;
    // An answer without a status gives an empty text. runProcess() treats that like a job held
    // elsewhere: it does not print and tries later.
    c.status = textOf(answer, "status");
    if (answer.contains("stations_done") && answer["stations_done"].is_array())
        for (const Json &s : answer["stations_done"])
            if (s.is_string()) c.stationsDone << QString::fromStdString(s.get<std::string>());
    co_return c;
}

// Reports the result of a claimed job: the stations printed in this attempt and whether the job is
// complete. Errors from the request are logged and not passed on. An exception after a successful
// print would otherwise reach the failure path in runProcess() and put a printed job up for retry.
QCoro::Task<> PrintServer::finish(Kind kind, QString id, QStringList stationsDone, bool printedAll) {
    if (!m_options.useClaims) co_return;
    Json done = Json::array();
    for (const QString &s : stationsDone) done.push_back(s.toStdString());
    Json args = Json::object();
    args["p_store_id"] = rows::text(m_store);
    args["p_kind"] = rows::text(kindName(kind == Kind::ticket));
    args["p_job_id"] = rows::text(id);
    args["p_device_id"] = rows::text(m_deviceId);
    args["p_stations_done"] = done;
    args["p_printed"] = printedAll;
    try {
        auto call = m_client->rpc(QStringLiteral("finish_print_job"), args);
        call.header("x-store-id", m_store.toUtf8());
        co_await call.execute();
    } catch (...) {
        writePrintLog(QStringLiteral("[PrintServer Error] Lỗi ghi trạng thái in ") + id + QStringLiteral(": ") +
                      platform::errorText(std::current_exception()));
    }
}

// Carries one job from its id to paper. The order matters: reserve in memory, read the row, claim,
// read the items, print, report. The early exits differ in whether they release the id: a job
// printed elsewhere stays reserved, while a missing, unpaid, busy or empty one is released.
QCoro::Task<> PrintServer::runProcess(std::weak_ptr<PrintServer> weak, quint64 gen, Kind kind, QString id) {
    const bool ticket = kind == Kind::ticket;
    const QString tag = ticket ? QStringLiteral("[Process Ticket] ") : QStringLiteral("[Process Order] ");
    const QString noun = ticket ? QStringLiteral("Ticket ") : QStringLiteral("Order ");
    int settle = 0;
    {
        auto self = weak.lock();
        if (!self || self->m_gen != gen) co_return;
        if (self->printed(kind).contains(id)) {
            writePrintLog(tag + noun + id +
                          (ticket ? QStringLiteral(" đã được in. Bỏ qua.") : QStringLiteral(" đã in. Bỏ qua.")));
            co_return;
        }
        // The id is entered before printing, as a reservation. There is no wait between the check
        // above and this line, so an event and a poll that bring the same id cannot both get past
        // it.
        self->printed(kind).insert(id);
        writePrintLog(tag + QStringLiteral("Đang tải chi tiết cho ") +
                      (ticket ? QStringLiteral("ticket: ") : QStringLiteral("order: ")) + id);
        qInfo().noquote() << (ticket ? QStringLiteral("[PrintServer] Xử lý phiếu bếp mới: ") + id +
                                           QStringLiteral(". Đang tải chi tiết món...")
                                     : QStringLiteral("[PrintServer] Xử lý đơn hàng mới: ") + id +
                                           QStringLiteral(". Đang tải chi tiết để in bill thanh toán..."));
        settle = self->m_options.settleMs;
    }

    // Declared outside the try block because the failure path needs them: `claimed` tells whether
    // there is a claim to report on, and `printedNow` which stations already have their paper.
    bool claimed = false;
    QStringList printedNow;
    QString jobName = id.left(8).toUpper(); // the job's code once it is built
    QString error;
    // To be called after each wait before the server is used again. It gives null both when the
    // server is gone and when it was stopped or restarted.
    const auto alive = [&]() -> std::shared_ptr<PrintServer> {
        auto self = weak.lock();
        if (!self || self->m_gen != gen) return nullptr;
        return self;
    };
    try {
        co_await platform::delay(settle);
        auto self = alive();
        if (!self) co_return;
        const Json row = co_await self->read(ticket ? QStringLiteral("kitchen_tickets") : QStringLiteral("orders"),
                                             QStringLiteral("*"), QStringLiteral("id"), id);
        if (!(self = alive())) co_return;
        if (!row.is_object()) {
            writePrintLog(tag + QStringLiteral("Không tìm thấy ") +
                          (ticket ? QStringLiteral("ticket: ") : QStringLiteral("order: ")) + id +
                          QStringLiteral(" trên DB. Rollback."));
            // The id is released with a wait, so a row that cannot be read yet is tried again when
            // a poll lists it.
            self->release(kind, id, true);
            co_return;
        }
        if (!ticket) {
            // A missing or empty status counts as "open", so such an order is not printed.
            const QString status = textOf(row, "status").isEmpty() ? QStringLiteral("open") : textOf(row, "status");
            writePrintLog(tag + QStringLiteral("Order status: ") + status);
            if (status != QLatin1String("paid") && status != QLatin1String("completed")) {
                writePrintLog(tag + QStringLiteral("Đơn hàng ") + id + QStringLiteral(" chưa thanh toán (status=") +
                              status + QStringLiteral("). Bỏ qua."));
                qInfo().noquote() << QStringLiteral("[PrintServer] Đơn hàng ") + id +
                                         QStringLiteral(" chưa được thanh toán (status=") + status +
                                         QStringLiteral("). Bỏ qua.");
                // Released: the poll prints it once it is paid.
                self->release(kind, id, false);
                co_return;
            }
        }

        // The claim comes after the status check, so an unpaid order does not take one.
        const Claim c = co_await self->claim(kind, id);
        if (!(self = alive())) co_return;
        if (c.status == QLatin1String("printed")) {
            writePrintLog(tag + noun + id + QStringLiteral(" đã được in trên thiết bị khác. Bỏ qua."));
            // The id stays in the printed set, so this device does not ask again during the run.
            self->m_carried.remove(id);
            co_return;
        }
        if (c.status != QLatin1String("claimed")) {
            writePrintLog(tag + noun + id + QStringLiteral(" đang được in trên thiết bị khác."));
            // Another device has the job, but it may not finish it. Releasing the id lets this
            // device ask again after the wait.
            self->release(kind, id, true);
            co_return;
        }
        // Set before the items are read, because stableItems() can throw and the failure path must
        // then report the claim.
        claimed = true;

        const QList<Json> items = co_await self->stableItems(
            gen, ticket ? QStringLiteral("kitchen_ticket_items") : QStringLiteral("order_items"),
            ticket ? QStringLiteral("ticket_id") : QStringLiteral("order_id"), id);
        if (!(self = alive())) {
            co_return;
        }
        if (items.isEmpty()) {
            writePrintLog(tag + noun + id + QStringLiteral(" trống món (itemsData empty). Rollback."));
            const QStringList none;
            // The claim is reported as not printed before the id is released. Otherwise a poll
            // could start the job again while the old claim is still being written.
            co_await self->finish(kind, id, none, false);
            if ((self = alive())) self->release(kind, id, true);
            co_return;
        }

        BillData job;
        if (ticket) {
            job = ticketJob(row, items);
        } else {
            const Json store = co_await self->read(QStringLiteral("stores"), QStringLiteral("name"),
                                                   QStringLiteral("id"), self->m_store);
            if (!(self = alive())) co_return;
            const QString sourceType = textOf(row, "source_type");
            const QString sourceId = textOf(row, "source_id");
            writePrintLog(tag + QStringLiteral("sourceType: ") + sourceType + QStringLiteral(", sourceId: ") +
                          sourceId);
            // This default stays when the order does not come from a table, when the table is not
            // found, or when it has neither a name nor a label.
            QString table = QStringLiteral("Mang về");
            if ((sourceType == QLatin1String("table") || sourceType == QLatin1String("ban")) && !sourceId.isEmpty() &&
                rows::isRowId(sourceId)) {
                const Json t = co_await self->read(QStringLiteral("ban_dining_tables"), QStringLiteral("name,label"),
                                                   QStringLiteral("id"), sourceId);
                if (!(self = alive())) co_return;
                if (t.is_object()) {
                    const QString name = textOf(t, "name").isEmpty() ? textOf(t, "label") : textOf(t, "name");
                    if (!name.isEmpty()) table = name;
                }
            }
            // The shop name on the receipt comes from the shop_name setting, else from the store
            // row, else from a fixed default.
            const QString shop = store.is_object() && !textOf(store, "name").isEmpty() ? textOf(store, "name")
                                                                                       : QStringLiteral("VELICO POS");
            const ReceiptExtras extras = co_await self->receiptExtras(row);
            if (!(self = alive())) co_return;
            job = orderJob(row, items, extras.shopName.value_or(shop), table, extras);
        }

        // Used in the failure notice: a ticket with code "Bep-2" at table "A5" is reported as
        // "Bep-2 (A5)", which is easier to recognise than the start of its id.
        jobName = job.code;
        if (ticket && job.tableLabel) jobName += QStringLiteral(" (") + *job.tableLabel + QLatin1Char(')');
        writePrintLog(tag + (ticket ? QStringLiteral("Đẩy in: ") : QStringLiteral("Đẩy in hoá đơn: ")) + job.code +
                      QStringLiteral(". Bàn: ") + job.tableLabel.value_or(QString()) + QStringLiteral(", số món: ") +
                      QString::number(job.items.size()));
        qInfo().noquote() << (ticket ? QStringLiteral("[PrintServer] Bắt đầu đẩy in phiếu bếp ")
                                     : QStringLiteral("[PrintServer] Bắt đầu đẩy in hoá đơn thanh toán ")) +
                                 job.code + QStringLiteral("...");
        PrintOptions options;
        options.onlyKitchen = ticket;
        options.onlyReceipt = !ticket;
        options.allowDialog = false;
        // Stations that printed in an earlier attempt are left out, so a retry does not give them
        // the same paper twice.
        options.skipStations = c.stationsDone;
        std::shared_ptr<PrintJobPrinter> printer = self->m_printer;
        const StationPrintersState state = self->m_config();
        // Printing may take long, so the server is let go first. The local shared_ptr keeps the
        // printer alive, and the configuration is a snapshot: a change made during printing
        // applies from the next job on.
        self.reset();
        const PrintOutcome outcome = co_await printer->print(job, state, options);
        // Taken before the result is judged. If station A printed and B failed, the failure path
        // still reports A, and the retry then needs to print just B.
        printedNow = outcome.printedStations();
        // Tests for the server alone and not for the run number: paper that came out after a
        // stop() must still be recorded, or the job would look unfinished.
        auto after = weak.lock();
        if (!after) co_return;
        // A partly failed print joins the same path as an exception, so that reporting, releasing
        // and the notice are written once.
        if (!outcome.ok()) throw platform::AppError(outcome.failureText());
        co_await after->finish(kind, id, printedNow, true);
        if ((after = weak.lock())) {
            after->retries(kind).remove(id);
            after->m_carried.remove(id);
        }
        writePrintLog(tag + (ticket ? QStringLiteral("In thành công!") : QStringLiteral("In hoá đơn thành công!")));
        qInfo().noquote() << (ticket ? QStringLiteral("[PrintServer] Đã đẩy in thành công!")
                                     : QStringLiteral("[PrintServer] Đã đẩy in hoá đơn thành công!"));
        co_return;
    } catch (...) {
        // C++ does not allow co_await inside a catch block, so the text is saved here and the
        // claim is reported after the block.
        error = platform::errorText(std::current_exception());
        writePrintLog(
            ticket ? QStringLiteral("[Process Ticket ERROR] Lỗi in ticket ") + id + QStringLiteral(": ") + error
                   : QStringLiteral("[Process Order ERROR] Lỗi in hoá đơn ") + id + QStringLiteral(": ") + error);
        qInfo().noquote() << (ticket ? QStringLiteral("[PrintServer] Lỗi xử lý in bếp: ")
                                     : QStringLiteral("[PrintServer] Lỗi xử lý in hoá đơn: ")) +
                                 error;
    }
    // A failure: what printed is kept with the claim, which is released; the job is retried later. The device
    // says so the first time.
    auto self = weak.lock();
    if (!self) co_return;
    // Awaited before release(): while the id is still reserved, no poll can claim the job again
    // before this report is done.
    if (claimed) co_await self->finish(kind, id, printedNow, false);
    if (!(self = weak.lock())) co_return;
    self->release(kind, id, true);
    if (ticket) self->m_carried.insert(id); // offered again while the kitchen waits, however many come after it
    // release() has just raised the count, so 1 means the first failure of this job. Later retries
    // fail without a new notice until a success removes the entry.
    if (self->retries(kind).value(id).failures == 1 && self->m_failureNotice)
        self->m_failureNotice(ticket ? kitchenPrintFailure(jobName, error) : receiptPrintFailure(jobName, error));
}

// Turns an item's options into one printed line. A topping named "Egg" with qty 2, followed by the
// text "Less spicy", gives "+ Thêm món: +Egg ×2, Less spicy". Text that does not parse, or is not
// an array, is returned unchanged, so a plain kitchen note passes through. Empty input, "[]" and a
// list without usable entries give no line.
std::optional<QString> PrintServer::optionsLine(const QString &options) {
    if (options.isEmpty() || options == QLatin1String("[]")) return std::nullopt;
    Json parsed;
    try {
        parsed = velico::parseJson(options.toUtf8());
    } catch (...) {
        return options;
    }
    if (!parsed.is_array()) return options;
    QStringList parts;
    for (const Json &e : parsed) {
        QString part;
        if (e.is_object()) {
            part = textOf(e, "name");
            if (textOf(e, "type") == QLatin1String("topping")) {
                part = QStringLiteral("+") + part;
                // A missing quantity counts as 1, and a fraction is cut off. The "×" part is
                // written from 2 upwards.
                const int qty = numberOf(e, "qty") ? int(*numberOf(e, "qty")) : 1;
                if (qty >= 2) part += QStringLiteral(" ×") + QString::number(qty);
            }
        } else {
            part = e.is_string() ? QString::fromStdString(e.get<std::string>()) : QString::fromStdString(e.dump());
        }
        if (!part.isEmpty()) parts << part;
    }
    if (parts.isEmpty()) return std::nullopt;
    return QStringLiteral("+ Thêm món: ") + parts.join(QStringLiteral(", "));
}

// Builds the kitchen job from the ticket and its items without further queries. Prices are set to
// zero and no totals are filled in.
BillData PrintServer::ticketJob(const Json &ticket, const QList<Json> &items) {
    BillData job;
    job.shopName = QStringLiteral("VELICO POS");
    job.address = QString();
    job.phone = QString();
    const std::optional<double> round = numberOf(ticket, "round");
    // A ticket of round 3 gets the code "Bep-3"; without a round it is "Bep-1". The code is thus
    // not unique, and retries and claims go by the row id instead.
    job.code = QStringLiteral("Bep-") + QString::number(round ? qint64(*round) : 1);
    // The time of building the job, not the time the ticket was sent, so a retried ticket carries
    // the later time.
    job.time = QDateTime::currentDateTime();
    job.tableLabel = optionalText(ticket, "table_label").value_or(QStringLiteral("Mang về"));
    job.zoneLabel = optionalText(ticket, "zone_label");
    job.note = QString();
    job.type = BillType::kitchen;
    job.staffName = optionalText(ticket, "note").value_or(QString());
    for (const Json &row : items) {
        BillItem item;
        item.name = optionalText(row, "product_name").value_or(textOf(row, "name"));
        const std::optional<double> qty = numberOf(row, "quantity") ? numberOf(row, "quantity") : numberOf(row, "qty");
        // Kitchen quantities are cut to whole numbers, 2.7 to 2, while orderJob() keeps the
        // fraction.
        item.qty = qty ? std::trunc(*qty) : 1;
        item.unitPrice = 0;
        item.stationCode = optionalText(row, "station_code").value_or(QStringLiteral("bep_nong"));
        QStringList note;
        // kitchen_note is read just when modifiers_json is missing or null; the two are not
        // combined.
        const std::optional<QString> options = optionalText(row, "modifiers_json") ? optionalText(row, "modifiers_json")
                                                                                   : optionalText(row, "kitchen_note");
        if (options)
            if (const std::optional<QString> line = optionsLine(*options)) note << *line;
        const QString free = textOf(row, "free_note").trimmed();
        if (!free.isEmpty()) note << QStringLiteral("Ghi chú: ") + free;
        // Options and free note go on separate lines. Without either, the note stays unset instead
        // of becoming an empty text.
        if (!note.isEmpty()) item.note = note.join(QLatin1Char('\n'));
        job.items << item;
    }
    return job;
}

// Builds the receipt from the order, its items and the names looked up by runProcess(). Being free
// of queries, it cannot suspend, and whatever could not be found arrives here already replaced by
// a default or left unset.
BillData PrintServer::orderJob(const Json &order, const QList<Json> &items, const QString &shopName,
                               const QString &tableLabel, const ReceiptExtras &extras) {
    BillData job;
    job.shopName = shopName;
    job.address = extras.address;
    job.phone = extras.phone;
    job.staffName = extras.cashierName;
    job.waiterName = extras.waiterName;
    if (const QString method = textOf(order, "payment_method"); !method.isEmpty()) job.paymentMethod = method;
    // Less than one point leaves the field unset; 12.9 points become 12. The upper limit fits a
    // 32-bit int, so the conversion cannot overflow.
    if (const std::optional<double> points = numberOf(order, "loyalty_pts_earned"); points && *points >= 1)
        job.pointsEarned = int(std::min(std::trunc(*points), 2.0e9));
    // The number the books use; an order without one prints its id's first characters.
    job.code = textOf(order, "order_number").trimmed();
    if (job.code.isEmpty()) job.code = textOf(order, "id").left(8).toUpper();
    job.time = QDateTime::currentDateTime();
    job.tableLabel = tableLabel;
    const double total = numberOf(order, "total").value_or(0);
    job.total = total;
    // An order without a subtotal shows its total there: with just a total of 90000, the subtotal
    // is 90000 and the discount 0.
    job.subtotal = numberOf(order, "subtotal").value_or(total);
    job.discount = numberOf(order, "discount").value_or(0);
    job.note = optionalText(order, "note").value_or(QString());
    job.type = BillType::receipt;
    for (const Json &row : items) {
        BillItem item;
        item.name = textOf(row, "name");
        // Here `name` comes first and product_name is the fallback, the reverse of ticketJob().
        // The test is for empty text, so a blank name falls back as well.
        if (item.name.isEmpty()) item.name = textOf(row, "product_name");
        const std::optional<double> qty = numberOf(row, "quantity") ? numberOf(row, "quantity") : numberOf(row, "qty");
        item.qty = qty.value_or(1);
        item.unitPrice = numberOf(row, "unit_price").value_or(0);
        item.note = optionalText(row, "note");
        item.stationCode = QStringLiteral("thu_ngan");
        job.items << item;
    }
    return job;
}

} // namespace app::bill_printer
