/*
 * Maps the station codes on bill lines to kitchen stations and picks out the lines for one
 * station.
 */
#include "modules/bill_printer/models/BillData.h"

namespace app::bill_printer {

KitchenStation stationForCode(const QString &code) {
    if (code == QLatin1String("bep_nong") || code == QLatin1String("nong")) return KitchenStation::hotKitchen;
    if (code == QLatin1String("bep_bar") || code == QLatin1String("bar") || code == QLatin1String("nuoc"))
        return KitchenStation::bar;
    return KitchenStation::none;
}

QList<BillItem> itemsForStation(const QList<BillItem> &items, KitchenStation station) {
    QList<BillItem> out;
    // Without this exit, asking for none would return the lines whose code maps to none, such as
    // "thu_ngan".
    if (station == KitchenStation::none) return out;
    for (const BillItem &item : items)
        if (stationForCode(item.stationCode) == station) out << item;
    return out;
}

} // namespace app::bill_printer
