/*
 * Turns a ticket as shown on the board into a job for the bill printer. kitchenPrintJob copies the
 * ticket's header and makes one bill line per shown item, and printedNote condenses that item's
 * notes into the line's text. Notes may hold a JSON list or free text, so parsing runs without
 * exceptions and unparsable text is printed as typed.
 */
#include "modules/bep/rules/KitchenPrint.h"

namespace app::bep {

namespace {

// A string gives itself, an object its name, and other JSON its serialized form. An object without
// a text name gives an empty string unless it is a topping.
QString elementText(const Json &e) {
    if (e.is_string()) return QString::fromStdString(e.get<std::string>());
    if (!e.is_object()) return QString::fromStdString(e.dump());
    const QString name = e.contains("name") && e["name"].is_string()
                             ? QString::fromStdString(e["name"].get<std::string>())
                             : QString();
    if (!(e.contains("type") && e["type"] == "topping")) return name;
    int qty = 1;
    if (e.contains("qty") && e["qty"].is_number()) qty = e["qty"].get<int>();
    // A quantity of 1 is left out: qty 1 prints "+Trân châu", qty 2 prints "+Trân châu ×2".
    return QStringLiteral("+") + name + (qty >= 2 ? QStringLiteral(" ×%1").arg(qty) : QString());
}

} // namespace

std::optional<QString> printedNote(const KitchenTicketItemModel &item) {
    // The choice depends on the kitchen note being set, not on its content: a set but empty one
    // still hides the line note.
    const std::optional<QString> source = item.kitchenNote ? item.kitchenNote : item.note;
    QStringList lines;
    if (source && !source->isEmpty()) {
        const Json list = Json::parse(source->toStdString(), nullptr, false);
        if (!list.is_discarded() && list.is_array()) {
            QStringList parts;
            for (const Json &e : list) {
                const QString text = elementText(e);
                if (!text.isEmpty()) parts << text;
            }
            // An empty list adds no line, so the printout does not show a bare "[]".
            if (!parts.isEmpty()) lines << parts.join(QStringLiteral(", "));
        } else {
            lines << *source;
        }
    }
    if (item.freeNote && !item.freeNote->trimmed().isEmpty())
        lines << QStringLiteral("Ghi chú: ") + item.freeNote->trimmed();
    if (lines.isEmpty()) return std::nullopt;
    return lines.join(QLatin1Char('\n'));
}

bill_printer::BillData kitchenPrintJob(const TicketWithItems &shown, const QString &shopName) {
    bill_printer::BillData job;
    job.shopName = shopName;
    // The first eight characters of the ticket id serve as the printed code, in capitals.
    job.code = shown.ticket.id.left(8).toUpper();
    job.time = QDateTime::fromMSecsSinceEpoch(shown.ticket.sentAt);
    job.tableLabel = shown.ticket.tableLabel.value_or(QStringLiteral("Mang về"));
    job.zoneLabel = shown.ticket.zoneLabel;
    for (const KitchenTicketItemModel &item : shown.items) {
        bill_printer::BillItem line;
        line.name = item.productName;
        line.qty = double(qint64(item.quantity));
        // A kitchen ticket carries no prices.
        line.unitPrice = 0;
        line.note = printedNote(item);
        line.stationCode = QStringLiteral("bep_nong");
        job.items << line;
    }
    job.staffName = shown.ticket.note; // the ticket's note holds its sender

    job.type = bill_printer::BillType::kitchen;
    return job;
}

} // namespace app::bep
