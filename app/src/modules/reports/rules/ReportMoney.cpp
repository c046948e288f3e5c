/*
 * Adapts the shared money and decimal formatters to the reports' style, with a blank before the
 * currency sign.
 */
#include "modules/reports/rules/ReportMoney.h"

#include "core/utils/DecimalText.h"
#include "core/utils/MoneyText.h"

namespace app {

QString reportMoney(double amount) {
    // The text must end in the one-character sign, or the chop would cut a digit.
    QString text = fmtDong(amount);
    text.chop(1); // "đ"
    return text + QStringLiteral(" đ");
}

QString reportPercent(double percent) { return roundedDecimalText(percent, 1) + QLatin1Char('%'); }

} // namespace app
