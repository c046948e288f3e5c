#pragma once
// The CSV text of the data export: every field in double quotes (quotes inside doubled), "," between fields, each
// line ended by "\n", UTF-8 without a byte-order mark. Values are written as the back end sent them: null empty,
// booleans true/false, whole numbers as their digits, other numbers in their shortest form with at least one
// decimal (35000.00 → 35000.0); texts that a spreadsheet would run as a formula get a leading "'".
#include <velico/Json.h>

#include <QList>
#include <QString>
#include <QStringList>

namespace app::backup {

// One value as the text inside its quotes.
QString csvValue(const Json &value);
// One line without its line break.
QString _csvRow(const QList<Json> &values);
// The header line, then one line per row; every line ends with "\n".
QString csvText(const QStringList &header, const QList<QList<Json>> &rows);
// A timestamp value: null → empty; an ISO-8601 text (6-digit fractions, "Z" or "+00:00"; without an offset it is
// local time) → local "dd/MM/yyyy HH:mm"; any other text as it is.
QString _fmtTs(const Json &value);

} // namespace app::backup
