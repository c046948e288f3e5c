#pragma once
// The table service's access to the back end: zones and tables, sessions and their items, kitchen rounds, the
// void audit trail, and the options and toppings of a product. It keeps no state of its own apart from the
// per-session write lock shared by all instances; every call reads the current store anew (the "…Of" streams
// take the store from their caller instead, so a cell follows the session's store exactly).
//
// Live lists are polling streams (zones 15 s, tables 12 s, open sessions 8 s, a session's items 5 s, a
// product's options 30 s). A failed read prints "[BanRepository] …" and is reported on the stream as an error,
// never as an empty list; the next good read brings the list back.
//
// Writes that must not interleave are back-end functions, one transaction each: opening a table (two devices
// get one session), adding items (merged into the unsent line that matches, under the session's lock), sending
// a round (numbered after the session's tickets; a line goes into one ticket only), transferring a table
// (only onto a shown, free table) and the cancellations below.
// A call that times out is sent again with the same ids, so a retry never doubles anything. Sessions and sent
// lines change only through these functions; direct writes are left for a line's note and removing unsent lines.
#include "modules/ban/models/BanSessionItemModel.h"
#include "modules/ban/models/BanSessionModel.h"
#include "modules/ban/models/BanTableModel.h"
#include "modules/ban/models/BanZoneModel.h"
#include "platform/async/Stream.h"

#include <velico/Json.h>

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>

namespace platform::backend {
class BackendClient;
}

namespace app::ban {

// The takeaway zone and table: the fixed ids older rows carry, and each store's own ids (UUID v5 of
// the store id in the namespace of the fixed id), which zone lists leave out as well.
inline const QString kTakeawayZoneId = QStringLiteral("00000000-0000-0000-0001-000000000001");
inline const QString kTakeawayTableId = QStringLiteral("00000000-0000-0000-0001-000000000002");
QString takeawayZoneIdOf(const QString &storeId);
QString takeawayTableIdOf(const QString &storeId);

struct TakeawayTable {
    QString zoneId;
    QString tableId;
};

// One item for addSessionItems, as the add-items sheet builds it.
struct SessionItemToAdd {
    QString productId;
    QString productName;
    double price = 0; // unit price with options and toppings
    double quantity = 1;
    std::optional<QString> note;          // trimmed; none when blank
    std::optional<QString> modifiersJson; // none when no options or toppings

    // {productId, productName, price, quantity, note, modifiersJson}
    Json toMap() const;
};

// What a cancellation or a decrease wrote: its audit row's id (the request id), the amount and the approver.
struct VoidOutcome {
    QString id;
    double amount = 0;
    QString approvedById;
    QString approvedByName;

    static VoidOutcome fromMap(const Json &answer);
};

// A line of a round as the back end wrote it.
struct KitchenRoundLine {
    QString sessionItemId;
    QString productName;
    double quantity = 0;
    std::optional<QString> note;
    QString stationCode;
};

// The round written by sendKitchenRound; no round when no listed line was still unsent.
struct KitchenRoundResult {
    QString ticketId;
    std::optional<int> round;
    QList<KitchenRoundLine> lines;
};

// Whether closeSession was refused because the session holds dishes nobody paid or cancelled: closing it is a
// table cancellation and needs a manager's approval (closeSessionApproved).
bool closeNeedsApproval(std::exception_ptr error);
// Whether that refusal says the kitchen has started one of those dishes: the close then needs the responsibility
// commitment too, as cancelling the table does.
bool closeFindsCooking(std::exception_ptr error);

// The repository's waits (tests shorten them).
struct BanRepositoryIntervals {
    int zonesMs = 15000;
    int tablesMs = 12000;
    int sessionsMs = 8000;
    int itemsMs = 5000;
    int modifiersMs = 30000;
    int lockStepMs = 100; // wait step of the per-session write lock
    int retries = 2;      // extra tries of a back-end function whose answer was lost
};

class BanRepository {
public:
    using Intervals = BanRepositoryIntervals;

    // `client` null: the shared client.
    explicit BanRepository(platform::backend::BackendClient *client = nullptr, Intervals intervals = {});

    const Intervals &intervals() const { return m_intervals; }

    // ---- zones and tables (no store: empty lists without a request; writes send the record's store)
    // Active zones, highest sort_order first (none last), without the takeaway zone.
    QCoro::Task<QList<BanZoneModel>> getZones() const;
    platform::Stream<QList<BanZoneModel>> watchZones() const;
    platform::Stream<QList<BanZoneModel>> watchZonesOf(std::optional<QString> storeId) const;
    QCoro::Task<> upsertZone(BanZoneModel zone) const;
    QCoro::Task<> updateZoneName(QString zoneId, QString name) const;
    QCoro::Task<> deactivateZone(QString zoneId) const;
    // Active tables as the back end gives them (the takeaway table included).
    QCoro::Task<QList<BanTableModel>> getAllTables() const;
    // The same in natural name order.
    platform::Stream<QList<BanTableModel>> watchAllTables() const;
    platform::Stream<QList<BanTableModel>> watchAllTablesOf(std::optional<QString> storeId) const;
    QCoro::Task<> upsertTable(BanTableModel table) const;
    QCoro::Task<> deactivateTable(QString tableId) const;
    // The current store's takeaway zone and table, written when missing. Fails with "Chưa chọn quán".
    QCoro::Task<TakeawayTable> ensureTakeawayTable() const;

