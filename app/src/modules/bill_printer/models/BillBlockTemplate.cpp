#include "modules/bill_printer/models/BillBlockTemplate.h"

#include "core/models/RowReader.h"

#include <QDebug>

namespace app::bill_printer {

namespace {

Json object(std::initializer_list<std::pair<const char *, Json>> members) {
    Json map = Json::object();
    for (const auto &[key, value] : members) map[key] = value;
    return map;
}

BillBlock block(BillBlockType type, Json config) { return BillBlock::make(type, std::move(config)); }

} // namespace

BillBlockTemplate BillBlockTemplate::defaultTemplate() {
    using T = BillBlockType;
    BillBlockTemplate t;
    t.paperSize = QStringLiteral("80mm");
    const auto solid = [] { return object({{"style", "solid"}, {"thickness", 1.0}}); };
    t.blocks = {
        block(T::shopHeader,
              object({{"shopName", ""}, {"tagline", ""}, {"fontSize", 16}, {"bold", true}, {"align", "center"}})),
        block(T::shopAddress, object({{"address", ""}, {"fontSize", 10}, {"align", "center"}})),
        block(T::shopPhone, object({{"phone", ""}, {"fontSize", 10}, {"align", "center"}, {"label", "ĐT:"}})),
        block(T::divider, solid()),
        block(T::orderInfo,
              object({{"showOrderNo", true}, {"showDate", true}, {"showCashier", true}, {"fontSize", 10}})),
        block(T::tableInfo, object({{"showTable", true}, {"label", "Bàn:"}, {"fontSize", 10}})),
        block(T::divider, object({{"style", "dashed"}, {"thickness", 1.0}})),
        block(T::itemsList, object({{"showPrice", true}, {"showQty", true}, {"showTotal", true}, {"fontSize", 10}})),
        block(T::divider, solid()),
        block(T::totals, object({{"showSubtotal", true},
                                 {"showDiscount", true},
                                 {"showTax", false},
                                 {"boldTotal", true},
                                 {"totalFontSize", 14},
                                 {"fontSize", 10}})),
        block(T::paymentMethod, object({{"label", "Thanh toán:"}, {"fontSize", 10}})),
        block(T::loyaltyPoints,
              object({{"showEarned", true}, {"showBalance", true}, {"borderBox", true}, {"fontSize", 10}})),
        block(T::divider, solid()),
        block(T::footer, object({{"text", "Cảm ơn quý khách!"},
                                 {"subText", "Hẹn gặp lại 🙏"},
                                 {"fontSize", 12},
                                 {"align", "center"},
                                 {"bold", true}})),
        block(T::appBranding, object({{"fontSize", 8}, {"align", "center"}})),
    };
    return t;
}

BillBlockTemplate BillBlockTemplate::copyWith(const Changes &c) const {
    BillBlockTemplate copy = *this;
    if (c.blocks) copy.blocks = *c.blocks;
    if (c.paperSize) copy.paperSize = *c.paperSize;
    return copy;
}

bool BillBlockTemplate::hasType(BillBlockType type) const {
    for (const BillBlock &b : blocks)
        if (b.type == type) return true;
    return false;
}

int BillBlockTemplate::enabledCount() const {
    int n = 0;
    for (const BillBlock &b : blocks)
        if (b.enabled) ++n;
    return n;
}

double BillBlockTemplate::pageWidthMm() const {
    if (paperSize == QLatin1String("58mm")) return 48;
    if (paperSize == QLatin1String("a4")) return 210;
    return 70;
}

Json BillBlockTemplate::toJson() const {
    Json json = Json::object();
    json["paper"] = paperSize.toStdString();
    Json list = Json::array();
    for (const BillBlock &b : blocks) list.push_back(b.toJson());
    json["blocks"] = std::move(list);
    return json;
}

QString BillBlockTemplate::toJsonText() const { return QString::fromUtf8(velico::dumpJson(toJson())); }

BillBlockTemplate BillBlockTemplate::fromJson(const Json &json) {
    const RowReader r(json, "mẫu hoá đơn");
    BillBlockTemplate t;
    t.paperSize = r.text("paper", QStringLiteral("80mm"));
    const auto it = json.find("blocks");
    if (it != json.end() && !it->is_null()) {
        if (!it->is_array())
            throw RowFormatError(QStringLiteral("Không đọc được mẫu hoá đơn: blocks phải là một danh sách"));
        for (const Json &b : *it) t.blocks << BillBlock::fromJson(b);
    }
    return t;
}

std::optional<BillBlockTemplate> BillBlockTemplate::parseStored(const QString &text) {
    try {
        BillBlockTemplate t = fromJson(velico::parseJson(text.toUtf8()));
        if (t.blocks.isEmpty()) return std::nullopt;
        return t;
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("[BillTemplate] parse error: ") + platform::errorText(e);
    }
    return std::nullopt;
}

} // namespace app::bill_printer
