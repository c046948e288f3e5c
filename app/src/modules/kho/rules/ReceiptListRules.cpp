/*
 * Decides which goods-received notes a list shows and writes the texts of their cards. Filtering
 * and time texts both go through localInstant, so a note is filtered by the same local time that
 * its card displays.
 */
#include "modules/kho/rules/ReceiptListRules.h"

#include "core/utils/DecimalText.h"
#include "core/utils/EpochMillis.h"

#include <cmath>

namespace app::kho {

namespace {

// Days are compared in local time: "2025-03-05T18:30:00Z" is already 6 March, 01:30, at UTC+7.
std::optional<QDateTime> localInstant(const QString &text) {
    const std::optional<qint64> ms = isoTextToMs(text);
    if (!ms) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*ms).toLocalTime();
}

} // namespace

bool passesReceiptFilter(const PurchaseOrderModel &note, ReceiptView view, const QString &supplier,
                         const QDateTime &now) {
    // The cancelled view returns before the supplier test, so the chosen supplier has no effect on
    // it.
    if (view == ReceiptView::cancelled) return note.isCancelled();
    if (note.isCancelled()) return false;
    if (!supplier.isEmpty() && note.supplierName.value_or(QString()) != supplier) return false;
    if (view == ReceiptView::all) return true;
    const std::optional<QDateTime> at = localInstant(note.createdAt);
    if (!at) return false;
    const QDateTime local = now.toLocalTime();
    switch (view) {
    case ReceiptView::today: return at->date() == local.date();
    // Integer division drops the part day: 191 hours is 7.96 days, counts as 7 and passes, while
    // 192 hours gives 8 and fails.
    case ReceiptView::week: return at->msecsTo(local) / (24LL * 3600 * 1000) <= 7;
    case ReceiptView::month:
        return at->date().year() == local.date().year() && at->date().month() == local.date().month();
    // The all and cancelled views have returned above, so this only completes the switch.
    default: return true;
    }
}

QList<PurchaseOrderModel> filterReceipts(const QList<PurchaseOrderModel> &notes, ReceiptView view,
                                         const QString &supplier, const QDateTime &now) {
    QList<PurchaseOrderModel> out;
    for (const PurchaseOrderModel &n : notes)
        if (passesReceiptFilter(n, view, supplier, now)) out.append(n);
    return out;
}

QStringList receiptSuppliers(const QList<PurchaseOrderModel> &notes) {
    QStringList out;
    for (const PurchaseOrderModel &n : notes) {
        const QString name = n.supplierName.value_or(QString());
        // Names are compared exactly, as in passesReceiptFilter, so a name taken from this list
        // matches its notes there.
        if (!name.isEmpty() && !out.contains(name)) out.append(name);
    }
    return out;
}

QString receiptTimeText(const QString &createdAt) {
    const std::optional<QDateTime> at = localInstant(createdAt);
    if (!at) return QStringLiteral("—");
    return at->toString(QStringLiteral("dd/MM/yyyy  HH:mm"));
}

QString receiptQuantityText(double quantity) { return quantityText(quantity); }

QString receiptLinesText(const QList<PurchaseItemModel> &items) {
    QStringList parts;
    for (qsizetype i = 0; i < items.size() && i < 3; ++i)
        parts << items[i].productName + QStringLiteral(" ×") + receiptQuantityText(items[i].quantity);
    QString text = parts.join(QStringLiteral(" · "));
    // Five items show three and "+2 thêm"; exactly three show no suffix.
    if (items.size() > 3) text += QStringLiteral("  +") + QString::number(items.size() - 3) + QStringLiteral(" thêm");
    return text;
}

} // namespace app::kho
