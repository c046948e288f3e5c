#pragma once
// The store's customers: create, update, read one, and crediting a purchase.
//
// Operations on one customer by its id filter on the id alone. A purchase is credited through the back end's
// record_customer_purchase, which changes points, spend and visits in one statement, so sales finished at the
// same moment on several devices all count.
#include "core/models/CustomerModel.h"
#include "platform/backend/RepositoryBase.h"

#include <velico/Json.h>

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace app {

class CoreCustomerRepository : protected platform::backend::RepositoryBase {
public:
    // Inserts a customer of the current store with zero points, spend and visits and answers the id; none
    // becomes null. Fails with "Chưa chọn quán" without a store. With `id` (kept across a form's retries) an id
    // stored before answers as written when name, phone, e-mail and note are the same, else throws
    // rows::StoredDifferently with the stored row (see KeptSave.h).
    QCoro::Task<QString> create(QString name, std::optional<QString> phone, std::optional<QString> email,
                                std::optional<QString> note, std::optional<QString> id = std::nullopt) const;
    // Writes `fields` (column → value) with updated_at = now (ISO-8601, UTC). Refuses the points, spend, visit
    // and wallet columns: those change only through recordPurchase and the wallet's back-end functions.
    QCoro::Task<> update(QString id, Json fields) const;
    // The customer, or none when no row (that this user may see) has the id.
    QCoro::Task<std::optional<CustomerModel>> getById(QString id) const;
    // Points + earned − used (never below 0), spend + amount, one more visit. An unknown customer is left
    // alone without an error; numbers that are not finite are refused.
    QCoro::Task<> recordPurchase(QString customerId, double amount, double pointsEarned, double pointsUsed) const;
};

} // namespace app
