#pragma once
// One entry of the receipt template history: when it was taken, its label, the paper size and the number of
// enabled blocks at that moment, and the template itself. Stored as the JSON object {"id", "label",
// "paperSize", "blockCount", "savedAt", "paper", "blocks"} (blocks as in BillBlock::toJson).
#include "modules/bill_printer/models/BillBlockTemplate.h"

#include <QDateTime>
#include <QString>

namespace app::bill_printer {

struct BillTemplateSnapshot {
    QString id;         // the moment it was taken, as stored in "savedAt"
    QString label;      // "Bản lưu 05/03 09:07", "Trước khôi phục …"
    QString paperSize;  // the template's paper size when taken
    int blockCount = 0; // enabled blocks when taken
    QDateTime savedAt;
    BillBlockTemplate templ;

    // A snapshot of `templ` taken at `at` (its id and "savedAt" are the instant in UTC ISO-8601 with "Z").
    static BillTemplateSnapshot take(const BillBlockTemplate &templ, const QString &label, const QDateTime &at);

    Json toJson() const;
    // "id", "label" and "savedAt" are required texts ("savedAt" a date and time: with an offset, or local time
    // without one); "paperSize"/"paper" absent give "80mm", "blockCount" absent the number of blocks read.
    // Anything else throws RowFormatError.
    static BillTemplateSnapshot fromJson(const Json &json);
};

} // namespace app::bill_printer
