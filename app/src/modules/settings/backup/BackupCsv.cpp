/*
 * Turns JSON values into CSV text. csvText builds each line through _csvRow, which takes a value's
 * text from csvValue and its quoting from csvQuoted. _fmtTs stands apart: it is applied to a
 * timestamp before the row is assembled.
 */
#include "modules/settings/backup/BackupCsv.h"

#include "core/utils/CsvText.h"
#include "core/utils/DecimalText.h"
#include "core/utils/EpochMillis.h"

#include <QDateTime>

namespace app::backup {

QString csvValue(const Json &value) {
    if (value.is_null()) return QString();
    if (value.is_boolean()) return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    // Dumping keeps every digit; going through a double would round whole numbers beyond 2^53.
    if (value.is_number_integer() || value.is_number_unsigned()) return QString::fromStdString(value.dump());
    if (value.is_number_float()) return shortestDecimalText(value.get<double>());
    if (value.is_string()) return spreadsheetSafe(QString::fromStdString(value.get<std::string>()));
    // Only arrays and objects get this far; they are written as JSON text in one cell.
    return spreadsheetSafe(QString::fromStdString(value.dump()));
}

QString _csvRow(const QList<Json> &values) {
    QStringList fields;
    fields.reserve(values.size());
    for (const Json &v : values) fields << csvQuoted(csvValue(v));
    return fields.join(QLatin1Char(','));
}

QString csvText(const QStringList &header, const QList<QList<Json>> &rows) {
    QList<Json> head;
    // Titles become JSON strings so that they pass through the same quoting as the data.
    for (const QString &h : header) head << Json(h.toStdString());
    QString out = _csvRow(head) + QLatin1Char('\n');
    for (const QList<Json> &row : rows) out += _csvRow(row) + QLatin1Char('\n');
    return out;
}

QString _fmtTs(const Json &value) {
    if (value.is_null()) return QString();
    if (!value.is_string()) return csvValue(value);
    const QString text = QString::fromStdString(value.get<std::string>());
    const std::optional<qint64> ms = isoTextToMs(text);
    if (!ms) return text;
    // On a machine at UTC+7, 20:30Z reads as 03:30 of the next day.
    return QDateTime::fromMSecsSinceEpoch(*ms).toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

} // namespace app::backup
