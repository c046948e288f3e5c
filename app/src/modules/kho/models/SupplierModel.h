#pragma once
// One row of `suppliers`, as stored (no trimming, no defaults), and the fields a supplier is written with.
#include <velico/Json.h>

#include <QString>
#include <QStringList>
#include <optional>

namespace app {

struct SupplierModel {
    QString id;
    QString name;
    std::optional<QString> phone;
    std::optional<QString> address;
    std::optional<QString> note;
    std::optional<QString> contactPerson;
    std::optional<QString> email;
    std::optional<QString> category; // tags joined by ", "
    std::optional<QString> paymentTerms;
    std::optional<QString> bankAccount;

    bool operator==(const SupplierModel &) const = default;

    // Throws RowFormatError when `id` or `name` is missing or not text, or another column is not text.
    static SupplierModel fromMap(const Json &row);

    // The tags of a `category` text: split on ",", each trimmed, empty pieces dropped.
    static QStringList tagsOf(const std::optional<QString> &category);
    QStringList tags() const { return tagsOf(category); }
};

// The values addSupplier and updateSupplier write; none is stored as null (the form turns blanks into none).
struct SupplierFields {
    QString name;
    std::optional<QString> phone;
    std::optional<QString> contactPerson;
    std::optional<QString> email;
    std::optional<QString> address;
    std::optional<QString> bankAccount;
    std::optional<QString> paymentTerms;
    std::optional<QString> note;
    std::optional<QString> category;
};

} // namespace app
