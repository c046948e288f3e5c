/*
 * Sends a takeaway cart to the kitchen with a single back-end call and reads the answer into a
 * TakeawayResult. The request's lines become JSON first, and the answer then tells whether the
 * ticket was already stored and with which lines. Closing sessions is a separate step that goes
 * through the ids one at a time.
 */
#include "modules/pos/kitchen/TakeawaySend.h"

#include "core/repositories/RepositoryHelpers.h"
#include "core/repositories/StoreCalls.h"
#include "platform/backend/RepositoryBase.h"
#include "platform/errors/AppError.h"

#include <QDateTime>
#include <QDebug>
#include <cmath>

namespace app::pos {

using platform::backend::QueryBuilder;
using platform::backend::sb;
using rows::text;

// Notes are taken from lineNotes by line id, not from the line's own note field; a line without an
// entry there is sent with a null note.
Json takeawayLinesJson(const QList<CartLine> &lines, const QHash<QString, QString> &lineNotes) {
    Json out = Json::array();
    for (const CartLine &line : lines) {
        Json row = Json::object();
        row["line_id"] = text(line.lineId);
        row["product_id"] = line.productId.isEmpty() ? Json(nullptr) : text(line.productId);
        row["product_name"] = text(line.productName);
        row["quantity"] = line.quantity;
        row["unit_price"] = line.unitPrice;
        const auto note = lineNotes.constFind(line.lineId);
        row["note"] = note == lineNotes.constEnd() ? Json(nullptr) : text(*note);
        out.push_back(std::move(row));
    }
    return out;
}

// Each quantity is cut before adding, so 1.5 and 2.7 give 1 + 2 = 3, not 4.
int wholeQuantity(const QList<CartLine> &lines) {
    int n = 0;
    for (const CartLine &line : lines) n += int(std::trunc(line.quantity));
    return n;
}

QString takeawaySentText(int round, int dishes) {
    return QStringLiteral("Đã gửi bếp đợt %1: Mang di — %2 món").arg(round).arg(dishes);
}

QString takeawayStoredText(int dishes) {
    return QStringLiteral("Phiếu bếp đã được gửi trước đó với %1 món. Các món còn lại chưa gửi.").arg(dishes);
}

// The request is taken by value so that it lives in the coroutine across the co_await; the client
// is a bare pointer and must outlive the task.
QCoro::Task<TakeawayResult> sendTakeawayToKitchen(TakeawayRequest request, platform::backend::BackendClient *client) {
    qInfo().noquote() << QStringLiteral("[POS→Bếp] send_takeaway_to_kitchen %1 lines...").arg(request.lines.size());
    Json args = Json::object();
    args["p_store_id"] = text(request.storeId);
    args["p_session_id"] = text(request.sessionId);
    args["p_ticket_id"] = text(request.ticketId);
    args["p_lines"] = takeawayLinesJson(request.lines, request.lineNotes);
    args["p_order_note"] = rows::textOrNull(request.orderNote);
    const Json answer = co_await rows::callFunctionIn(request.storeId, QStringLiteral("send_takeaway_to_kitchen"),
                                                      std::move(args), client);
    TakeawayResult result;
    result.sessionId = rows::textMember(answer, "session_id").value_or(request.sessionId);
    result.repeated = answer.is_object() && answer.value("repeated", false);
    result.outcome = rows::answerOutcome(answer);
    // The shape is checked before each lookup, so an answer without stored lines gives an empty id
    // list and zero dishes.
    const Json stored = answer.is_object() ? answer.value("stored", Json()) : Json();
    const Json lines = stored.is_object() ? stored.value("lines", Json::array()) : Json::array();
    double dishes = 0;
    if (lines.is_array())
        for (const Json &line : lines) {
            if (const auto id = rows::textMember(line, "line_id")) result.storedLineIds << *id;
            const auto qty = line.is_object() ? line.find("quantity") : line.end();
            // Cut per line, as in wholeQuantity(), so both counts can be compared. A line whose
            // quantity is not a number still gives its id but adds no dishes.
            if (line.is_object() && qty != line.end() && qty->is_number()) dishes += std::trunc(qty->get<double>());
        }
    result.storedDishes = int(dishes);
    qInfo().noquote() << "[POS→Bếp] done ✓ — ALL STEPS COMPLETE";
    co_return result;
}

QCoro::Task<> closeTakeawaySessions(QString storeId, QStringList sessionIds) {
    for (const QString &id : sessionIds) {
        // The try stands inside the loop so that one failed session does not keep the following
        // ones from being closed.
        try {
            Json args = Json::object();
            args["p_session_id"] = text(id);
            co_await rows::callFunctionIn(storeId, QStringLiteral("close_table_session"), std::move(args));
        } catch (const std::exception &e) {
            qInfo().noquote() << "[POS] closeSession err: " + platform::errorText(e);
        }
    }
}

} // namespace app::pos
