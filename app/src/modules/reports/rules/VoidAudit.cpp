/*
 * Reads void log rows and their items from loosely shaped JSON and prepares their texts and total.
 * Reading never insists on a field: small helpers look a value up, and whatever is missing or of
 * the wrong type keeps its default. A row reads its own fields first and then builds its items
 * from the nested details.
 */
#include "modules/reports/rules/VoidAudit.h"

#include "core/utils/EpochMillis.h"

#include <cmath>

namespace app {

namespace {

// The order of the keys is their priority, and a null counts as absent. The pointer leads into the
// given object, so it is valid only while that object lives.
const Json *firstOf(const Json &object, std::initializer_list<const char *> keys) {
    for (const char *key : keys) {
        auto it = object.find(key);
        if (it != object.end() && !it->is_null()) return &*it;
    }
    return nullptr;
}

std::optional<double> numberOf(const Json *value) {
    if (!value) return std::nullopt;
    if (value->is_number()) return value->get<double>();
    if (value->is_string()) {
        bool ok = false;
        const double v = QString::fromStdString(value->get<std::string>()).toDouble(&ok);
        // Text such as "nan" or "inf" can parse as a number, so it is refused here before it
        // spoils a total.
        if (ok && std::isfinite(v)) return v;
    }
    return std::nullopt;
}

QString textOf(const Json &row, const char *key, const QString &fallback) {
    auto it = row.find(key);
    if (it == row.end() || !it->is_string()) return fallback;
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

VoidItem VoidItem::fromJson(const Json &item) {
    VoidItem v;
    if (!item.is_object()) return v;
    if (const Json *name = firstOf(item, {"name", "product_name", "productName"}); name && name->is_string())
        v.name = QString::fromStdString(name->get<std::string>());
    // Read before the price, because both branches below calculate with it.
    if (auto q = numberOf(firstOf(item, {"quantity", "qty"}))) v.quantity = *q;
    // A price wins over a subtotal: quantity 3 at 20000 gives a line of 60000. With only a
    // subtotal, 100000 over quantity 4 gives a unit price of 25000.
    if (auto price = numberOf(firstOf(item, {"price", "unit_price"}))) {
        v.unitPrice = *price;
        v.lineTotal = v.quantity * v.unitPrice;
    } else if (auto subtotal = numberOf(firstOf(item, {"subtotal"}))) {
        v.lineTotal = *subtotal;
        // A quantity of 0 gives a unit price of 0 instead of a division by zero.
        v.unitPrice = v.quantity != 0 ? *subtotal / v.quantity : 0;
    }
    if (auto it = item.find("deducted_as_loss"); it != item.end() && it->is_boolean()) v.deductedAsLoss = it->get<bool>();
    return v;
}

VoidLogRow VoidLogRow::fromJson(const Json &row) {
    VoidLogRow r;
    if (!row.is_object()) return r;
    r.id = textOf(row, "id", QString());
    r.createdAt = textOf(row, "created_at", QString());
    // Passing the field's current value as the fallback keeps the struct's own default when the
    // key is missing or not text.
    r.voidType = textOf(row, "void_type", r.voidType);
    r.label = textOf(row, "label", QString());
    r.requestedBy = textOf(row, "requested_by_name", r.requestedBy);
    r.approvedBy = textOf(row, "approved_by_name", r.approvedBy);
    r.reason = textOf(row, "reason", r.reason);
    if (auto amount = numberOf(firstOf(row, {"amount"}))) r.amount = *amount;
    if (auto it = row.find("details_json"); it != row.end() && it->is_array())
        for (const Json &item : *it) r.items << VoidItem::fromJson(item);
    return r;
}

VoidKind voidKind(const QString &voidType) {
    if (voidType == QLatin1String("cancel_table")) return VoidKind::table;
    if (voidType == QLatin1String("cancel_order")) return VoidKind::order;
    // Any type other than the two above, unknown or empty ones included, is treated as a voided
    // item.
    return VoidKind::item;
}

QString voidTag(VoidKind kind) {
    switch (kind) {
    case VoidKind::table:
        return QStringLiteral("Huỷ bàn");
    case VoidKind::order:
        return QStringLiteral("Huỷ hoá đơn");
    case VoidKind::item:
        // Leaves the switch for the return below, which also covers a value outside the enum.
        break;
    }
    return QStringLiteral("Huỷ món");
}

QString voidTimeText(const QString &createdAt) {
    if (createdAt.isEmpty()) return {};
    const std::optional<qint64> ms = isoTextToMs(createdAt);
    // Unreadable text is shown as stored, so the entry doesn't lose its time.
    if (!ms) return createdAt;
    return QDateTime::fromMSecsSinceEpoch(*ms).toString(QStringLiteral("HH:mm - dd/MM"));
}

// Adds the amounts stored on the rows, not the line totals of their items.
double voidTotal(const QList<VoidLogRow> &rows) {
    double total = 0;
    for (const VoidLogRow &r : rows) total += r.amount;
    return total;
}

QString voidBannerCaption(const QString &periodLabel) {
    return QStringLiteral("Tổng thất thoát do huỷ ") + periodLabel.toLower();
}

} // namespace app
