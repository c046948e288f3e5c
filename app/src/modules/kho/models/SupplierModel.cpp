/*
 * Reads a supplier row, demanding only `id` and `name`, and cuts the category text into tags on
 * request, so the stored text itself stays as it was.
 */
#include "modules/kho/models/SupplierModel.h"

#include "core/models/RowReader.h"

namespace app {

SupplierModel SupplierModel::fromMap(const Json &row) {
    const RowReader r(row, "suppliers");
    SupplierModel m;
    m.id = r.requiredText("id");
    m.name = r.requiredText("name");
    m.phone = r.optionalText("phone");
    m.address = r.optionalText("address");
    m.note = r.optionalText("note");
    m.contactPerson = r.optionalText("contact_person");
    m.email = r.optionalText("email");
    m.category = r.optionalText("category");
    m.paymentTerms = r.optionalText("payment_terms");
    m.bankAccount = r.optionalText("bank_account");
    return m;
}

QStringList SupplierModel::tagsOf(const std::optional<QString> &category) {
    QStringList tags;
    if (!category) return tags;
    for (const QString &piece : category->split(QLatin1Char(','))) {
        const QString tag = piece.trimmed();
        // "rau, ,thịt," gives "rau" and "thịt"; a tag written twice stays twice, and no category
        // gives an empty list.
        if (!tag.isEmpty()) tags << tag;
    }
    return tags;
}

} // namespace app
