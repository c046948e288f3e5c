#pragma once
// The table checkout's reads and its one write: the customer found by phone, the store's redeem rate, and the
// sale itself (`checkout_table_session`: the order, its effects and the session's close in one transaction).
// A sale is keyed by the order id the device made; an answer lost on the way is asked for again with the same
// id, and the back end answers the order already written.
#include "core/repositories/KeptSave.h"

#include <velico/Json.h>

#include <QList>

#include <QDate>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace platform::backend {
class BackendClient;
}

namespace app::ban {

struct CheckoutCustomer {
    QString id;
    QString name;
    int points = 0;
};

struct TableCheckoutRequest {
    QString orderId;
    QString sessionId;
    QString paymentMethod = QStringLiteral("cash"); // "cash", "transfer" or "card"
    std::optional<QString> customerId;
    int pointsUsed = 0;
    std::optional<QString> couponCode;
    double surcharge = 0;
    double itemsTotal = 0; // what the cashier saw: the back end refuses when the stored lines give another
    QDate localDate;
};

// A line of the written order as the back end stored it (the surcharge is a line without a product).
struct TableSaleItem {
    QString productId;
    QString name;
    double quantity = 0;
    double unitPrice = 0;
};

// The written order as the back end answered it.
struct TableSale {
    bool created = false; // false: the order was already written (a retry)
    // Written; StoredSame (an earlier attempt wrote this same request); StoredDifferent (it was paid with
    // another method, customer, voucher, points or surcharge: the figures here are that stored order's).
    rows::SaveOutcome outcome = rows::SaveOutcome::Written;
    QList<TableSaleItem> items;
    QString orderId;
    QString orderNumber;
    QString paymentMethod;
    double subtotal = 0;
    double discount = 0;
    double total = 0; // with the surcharge
    double pointsEarned = 0;
    double pointsUsed = 0;

    static TableSale fromAnswer(const Json &answer);
};

class TableCheckoutRepository {
public:
    explicit TableCheckoutRepository(platform::backend::BackendClient *client = nullptr) : m_client(client) {}

    // The sale; a refusal keeps its own words (RefusalText).
    QCoro::Task<TableSale> checkout(TableCheckoutRequest request) const;
    // The current store's customer with this phone (not removed), none when there is none; throws when the read
    // fails or no store is chosen.
    QCoro::Task<std::optional<CheckoutCustomer>> findCustomer(QString phone) const;
    // The store's "loyalty_redeem_rate" as a whole number, none when missing or not a whole number.
    QCoro::Task<std::optional<qint64>> storedRedeemRate() const;

private:
    platform::backend::BackendClient *m_client;
};

} // namespace app::ban
