#pragma once
// The counter's takeaway send: the unsent cart lines go to the kitchen as one takeaway ticket ("Mang di", round 1)
// through the back end's `send_takeaway_to_kitchen` (one transaction: session, its items already sent, the ticket
// and its lines; a retry with the same ticket id writes nothing and says whether the stored ticket holds the lines
// sent now). Free note per line: "note | 📋 order note".
#include "core/repositories/KeptSave.h"
#include "modules/pos/cart/CartState.h"

#include <velico/Json.h>

#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace platform::backend {
class BackendClient;
}

namespace app::pos {

struct TakeawayRequest {
    QString storeId;
    QString sessionId; // client-made, kept across retries
    QString ticketId;  // client-made, kept across retries
    QList<CartLine> lines;
    QHash<QString, QString> lineNotes; // cart line id → trimmed, non-empty note
    std::optional<QString> orderNote;
};

struct TakeawayResult {
    QString sessionId;
    bool repeated = false; // the ticket was already written by an earlier attempt
    // Written, StoredSame, or StoredDifferent: the ticket holds other lines, those of `storedLineIds`.
    rows::SaveOutcome outcome = rows::SaveOutcome::Written;
    QStringList storedLineIds;
    int storedDishes = 0; // the stored lines' quantities cut to whole numbers
};

// The lines as the back end takes them.
Json takeawayLinesJson(const QList<CartLine> &lines, const QHash<QString, QString> &lineNotes);
// The sum of the lines' quantities cut to whole numbers.
int wholeQuantity(const QList<CartLine> &lines);
// "Đã gửi bếp đợt k: Mang di — m món"
QString takeawaySentText(int round, int dishes);
// "Phiếu bếp đã được gửi trước đó với m món. Các món còn lại chưa gửi."
QString takeawayStoredText(int dishes);

// `client`: the sending device's (nullptr: the shared client).
QCoro::Task<TakeawayResult> sendTakeawayToKitchen(TakeawayRequest request,
                                                  platform::backend::BackendClient *client = nullptr);
// Closes the store's takeaway sessions still open (after a completed sale); failures are logged and skipped.
QCoro::Task<> closeTakeawaySessions(QString storeId, QStringList sessionIds);

} // namespace app::pos
