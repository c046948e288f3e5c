#pragma once
// The ready-made templates of the gallery: ten receipt presets (built anew on every read, with new block ids)
// and six kitchen presets (constants, not tied to a station).
#include "modules/bill_printer/models/BillBlockTemplate.h"
#include "modules/bill_printer/models/KitchenTicketTemplate.h"

#include <QList>

namespace app::bill_printer {

struct BillPreset {
    QString id;
    QString name;
    QString tag;
    QString description;
    BillBlockTemplate templ;
};

struct KitchenPreset {
    QString id;
    QString name;
    QString tag;
    QString description;
    KitchenTicketTemplate templ;
};

// "minimal_58", "standard_80" (the default template), "full_80", "cafe_58", "takeaway_58", "foodcourt_80",
// "qr_80", "loyalty_80", "elegant_a4", "wifi_promo".
QList<BillPreset> billPresets();

// "standard_kitchen", "large_font", "compact_kitchen_58", "bar_counter", "hot_kitchen", "minimal_kitchen".
const QList<KitchenPreset> &kitchenPresets();

} // namespace app::bill_printer