    // ---- sessions and items
    // Table id → its open session.
    platform::Stream<QHash<QString, BanSessionModel>> watchActiveSessions() const;
    platform::Stream<QHash<QString, BanSessionModel>> watchActiveSessionsOf(std::optional<QString> storeId) const;
    // The table's open session, or a new one (the opener is the signed-in member). Fails with "Chưa chọn quán".
    QCoro::Task<BanSessionModel> openSession(QString tableId, int guestCount) const;
    // Closes an open session (the floor's forced close); the back end records the caller and the stored lines'
    // amount. A session no longer open is refused ("Bàn này đã được thanh toán hoặc huỷ trên thiết bị khác."); a
    // table's session holding dishes nobody paid or cancelled is refused too (`closeNeedsApproval`).
    QCoro::Task<> closeSession(QString sessionId) const;
    // The forced close of a session holding such dishes: written as a cancelled table (see cancelTableSession),
    // approved as one, with the back end's reason for a forced close. `commitment`: the responsibility text a
    // table the kitchen has started needs (refused without it); the record's reason begins with it.
    QCoro::Task<VoidOutcome> closeSessionApproved(QString requestId, QString sessionId,
                                                  std::optional<QString> approvalId,
                                                  std::optional<QString> commitment = std::nullopt) const;
    QCoro::Task<> transferSession(QString sessionId, QString targetTableId) const;
    // The session's items, oldest first.
    platform::Stream<QList<BanSessionItemModel>> watchSessionItems(QString sessionId) const;
    // The same, read once now (a question about a line asks its current state, which the poll may not have yet).
    QCoro::Task<QList<BanSessionItemModel>> getSessionItems(QString sessionId) const;
    // Adds the items under the per-session write lock. Fails with "Chưa chọn quán", or with the back end's error.
    QCoro::Task<> addSessionItems(QList<SessionItemToAdd> items, QString sessionId) const;
    // Deletes the item only while it is unsent.
    QCoro::Task<> removeSessionItem(QString itemId) const;
    // Deletes those of the items that are still unsent, in one request.
    QCoro::Task<> removeSessionItems(QStringList itemIds) const;
    // The whole part of an unsent item's quantity plus `delta` (1 or -1) on the back end, from the stored value;
    // an item that comes to 0 is removed. Answers the new quantity (0: removed). A sent item is refused.
    QCoro::Task<double> changeSessionItemQty(QString itemId, int delta) const;
    // Sets an item's note (trimmed; none when blank).
    QCoro::Task<> updateItemNote(QString itemId, std::optional<QString> note) const;
    // ---- cancellations (one back-end transaction each: rows, kitchen tickets, wastage, void notice and audit
    // row, amounts from the stored rows). `requestId` is made once per action and re-sent by a retry, which then
    // gets the first answer. `approvalId`: the one-use id of a manager's PIN; none when the caller is an owner or
    // manager (the back end decides). Refusals come back in the back end's words.
    // The sent rows of one shown line become "huy"; with `deductAsLoss` their goods are booked as a loss (started
    // by the kitchen or not).
    QCoro::Task<VoidOutcome> cancelSessionItem(QString requestId, QStringList itemIds, QString reason,
                                               bool deductAsLoss, std::optional<QString> approvalId) const;
    // The sent line down to `newQuantity` (1 or more, below the stored quantity); approved as a cancellation is;
    // with `deductAsLoss` what is taken off is booked as a loss.
    QCoro::Task<VoidOutcome> reduceSentItem(QString requestId, QStringList itemIds, int newQuantity, QString reason,
                                            bool deductAsLoss, std::optional<QString> approvalId) const;
    // The whole table: session "cancelled", rows "huy", waiting and cooking tickets "huy"; no stock.
    QCoro::Task<VoidOutcome> cancelTableSession(QString requestId, QString sessionId, QString reason,
                                                std::optional<QString> approvalId) const;
    // Writes one round of the listed lines that are still unsent.
    QCoro::Task<KitchenRoundResult> sendKitchenRound(QString ticketId, QString sessionId, QStringList itemIds,
                                                     QString tableLabel, QString zoneLabel) const;

    // ---- options and toppings of a product
    // Active option rows, by group_name then sort_order, both descending.
    platform::Stream<QList<Json>> watchProductModifiers(QString productId) const;
    // The product's topping products {id, name, sell_price, unit, stock_qty} that are not hidden, in link order.
    QCoro::Task<QList<Json>> getProductToppings(QString productId) const;

    // Session ids whose items are being written by this app (`addSessionItems`); shared by all instances.
    static QSet<QString> &_activeSessionWrites();

private:
    platform::backend::BackendClient *m_client;
    Intervals m_intervals;
};

} // namespace app::ban
