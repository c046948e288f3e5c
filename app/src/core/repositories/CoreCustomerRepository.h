#pragma once
// The store's customers: create, update and read one.
//
// Operations on one customer by its id filter on the id alone. Points, spend, visits and stamps change only
// inside the sales' own back-end functions (the counter's and the table's checkout), in one statement each, so
// sales finished at the same moment on several devices all count; the back end refuses them from any client.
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
    // Writes `fields` (column → value) with updated_at = now (ISO-8601, UTC). Refuses the points, spend, visit,
    // stamp and wallet columns: those change only inside sales and the wallet's back-end functions.
    QCoro::Task<> update(QString id, Json fields) const;
    // The customer, or none when no row (that this user may see) has the id.
    QCoro::Task<std::optional<CustomerModel>> getById(QString id) const;
};

} // namespace app
