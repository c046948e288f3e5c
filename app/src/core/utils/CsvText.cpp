#include "core/utils/CsvText.h"

namespace app {

QString spreadsheetSafe(const QString &text) {
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (!text.isEmpty() && formulaStarts.contains(text.front())) return QLatin1Char('\'') + text;
    return text;
}

} // namespace app
