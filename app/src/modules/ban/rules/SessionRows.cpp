/*
 * Turns the stored items of a table session into display rows, labels, chips and note text.
 * Cancelled items are dropped, the rest are sorted by time added and merged when their grouping
 * keys match, and the total is then taken from the merged rows. Option chips are read back from
 * the JSON text saved with an item. Nothing is written back: a merged row carries the ids of its
 * stored items for callers that need them.
 */
#include "modules/ban/rules/SessionRows.h"

#include "core/theme/AppColors.h"
#include "core/utils/DecimalText.h"

#include <velico/Json.h>

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace app::ban {

QString groupingKey(const BanSessionItemModel &item) {
    // Fixed decimals make prices that differ only in tiny fractions match: 3333.333 and 3333.3333
    // both give "3333.33".
    const QString price = QString::number(item.unitPrice, 'f', 2);
    // A missing note and a blank one give the same key. Options are compared as text, so the same
    // options in another order form another row.
    return QStringList{item.productId, price, item.note.value_or(QString()).trimmed(),
                       item.modifiersJson.value_or(QString()).trimmed(), item.kitchenStatus}
        .join(QLatin1Char('_'));
}

QList<ShownRow> shownRows(const QList<BanSessionItemModel> &items) {
    // Pointers into the caller's list avoid copying items for the sort; they stay valid because
    // that list is not changed here.
    QList<const BanSessionItemModel *> ordered;
    for (const BanSessionItemModel &item : items)
        if (!item.isCancelled()) ordered << &item;
    // A stable sort keeps items with equal times in their incoming order, so the first row of a
    // group is predictable.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto *a, const auto *b) { return a->addedAt < b->addedAt; });
    QList<ShownRow> rows;
    // Stores positions rather than pointers, since appending to rows can move its elements.
    QHash<QString, qsizetype> byKey;
    for (const BanSessionItemModel *item : ordered) {
        const QString key = groupingKey(*item);
        const auto found = byKey.constFind(key);
        if (found == byKey.cend()) {
            byKey.insert(key, rows.size());
            rows << ShownRow{*item, {item->id}};
            continue;
        }
        ShownRow &row = rows[*found];
        // Quantities 2 and 1 under one key become a single row of 3 with two stored ids. The other
        // fields stay those of the oldest item.
        row.item.quantity += item->quantity;
        row.item.addedBy.reset();
        row.storedIds << item->id;
    }
    return rows;
}

double rowsTotal(const QList<ShownRow> &rows) {
    double total = 0;
    for (const ShownRow &r : rows) total += r.item.unitPrice * r.item.quantity;
    return total;
}

StatusLabel statusLabel(const QString &kitchenStatus) {
    namespace T = AppColors::tables;
    if (kitchenStatus == ItemStatus::kSent) return {QStringLiteral("Đã gửi"), QStringLiteral("radio"), T::sent};
    if (kitchenStatus == ItemStatus::kCooking) return {QStringLiteral("Đang làm"), QStringLiteral("flame"), T::cooking};
    if (kitchenStatus == ItemStatus::kDone) return {QStringLiteral("Bếp xong"), QStringLiteral("check_circle"), T::free};
    if (kitchenStatus == ItemStatus::kCancelled) return {QStringLiteral("Đã huỷ"), QStringLiteral("cancel"), T::occupied};
    // A state that matches none of the above is shown as not sent.
    return {QStringLiteral("Chưa gửi"), QStringLiteral("schedule"), T::unsent};
}

QList<OptionChip> optionChips(const std::optional<QString> &modifiersJson) {
    QList<OptionChip> chips;
    if (!modifiersJson) return chips;
    // Exceptions are turned off, so broken text fails the array test below and gives no chips.
    const Json list = Json::parse(modifiersJson->toStdString(), nullptr, false);
    if (!list.is_array()) return chips;
    for (const Json &entry : list) {
        if (!entry.is_object()) continue;
        const QString name = entry.contains("name") && entry["name"].is_string()
                                 ? QString::fromStdString(entry["name"].get<std::string>())
                                 : QString();
        const bool topping = entry.contains("type") && entry["type"] == "topping";
        if (!topping) {
            chips << OptionChip{QStringLiteral("✨ ") + name, false};
            continue;
        }
        qint64 qty = 1;
        // The cast cuts fractions: 2.9 shows as ×2, and 1.9 shows no count.
        if (entry.contains("qty") && entry["qty"].is_number()) qty = qint64(entry["qty"].get<double>());
        QString text = QStringLiteral("🥗 ") + name;
        if (qty >= 2) text += QStringLiteral(" ×") + QString::number(qty);
        chips << OptionChip{text, true};
    }
    return chips;
}

const QStringList &quickNotes() {
    static const QStringList notes = {
        QStringLiteral("Ít cay"),     QStringLiteral("Không cay"), QStringLiteral("Ít đường"),
        QStringLiteral("Không đá"),   QStringLiteral("Nhiều hành"), QStringLiteral("Không hành"),
        QStringLiteral("Ít hành"),    QStringLiteral("Không tiêu"), QStringLiteral("Không mực"),
        QStringLiteral("Ít mắm"),     QStringLiteral("Thêm rau")};
    return notes;
}

// A plain substring test, so a typed "Ít cay thôi" also marks the chip "Ít cay".
bool quickNoteChosen(const QString &note, const QString &chip) { return note.contains(chip); }

QString toggleQuickNote(const QString &note, const QString &chip) {
    if (!note.contains(chip)) return note.isEmpty() ? chip : note + QStringLiteral(", ") + chip;
    QString text = note;
    // The form with its comma goes first, so a chip in the middle or at the end leaves no
    // separator behind. A chip at the start is caught by the next line: "Ít cay, Không đá" without
    // "Ít cay" becomes ", Không đá", and the leading pattern then leaves "Không đá".
    text.remove(QStringLiteral(", ") + chip);
    text.remove(chip);
    text = text.trimmed();
    static const QRegularExpression leading(QStringLiteral("^,\\s*"));
    static const QRegularExpression trailing(QStringLiteral("\\s*,$"));
    text.remove(leading);
    text.remove(trailing);
    return text;
}

// Rounds, unlike the dish count in sessionFigures, which cuts: 2.5 shows as 3 here but counts as 2
// there.
QString wholeQuantityText(double quantity) { return roundedDecimalText(quantity, 0); }

} // namespace app::ban
