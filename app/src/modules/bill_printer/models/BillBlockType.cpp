/*
 * Holds the fixed table of receipt block types and builds the settings map a new block of each
 * type starts with. The table is the single source for the stored name, labels and flags: lookup
 * by type uses the enum value as an index, while lookup by name searches the rows. The default
 * settings live apart from the table, in a switch whose cases build their maps through settingsOf.
 * A new type therefore needs an enumerator, a table row at the same position and a case in the
 * switch.
 */
#include "modules/bill_printer/models/BillBlockType.h"

namespace app::bill_printer {

namespace {

using T = BillBlockType;

} // namespace

Json settingsOf(std::initializer_list<std::pair<const char *, Json>> members) {
    Json map = Json::object();
    // Members are assigned one after another, so a key given twice keeps its last value.
    for (const auto &[key, value] : members) map[key] = value;
    return map;
}

const QList<BillBlockTypeInfo> &billBlockTypes() {
    // Rows must stay in the enum's declaration order, because billBlockTypeInfo uses the enum
    // value as the row number: divider has the value 4 and is the fifth row. A row out of place
    // would give a type another type's name, labels and flags. The two flags at the end are
    // locked, then repeatable. The list is built on the first call and lives until the program
    // ends, so references to its rows stay valid.
    static const QList<BillBlockTypeInfo> list{
        {T::shopHeader, "shopHeader", QStringLiteral("Tên quán"), QStringLiteral("🏪 Tên quán"), false, false},
        {T::shopLogo, "shopLogo", QStringLiteral("Logo quán"), QStringLiteral("🖼️ Logo quán"), false, false},
        {T::shopAddress, "shopAddress", QStringLiteral("Địa chỉ"), QStringLiteral("📍 Địa chỉ"), false, false},
        {T::shopPhone, "shopPhone", QStringLiteral("Số điện thoại"), QStringLiteral("📞 Số điện thoại"), false, false},
        {T::divider, "divider", QStringLiteral("Đường kẻ ngang"), QStringLiteral("➖ Đường kẻ"), false, true},
        {T::orderInfo, "orderInfo", QStringLiteral("Thông tin đơn"), QStringLiteral("📋 Thông tin đơn"), false, false},
        {T::tableInfo, "tableInfo", QStringLiteral("Tên bàn"), QStringLiteral("🪑 Tên bàn"), false, false},
        {T::itemsList, "itemsList", QStringLiteral("Danh sách món"), QStringLiteral("🍽️ Danh sách món"), true,
         false},
        {T::totals, "totals", QStringLiteral("Tổng tiền"), QStringLiteral("💰 Tổng tiền"), true, false},
        {T::paymentMethod, "paymentMethod", QStringLiteral("Phương thức thanh toán"),
         QStringLiteral("💳 Phương thức TT"), false, false},
        {T::loyaltyPoints, "loyaltyPoints", QStringLiteral("Điểm thưởng"), QStringLiteral("⭐ Điểm thưởng"), false,
         false},
        {T::qrCode, "qrCode", QStringLiteral("QR Code"), QStringLiteral("📱 QR Code"), false, false},
        {T::customText, "customText", QStringLiteral("Văn bản tự do"), QStringLiteral("📝 Văn bản tự do"), false, true},
        {T::spacer, "spacer", QStringLiteral("Khoảng trắng"), QStringLiteral("↕️ Khoảng trắng"), false, true},
        {T::footer, "footer", QStringLiteral("Lời cảm ơn"), QStringLiteral("🙏 Lời cảm ơn"), false, false},
        {T::appBranding, "appBranding", QStringLiteral("Velico POS"), QStringLiteral("🚀 Velico POS"), true, false},
        {T::taxInfo, "taxInfo", QStringLiteral("Ký hiệu & Mẫu số HĐ"), QStringLiteral("📄 Ký hiệu & Mẫu số HĐ"), false,
         false},
    };
    return list;
}

// No search is made: the type's integer value is the row number, and QList::at requires it to lie
// within the list. A cast from an unchecked integer breaks that precondition; text from storage
// should come through billBlockTypeNamed, which can answer with none.
const BillBlockTypeInfo &billBlockTypeInfo(BillBlockType type) { return billBlockTypes().at(int(type)); }

std::optional<BillBlockType> billBlockTypeNamed(const QString &name) {
    // Compares with the stored name, not the labels, and case counts: "divider" is found,
    // "Divider" is not.
    for (const BillBlockTypeInfo &info : billBlockTypes())
        if (name == QLatin1String(info.name)) return info.type;
    return std::nullopt;
}

// The inverse of billBlockTypeNamed. Changing a name in the table changes what is written and also
// stops the old name from being recognised when stored text is read.
QString billBlockTypeName(BillBlockType type) { return QString::fromLatin1(billBlockTypeInfo(type).name); }

Json defaultConfig(BillBlockType type) {
    switch (type) {
    case T::shopHeader:
        return settingsOf({{"shopName", ""}, {"tagline", ""}, {"fontSize", 16}, {"bold", true}, {"align", "center"}});
    case T::shopLogo:
        // Written 80.0 rather than 80 so that the JSON value is a real; thickness and height below
        // follow the same rule, while font sizes are integers.
        return settingsOf({{"imagePath", ""}, {"width", 80.0}, {"align", "center"}});
    case T::shopAddress:
        return settingsOf({{"address", ""}, {"fontSize", 10}, {"align", "center"}});
    case T::shopPhone:
        // The label is a narrow literal with non-ASCII letters, and BillBlockTemplate::toJsonText
        // decodes the dumped JSON as UTF-8, so the source has to be compiled with UTF-8 literals.
        return settingsOf({{"phone", ""}, {"fontSize", 10}, {"align", "center"}, {"label", "ĐT:"}});
    case T::divider:
        // A plain new divider is solid; BillBlockTemplate::defaultTemplate overrides the style of
        // one of its dividers afterwards.
        return settingsOf({{"style", "solid"}, {"thickness", 1.0}});
    case T::orderInfo:
        return settingsOf({{"showOrderNo", true}, {"showDate", true}, {"showCashier", true}, {"fontSize", 10}});
    case T::tableInfo:
        return settingsOf({{"showTable", true}, {"label", "Bàn:"}, {"fontSize", 10}});
    case T::itemsList:
        return settingsOf({{"showPrice", true}, {"showQty", true}, {"showTotal", true}, {"fontSize", 10}});
    case T::totals:
        return settingsOf({{"showSubtotal", true},
                           {"showDiscount", true},
                           {"showTax", false},
                           {"boldTotal", true},
                           {"totalFontSize", 14},
                           {"fontSize", 10}});
    case T::paymentMethod:
        return settingsOf({{"label", "Thanh toán:"}, {"fontSize", 10}});
    case T::loyaltyPoints:
        return settingsOf({{"showEarned", true}, {"showBalance", true}, {"borderBox", true}, {"fontSize", 10}});
    case T::qrCode:
        return settingsOf({{"mode", "static"},
                           {"bankBin", "970422"},
                           {"accountNo", ""},
                           {"accountName", ""},
                           {"sepayApiKey", ""},
                           {"size", "medium"},
                           {"label", "Quét để thanh toán"},
                           {"showLabel", true}});
    case T::customText:
        return settingsOf({{"text", "Nhập nội dung..."},
                           {"fontSize", 10},
                           {"bold", false},
                           {"italic", false},
                           {"align", "center"},
                           {"borderBox", false}});
    case T::spacer:
        return settingsOf({{"height", 8.0}});
    case T::footer:
        return settingsOf({{"text", "Cảm ơn quý khách!"},
                           {"subText", "Hẹn gặp lại 🙏"},
                           {"fontSize", 12},
                           {"align", "center"},
                           {"bold", true}});
    case T::appBranding:
        return settingsOf({{"fontSize", 8}, {"align", "center"}});
    case T::taxInfo:
        return settingsOf({{"invoicePattern", "1/001"},
                           {"invoiceSerial", "1C26TAA"},
                           {"fontSize", 10},
                           {"showSerial", true},
                           {"showPattern", true}});
    }
    // Reached only for a value that matches no case. Having no default label lets a compiler warn
    // when a new enumerator lacks its case, which a default would hide.
    return Json::object();
}

} // namespace app::bill_printer
