/*
 * Prepares text for CSV cells. When both steps are needed, spreadsheetSafe must run before
 * csvField, whose opening quote would hide a leading "=".
 */
#include "core/utils/CsvText.h"

namespace app {

QString spreadsheetSafe(const QString &text) {
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (!text.isEmpty() && formulaStarts.contains(text.front())) return QLatin1Char('\'') + text;
    return text;
}

QString csvQuoted(const QString &text) {
    QString inner = text;
    // Doubles the inner quotes before the outer ones are added, which must stay single.
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString csvField(const QString &text) {
    for (const QChar c : text)
        if (c == QLatin1Char('"') || c == QLatin1Char(',') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            return csvQuoted(text);
    return text;
}

} // namespace app
