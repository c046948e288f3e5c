// BanRepository: sessions, their items and kitchen rounds.
#include "modules/ban/repository/BanRepository.h"

#include "core/repositories/PollingStream.h"
#include "core/repositories/RepositoryHelpers.h"
#include "modules/ban/repository/BanBackend.h"
#include "platform/async/Delay.h"
#include "platform/backend/BackendClient.h"
#include "platform/errors/AppError.h"

#include <QDateTime>
#include <QDebug>
#include <algorithm>

namespace app::ban {

using platform::backend::BackendClient;
using platform::backend::QueryBuilder;
using rows::text;
using rows::textOrNull;

namespace {

using Sessions = QHash<QString, BanSessionModel>;
using Items = QList<BanSessionItemModel>;

// Matches items not yet sent to the kitchen. The null case needs its own branch because an SQL IN
// list does not match null. Both delete functions below depend on this filter to leave other items
// alone.
const QString kUnsentFilter = QStringLiteral("kitchen_status.is.null,kitchen_status.in.(chua_gui,pending)");

// Folds no text and blank text into one case: "  no ice " becomes "no ice", while "   " becomes
// nullopt.
std::optional<QString> trimmedOrNone(const std::optional<QString> &s) {
    if (!s) return std::nullopt;
    const QString t = s->trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

// Gives the open sessions of a store keyed by table id, so a caller can look up a table directly;
// a table without an entry has no open session. With current set, the store is read anew on each
// call.
QCoro::Task<Sessions> readOpenSessions(BackendClient *client, std::optional<QString> store, bool current) {
    if (current) store = co_await detail::currentStore();
    if (!store) co_return Sessions{};
    QueryBuilder query = detail::clientOf(client).from(QStringLiteral("ban_sessions"));
    query.select()
        .eq(QStringLiteral("store_id"), text(*store))
        .eq(QStringLiteral("status"), text(QStringLiteral("open")))
        .header("x-store-id", store->toUtf8());
    const QList<Json> rowsRead = co_await rows::readAll(query);
    Sessions sessions;
    for (const Json &row : rowsRead) {
        BanSessionModel s = BanSessionModel::fromMap(row);
        // The map holds one session per table: if two open rows name the same table, the one read
        // later replaces the earlier.
        sessions.insert(s.tableId, std::move(s));
    }
    co_return sessions;
}

// The query asks for no order, so the items are sorted here by the time they were added. The sort
// is stable: items with equal times keep the order in which they were read.
QCoro::Task<Items> readItems(BackendClient *client, QString sessionId) {
    QueryBuilder query = detail::clientOf(client).from(QStringLiteral("ban_session_items"));
    query.select().eq(QStringLiteral("session_id"), text(sessionId));
    const QList<Json> rowsRead = co_await rows::readAll(query);
    Items items;
    for (const Json &row : rowsRead) items << BanSessionItemModel::fromMap(row);
    std::stable_sort(items.begin(), items.end(),
                     [](const BanSessionItemModel &a, const BanSessionItemModel &b) { return a.addedAt < b.addedAt; });
    co_return items;
}

QCoro::Task<BanSessionModel> open(BackendClient *client, QString tableId, int guestCount, int retries) {
    // Called for its check alone: opening fails here, before a request is sent, when there is no
    // usable store.
    const QString store = co_await detail::requireStore();
    Q_UNUSED(store); // the session belongs to the table's store; a member of it is checked by the back end
    Json args = Json::object();
    // The session id is made here, once, before the call. Attempts repeated inside callFunction
    // therefore carry the same id, so the back end can recognise a session it has already opened
    // instead of opening another.
    args["p_session_id"] = text(rows::newId());
    args["p_table_id"] = text(tableId);
    args["p_guest_count"] = guestCount;
    const Json answer = co_await detail::callFunction(client, QStringLiteral("open_table_session"), args, retries);
    co_return BanSessionModel::fromMap(answer);
}

QCoro::Task<> close(BackendClient *client, QString sessionId) {
    Json args = Json::object();
    args["p_session_id"] = text(sessionId);
    // Not retried: a second close of the same session is refused (409).
    co_await detail::callFunction(client, QStringLiteral("close_table_session"), args, 0);
}

// Only the target table is sent; the session keeps its id, so streams that watch its items by
// session id go on working after the move.
QCoro::Task<> transfer(BackendClient *client, QString sessionId, QString targetTableId, int retries) {
    Json args = Json::object();
    args["p_session_id"] = text(sessionId);
    args["p_target_table_id"] = text(targetTableId);
    co_await detail::callFunction(client, QStringLiteral("transfer_table_session"), args, retries);
}

// ---- adding items

std::optional<QString> textColumn(const Json &row, const char *column) {
    if (!row.contains(column) || !row[column].is_string()) return std::nullopt;
    return QString::fromStdString(row[column].get<std::string>());
}

// Tolerates gaps in the answer. A line {"product_name":"Tea","quantity":2} gives an empty item id,
// quantity 2, no note and station bep_nong. The ticket id is the one the caller sent, not one read
// back, and round keeps its default when the answer has no integer there.
KitchenRoundResult roundOf(const QString &ticketId, const Json &answer) {
    KitchenRoundResult result;
    result.ticketId = ticketId;
    if (answer.contains("round") && answer["round"].is_number_integer()) result.round = answer["round"].get<int>();
    for (const Json &l : answer.value("lines", Json::array())) {
        KitchenRoundLine line;
        line.sessionItemId = textColumn(l, "session_item_id").value_or(QString());
        line.productName = textColumn(l, "product_name").value_or(QString());
        line.quantity = l.contains("quantity") && l["quantity"].is_number() ? l["quantity"].get<double>() : 0;
        line.note = textColumn(l, "note");
        line.stationCode = textColumn(l, "station_code").value_or(QStringLiteral("bep_nong"));
        result.lines << line;
    }
    return result;
}

// Sends the items of one call as a single back-end request and lets only one such write run per
// session at a time. If two calls come for session S, the second finds S in the set and checks
// again after each lockStepMs until the first has removed it. Calls for other sessions do not
// wait. Among several waiting calls the order is not fixed.
QCoro::Task<> addItems(BackendClient *client, QList<SessionItemToAdd> items, QString sessionId,
                       BanRepository::Intervals intervals) {
    const QString store = co_await detail::requireStore();
    QSet<QString> &writes = BanRepository::_activeSessionWrites();
    while (writes.contains(sessionId)) co_await platform::delay(intervals.lockStepMs);
    // No co_await stands between the last check of the loop and this insert, so no other coroutine
    // on the thread can claim the session in between. Keep it that way when adding steps.
    writes.insert(sessionId);

    Json list = Json::array();
    for (const SessionItemToAdd &item : items) list.push_back(item.toMap());
    Json args = Json::object();
    args["p_store_id"] = text(store);
    args["p_session_id"] = text(sessionId);
    args["p_items"] = std::move(list);
    // One id for the whole call, shared by its retries, so a repeat after a lost answer can be
    // told from a new order. Calling addSessionItems again makes a new id, and the items count as
    // a new request.
    args["p_request_id"] = text(rows::newId());

    std::exception_ptr failure;
    try {
        co_await detail::callFunction(client, QStringLiteral("add_session_items"), args, intervals.retries);
    } catch (...) {
        // The exception is stored rather than passed on at once, so that success and failure both
        // go through the release below.
        failure = std::current_exception();
    }
    // Must come before the rethrow: if the id stayed in the set, later writes to this session
    // would wait forever.
    writes.remove(sessionId);
    if (failure) std::rethrow_exception(failure);
}

// The status condition is checked by the back end as part of the delete, so an item sent to the
// kitchen a moment earlier is kept even if the screen still shows it as unsent. The caller is not
// told whether a row was deleted.
QCoro::Task<> removeUnsent(BackendClient *client, QString itemId) {
    QueryBuilder query = detail::clientOf(client).from(QStringLiteral("ban_session_items"));
    query.delete_().eq(QStringLiteral("id"), text(itemId)).or_(kUnsentFilter);
    co_await query.execute();
}

QCoro::Task<> removeAllUnsent(BackendClient *client, QStringList itemIds) {
    // An empty selection is a normal no-op and sends no request.
    if (itemIds.isEmpty()) co_return;
    Json ids = Json::array();
    for (const QString &id : itemIds) ids.push_back(text(id));
    QueryBuilder query = detail::clientOf(client).from(QStringLiteral("ban_session_items"));
    // The filter applies to each row: in a mixed selection the unsent items go and the others
    // stay, without an error.
    query.delete_().in(QStringLiteral("id"), ids).or_(kUnsentFilter);
    co_await query.execute();
}

// Sends the step, not the new total, and returns the quantity the back end answers with. An answer
// without a numeric quantity gives 0.
QCoro::Task<double> changeQuantity(BackendClient *client, QString itemId, int delta) {
    Json args = Json::object();
    args["p_item_id"] = text(itemId);
    args["p_delta"] = delta;
    // Not retried: a repeated step would count twice.
    const Json answer = co_await detail::callFunction(client, QStringLiteral("change_session_item_qty"), args, 0);
    co_return answer.contains("quantity") && answer["quantity"].is_number() ? answer["quantity"].get<double>() : 0.0;
}

QCoro::Task<> writeNote(BackendClient *client, QString itemId, std::optional<QString> note) {
    Json values = Json::object();
    // A blank note is stored as null, so clearing the text field clears the column instead of
    // leaving spaces in it.
    values["note"] = textOrNull(trimmedOrNone(note));
    QueryBuilder query = detail::clientOf(client).from(QStringLiteral("ban_session_items"));
    query.update(std::move(values)).eq(QStringLiteral("id"), text(itemId));
    co_await query.execute();
}

// The ticket id is supplied by the caller, unlike the ids in open and addItems, which are made on
// the spot. A caller that repeats a failed send can thus pass the same ticket id again.
QCoro::Task<KitchenRoundResult> sendRound(BackendClient *client, QString ticketId, QString sessionId,
                                          QStringList itemIds, QString tableLabel, QString zoneLabel, int retries) {
    Json ids = Json::array();
    for (const QString &id : itemIds) ids.push_back(text(id));
    Json args = Json::object();
    args["p_ticket_id"] = text(ticketId);
    args["p_session_id"] = text(sessionId);
    args["p_item_ids"] = std::move(ids);
    args["p_table_label"] = text(tableLabel);
    args["p_zone_label"] = text(zoneLabel);
    const Json answer = co_await detail::callFunction(client, QStringLiteral("send_kitchen_round"), args, retries);
    // The lines to print or show come from the back end's answer, not from the item ids passed in.
    co_return roundOf(ticketId, answer);
}

} // namespace

platform::Stream<Sessions> BanRepository::watchActiveSessions() const {
    BackendClient *client = m_client;
    return pollingStream<Sessions>(
        [client] { return readOpenSessions(client, std::nullopt, true); }, m_intervals.sessionsMs,
        [](std::exception_ptr e) {
            qInfo().noquote() << "[BanRepository] watchActiveSessions fetch error: " + platform::errorText(e);
        });
}

platform::Stream<Sessions> BanRepository::watchActiveSessionsOf(std::optional<QString> storeId) const {
    BackendClient *client = m_client;
    // Fixed when the stream is made. If usableStore gives none, each cycle yields an empty map
    // without a request.
    const std::optional<QString> store = rows::usableStore(storeId);
    return pollingStream<Sessions>(
        [client, store] { return readOpenSessions(client, store, false); }, m_intervals.sessionsMs,
        [](std::exception_ptr e) {
            qInfo().noquote() << "[BanRepository] watchActiveSessions fetch error: " + platform::errorText(e);
        });
}

QCoro::Task<BanSessionModel> BanRepository::openSession(QString tableId, int guestCount) const {
    return open(m_client, std::move(tableId), guestCount, m_intervals.retries);
}

// The plain close, without a request id or an approval. closeNeedsApproval and closeFindsCooking
// read the reason out of its failure, and closeSessionApproved is the call that carries the
// approval.
QCoro::Task<> BanRepository::closeSession(QString sessionId) const { return close(m_client, std::move(sessionId)); }

QCoro::Task<> BanRepository::transferSession(QString sessionId, QString targetTableId) const {
    return transfer(m_client, std::move(sessionId), std::move(targetTableId), m_intervals.retries);
}

platform::Stream<Items> BanRepository::watchSessionItems(QString sessionId) const {
    BackendClient *client = m_client;
    // The session id is copied into the lambda, so the stream stays on this session and polls it
    // every itemsMs.
    return pollingStream<Items>([client, sessionId] { return readItems(client, sessionId); }, m_intervals.itemsMs,
                                [](std::exception_ptr e) {
                                    qInfo().noquote()
                                        << "[BanRepository] watchSessionItems error: " + platform::errorText(e);
                                });
}

QCoro::Task<Items> BanRepository::getSessionItems(QString sessionId) const {
    return readItems(m_client, std::move(sessionId));
}

QCoro::Task<> BanRepository::addSessionItems(QList<SessionItemToAdd> items, QString sessionId) const {
    // The intervals are passed whole and by value because addItems needs two of them, lockStepMs
    // for waiting and retries for the call, after this function has returned.
    return addItems(m_client, std::move(items), std::move(sessionId), m_intervals);
}

QCoro::Task<> BanRepository::removeSessionItem(QString itemId) const {
    return removeUnsent(m_client, std::move(itemId));
}

QCoro::Task<> BanRepository::removeSessionItems(QStringList itemIds) const {
    return removeAllUnsent(m_client, std::move(itemIds));
}

QCoro::Task<double> BanRepository::changeSessionItemQty(QString itemId, int delta) const {
    return changeQuantity(m_client, std::move(itemId), delta);
}

QCoro::Task<> BanRepository::updateItemNote(QString itemId, std::optional<QString> note) const {
    return writeNote(m_client, std::move(itemId), std::move(note));
}

QCoro::Task<KitchenRoundResult> BanRepository::sendKitchenRound(QString ticketId, QString sessionId,
                                                                QStringList itemIds, QString tableLabel,
                                                                QString zoneLabel) const {
    return sendRound(m_client, std::move(ticketId), std::move(sessionId), std::move(itemIds), std::move(tableLabel),
                     std::move(zoneLabel), m_intervals.retries);
}

} // namespace app::ban
