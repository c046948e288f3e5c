/*
 * Supplies a kitchen station's default ticket layout, applies partial changes to a layout and
 * converts it to and from a flat JSON object. toMap and fromMap are a pair that must agree on the
 * short member names. The station is known only to stationDefault; a layout itself doesn't record
 * which station it belongs to.
 */
#include "modules/bill_printer/models/KitchenTicketTemplate.h"

#include "core/models/RowReader.h"

namespace app::bill_printer {

KitchenTicketTemplate KitchenTicketTemplate::stationDefault(const QString &station) {
    KitchenTicketTemplate t;
    t.headerText = station == QLatin1String("bepBar") ? QStringLiteral("PHIẾU NƯỚC") : QStringLiteral("PHIẾU BẾP");
    return t;
}

KitchenTicketTemplate KitchenTicketTemplate::copyWith(const Changes &c) const {
    KitchenTicketTemplate t = *this;
    // Each test asks whether a value was given, not whether it is true or non-zero, so a change of
    // false, 0 or an empty text is applied.
    if (c.paperSize) t.paperSize = *c.paperSize;
    if (c.headerText) t.headerText = *c.headerText;
    if (c.showOrderNumber) t.showOrderNumber = *c.showOrderNumber;
    if (c.showDateTime) t.showDateTime = *c.showDateTime;
    if (c.showTableName) t.showTableName = *c.showTableName;
    if (c.showNote) t.showNote = *c.showNote;
    if (c.showDivider) t.showDivider = *c.showDivider;
    if (c.headerFontSize) t.headerFontSize = *c.headerFontSize;
    if (c.tableFontSize) t.tableFontSize = *c.tableFontSize;
    if (c.itemFontSize) t.itemFontSize = *c.itemFontSize;
    if (c.qtyFontSize) t.qtyFontSize = *c.qtyFontSize;
    if (c.boldItemName) t.boldItemName = *c.boldItemName;
    if (c.showWaiterName) t.showWaiterName = *c.showWaiterName;
    return t;
}

Json KitchenTicketTemplate::toMap() const {
    Json m = Json::object();
    // A key renamed here but not in fromMap raises no error: the reader finds nothing under its
    // own key and takes the default.
    m["paper"] = paperSize.toStdString();
    m["header"] = headerText.toStdString();
    m["orderNo"] = showOrderNumber;
    m["datetime"] = showDateTime;
    m["table"] = showTableName;
    m["note"] = showNote;
    m["divider"] = showDivider;
    m["hfont"] = headerFontSize;
    m["tfont"] = tableFontSize;
    m["ifont"] = itemFontSize;
    m["qfont"] = qtyFontSize;
    m["bold"] = boldItemName;
    m["waiter"] = showWaiterName;
    return m;
}

QString KitchenTicketTemplate::toJsonText() const { return QString::fromUtf8(velico::dumpJson(toMap())); }

KitchenTicketTemplate KitchenTicketTemplate::fromMap(const Json &map) {
    const RowReader r(map, "mẫu phiếu bếp");
    KitchenTicketTemplate t;
    t.paperSize = r.text("paper", t.paperSize);
    // The station isn't known here, so a bar layout stored without "header" reads as "PHIẾU BẾP",
    // not the "PHIẾU NƯỚC" of stationDefault.
    t.headerText = r.text("header", QStringLiteral("PHIẾU BẾP"));
    t.showOrderNumber = r.boolean("orderNo", true);
    t.showDateTime = r.boolean("datetime", true);
    t.showTableName = r.boolean("table", true);
    t.showNote = r.boolean("note", true);
    t.showDivider = r.boolean("divider", true);
    // These defaults repeat the field initialisers in the header and must change with them;
    // otherwise a missing "hfont" would still read as 18 while a new layout starts with another
    // size.
    t.headerFontSize = r.integer("hfont", 18);
    t.tableFontSize = r.integer("tfont", 16);
    t.itemFontSize = r.integer("ifont", 14);
    t.qtyFontSize = r.integer("qfont", 22);
    t.boldItemName = r.boolean("bold", true);
    t.showWaiterName = r.boolean("waiter", true);
    return t;
}

} // namespace app::bill_printer
