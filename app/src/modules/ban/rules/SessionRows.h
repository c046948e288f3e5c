#pragma once
// The table-session sheet's rules, by themselves: the shown rows (stored rows grouped by product, price, note,
// options and kitchen state), the total, the status labels, the option chips of a row and the quick notes.
#include "modules/ban/models/BanSessionItemModel.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace app::ban {

// Product id, unit price with two decimals, trimmed note, trimmed options and kitchen state, joined by "_".
QString groupingKey(const BanSessionItemModel &item);

// One shown row: the first stored row of its key with the summed quantity (no adder when it stands for two or
// more rows), and the ids of every stored row it stands for, oldest first.
struct ShownRow {
    BanSessionItemModel item;
    QStringList storedIds;
};
// The rows that are not cancelled, grouped, oldest first.
QList<ShownRow> shownRows(const QList<BanSessionItemModel> &items);
// Unit price × quantity over the shown rows.
double rowsTotal(const QList<ShownRow> &rows);

// The label of a kitchen state.
struct StatusLabel {
    QString text;
    QString icon; // AppIcons name
    QRgb color;
};
StatusLabel statusLabel(const QString &kitchenStatus);

// The chips of a row's options and toppings ("✨ Ít đá", "🥗 Trân châu ×2"); none when the text is not a list.
struct OptionChip {
    QString text;
    bool topping = false;
};
QList<OptionChip> optionChips(const std::optional<QString> &modifiersJson);

// The eleven quick notes, in order.
const QStringList &quickNotes();
// A chip counts as chosen when the note holds its text (case-sensitive).
bool quickNoteChosen(const QString &note, const QString &chip);
// The note after a tap on the chip: removed with its separating comma when chosen, else added after ", ".
QString toggleQuickNote(const QString &note, const QString &chip);

// A quantity without decimals, halves away from zero ("2" for 1.5).
QString wholeQuantityText(double quantity);

} // namespace app::ban
