#pragma once
// One block of a receipt template: an id, a type, an enabled flag and its own map of settings. Immutable: a
// change makes a copy.
//
//   BillBlock b = BillBlock::create(BillBlockType::divider);
//   double t = b.cfgReal("thickness", 1.0);   // the stored value only when it is a real number
#include "modules/bill_printer/models/BillBlockType.h"

#include <velico/Json.h>

#include <QString>

namespace app::bill_printer {

struct BillBlock {
    QString id;
    BillBlockType type = BillBlockType::customText;
    bool enabled = true;
    Json config = Json::object();

    // A new enabled block with a new UUID (v4) id and a fresh copy of the type's default settings.
    static BillBlock create(BillBlockType type);
    // A new enabled block with a new id and exactly `config` (the presets).
    static BillBlock make(BillBlockType type, Json config);

    bool locked() const { return billBlockTypeInfo(type).locked; }
    bool repeatable() const { return billBlockTypeInfo(type).repeatable; }

    // The setting under `key` when it has the wanted kind, else the fallback: a missing key, null, or a value
    // of another kind (a whole number is not a real, nor the reverse) all give the fallback.
    QString cfgText(const char *key, const QString &fallback) const;
    qint64 cfgInt(const char *key, qint64 fallback) const;
    double cfgReal(const char *key, double fallback) const;
    bool cfgBool(const char *key, bool fallback) const;

    // Same id, type and enabled flag, with a new config.
    BillBlock copyWith(Json newConfig) const;

    // {"id", "type", "enabled", "config"}, in that order.
    Json toJson() const;
    // A missing "id" gets a new UUID, a missing "enabled" reads true, a missing "config" an empty map, and a
    // missing or unknown "type" reads as customText. A member of another kind throws RowFormatError.
    static BillBlock fromJson(const Json &json);

    bool operator==(const BillBlock &) const = default;
};

} // namespace app::bill_printer
