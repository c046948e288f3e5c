#pragma once
// The seventeen kinds of receipt block, in declaration order (the order every list of types shows), with their
// names in the stored JSON, their labels and the settings a new block starts with.
#include <velico/Json.h>

#include <QList>
#include <QString>
#include <optional>

namespace app::bill_printer {

enum class BillBlockType {
    shopHeader,
    shopLogo,
    shopAddress,
    shopPhone,
    divider,
    orderInfo,
    tableInfo,
    itemsList,
    totals,
    paymentMethod,
    loyaltyPoints,
    qrCode,
    customText,
    spacer,
    footer,
    appBranding,
    taxInfo,
};

struct BillBlockTypeInfo {
    BillBlockType type;
    const char *name;   // the value's name, as stored ("shopHeader")
    QString label;      // designer list and picker ("Tên quán")
    QString sheetTitle; // settings sheet and delete question ("🏪 Tên quán")
    bool locked;        // cannot be removed, has no settings sheet
    bool repeatable;    // may occur any number of times
};

// All seventeen, in declaration order.
const QList<BillBlockTypeInfo> &billBlockTypes();
const BillBlockTypeInfo &billBlockTypeInfo(BillBlockType type);
// The type whose name is exactly `name`; none for any other text.
std::optional<BillBlockType> billBlockTypeNamed(const QString &name);
QString billBlockTypeName(BillBlockType type);

// A new map of the type's default settings (whole numbers stored as integers, sizes as reals).
Json defaultConfig(BillBlockType type);

// A settings map with the members in the given order.
Json settingsOf(std::initializer_list<std::pair<const char *, Json>> members);

} // namespace app::bill_printer
