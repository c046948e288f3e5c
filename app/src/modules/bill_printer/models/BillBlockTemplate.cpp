/*
 * Builds, copies and converts receipt templates, each an ordered list of blocks plus a paper size
 * kept as text. Writing goes from toJson, where each block converts itself, to toJsonText. Reading
 * goes back through parseStored, which parses the text, hands the result to fromJson and turns a
 * thrown std::exception into an empty optional.
 */
#include "modules/bill_printer/models/BillBlockTemplate.h"

#include "core/models/RowReader.h"

#include <QDebug>

namespace app::bill_printer {

BillBlockTemplate BillBlockTemplate::defaultTemplate() {
    using T = BillBlockType;
    BillBlockTemplate t;
    t.paperSize = QStringLiteral("80mm");
    // Every block with its type's default settings; the rule under the table line is dashed.
    for (const T type :
         {T::shopHeader, T::shopAddress, T::shopPhone, T::divider, T::orderInfo, T::tableInfo, T::divider, T::itemsList,
          T::divider, T::totals, T::paymentMethod, T::loyaltyPoints, T::divider, T::footer, T::appBranding})
        t.blocks << BillBlock::create(type);
    // Index 6 is the second divider: shopHeader is 0, the first divider 3, orderInfo 4 and
    // tableInfo 5. Adding or removing a type ahead of it in the list above shifts the index, and
    // "dashed" would land in another block's settings.
    t.blocks[6].config["style"] = "dashed";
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
    // The match is exact and case-sensitive, so "A4" falls through to 70.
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
    // A null "blocks" counts as absent and leaves the list empty; only a value of another kind is
    // an error.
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
        // The text {} reads without error as an 80mm template with no blocks, so emptiness needs
        // its own test here.
        if (t.blocks.isEmpty()) return std::nullopt;
        return t;
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("[BillTemplate] parse error: ") + platform::errorText(e);
    }
    return std::nullopt;
}

} // namespace app::bill_printer
