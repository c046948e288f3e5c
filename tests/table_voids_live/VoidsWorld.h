#pragma once
// Cancellations on the real back end: store S1 of the tables' world (alice owns it, carol waits tables), a table
// with a session per test, lines sent to the kitchen through the real round, and a manager's approval id from
// alice's quick PIN typed on carol's device.
#include "TablesWorld.h"

#include "core/services/UserAuthService.h"

#include <QStringList>

namespace voidslive {

using namespace tableslive;

inline QCoro::Task<> ignoring(QCoro::Task<app::ban::VoidOutcome> task) { co_await task; }
inline Refusal refusalOf(QCoro::Task<app::ban::VoidOutcome> task) { return tableslive::refusalOf(ignoring(std::move(task))); }
using tableslive::refusalOf;

class Voids : public TablesLive {
protected:
    // A table of S1 with an open session; answers the session id.
    QString sessionAt(const QString &tableName) {
        tableId = seedFloorTable(w.s1, tableName);
        return testsupport::runSync(alice.openSession(tableId, 2)).id;
    }
    QString product(const QString &name, const QString &stock = QStringLiteral("10")) {
        const QString id = seedProduct(w.s1, name);
        query(QStringLiteral("UPDATE public.products SET stock_qty = $2::numeric WHERE id = $1 RETURNING id"),
              {id, stock});
        return id;
    }
    QString line(const QString &session, const QString &productId, const QString &name,
                 const QString &quantity = QStringLiteral("1")) {
        LineSeed seed;
        seed.quantity = quantity;
        return seedLine(w.s1, session, productId, name, seed);
    }
    // One kitchen round of the lines; answers the ticket id.
    QString send(const QString &session, const QStringList &lines) {
        return testsupport::runSync(alice.sendKitchenRound(newId(), session, lines, QStringLiteral("Bàn"),
                                                           QStringLiteral("Tầng 1")))
            .ticketId;
    }
    void setTicket(const QString &ticket, const char *status) {
        testsupport::runSync(callAs(w.aliceClient.get(), QStringLiteral("set_kitchen_ticket_status"),
                                    Json{{"p_ticket_id", ticket.toStdString()}, {"p_status", status}}));
    }
    // Alice's quick PIN typed on carol's device: the one-use approval id.
    QString approvalOnCarolsDevice() {
        const QString pin = QStringLiteral("2468");
        const QString phone = scalar(QStringLiteral("SELECT phone FROM public.user_accounts WHERE id = $1"), {w.alice});
        const std::string digest = app::UserAuthService::_hashPassword(phone, pin).toStdString();
        testsupport::runSync(callAs(w.aliceClient.get(), QStringLiteral("set_quick_pin"), Json{{"p_pin_hash", digest}}));
        const Json answer = testsupport::runSync(
            callAs(w.carolClient.get(), QStringLiteral("verify_manager_quick_pin"),
                   Json{{"p_store_id", w.s1.toStdString()}, {"p_candidates", Json{{w.alice.toStdString(), digest}}}}));
        EXPECT_EQ(answer.value("id", std::string()), w.alice.toStdString());
        return QString::fromStdString(answer.value("approval_id", std::string()));
    }
    QString column(const QString &table, const QString &column, const QString &id) {
        return scalar(QStringLiteral("SELECT (%1)::text FROM public.%2 WHERE id = $1").arg(column, table), {id});
    }
    QString stock(const QString &productId) { return column("products", "trim_scale(stock_qty)", productId); }
    int count(const QString &sql, const QStringList &params = {}) { return scalar(sql, params).toInt(); }
    int voidRows(const QString &session) {
        return count(QStringLiteral("SELECT count(*) FROM public.ban_session_void_logs WHERE session_id = $1"),
                     {session});
    }
    Json audit(const QString &id) {
        const Json rows = query(QStringLiteral("SELECT * FROM public.void_audit_logs WHERE id = $1"), {id});
        return rows.empty() ? Json() : rows.at(0);
    }

    QString tableId;
};

} // namespace voidslive
