/*
 * Captures a receipt template at one moment and converts that record to and from JSON. The
 * template's own members sit beside the snapshot's in one flat object, so
 * BillBlockTemplate::fromJson can read the same object and ignore the rest.
 */
#include "modules/bill_printer/models/BillTemplateSnapshot.h"

#include "core/models/RowReader.h"

namespace app::bill_printer {

namespace {

// Converting to UTC first gives the text its "Z": 09:07 at UTC+7 becomes 02:07:00.000Z.
QString instantText(const QDateTime &at) { return at.toUTC().toString(Qt::ISODateWithMs); }

} // namespace

BillTemplateSnapshot BillTemplateSnapshot::take(const BillBlockTemplate &templ, const QString &label,
                                                const QDateTime &at) {
    BillTemplateSnapshot s;
    // Two snapshots taken in the same millisecond get the same id.
    s.id = instantText(at);
    s.label = label;
    s.paperSize = templ.paperSize;
    s.blockCount = templ.enabledCount();
    s.savedAt = at;
    s.templ = templ;
    return s;
}

Json BillTemplateSnapshot::toJson() const {
    const Json body = templ.toJson();
    Json json = Json::object();
    json["id"] = id.toStdString();
    json["label"] = label.toStdString();
    json["paperSize"] = paperSize.toStdString();
    json["blockCount"] = blockCount;
    json["savedAt"] = instantText(savedAt).toStdString();
    json["paper"] = body["paper"];
    json["blocks"] = body["blocks"];
    return json;
}

BillTemplateSnapshot BillTemplateSnapshot::fromJson(const Json &json) {
    const RowReader r(json, "bản lưu mẫu hoá đơn");
    BillTemplateSnapshot s;
    s.id = r.requiredText("id");
    s.label = r.requiredText("label");
    const QString saved = r.requiredText("savedAt");
    s.savedAt = QDateTime::fromString(saved, Qt::ISODateWithMs);
    // QDateTime::fromString reports bad text through an invalid value, not an exception, so it
    // must be tested.
    if (!s.savedAt.isValid())
        throw RowFormatError(QStringLiteral("Không đọc được bản lưu mẫu hoá đơn: thời điểm lưu \"%1\"").arg(saved));
    s.paperSize = r.text("paperSize", QStringLiteral("80mm"));
    s.templ = BillBlockTemplate::fromJson(json);
    // The fallback counts disabled blocks too, unlike take, which counts enabled ones.
    s.blockCount = r.integer("blockCount", int(s.templ.blocks.size()));
    return s;
}

} // namespace app::bill_printer
